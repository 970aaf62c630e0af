// Office Open XML workbooks (.xlsx): the package relationships lead to the workbook, its first
// worksheet in tab order and its shared strings; the sheet's cells carry their own references,
// so rows and cells left out of the file read as empty.

#include <cstring>
#include <functional>
#include <vector>

#include "engine/input/StreamedSheet.h"

namespace tesmar::input {

namespace {

// Relationship types are matched on their last segment (for example "/worksheet") through this,
// whatever URI precedes it.
bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A part name from a relationship's target, relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  // A leading slash makes the target absolute from the package root. Otherwise it is appended to
  // the folder, which FolderOf returns with its trailing slash. For example, folder "xl/" and
  // target "../docProps/x.xml" give "xl/../docProps/x.xml", which the loop reduces to
  // "docProps/x.xml".
  std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= keeps the piece after the last slash, or the whole string when there is none. Empty
  // pieces and "." are skipped, and a ".." at the root pops nothing instead of failing.
  while (start <= joined.size()) {
    std::size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    const std::string piece = joined.substr(start, slash - start);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = slash + 1;
  }
  std::string out;
  // Joined without a leading slash, the form in which zip entry names are looked up.
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// The folder keeps its trailing slash: "xl/workbook.xml" gives "xl/", while a root part, or the
// empty name used for the package itself, gives an empty folder.
std::string FolderOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Calls start for every element of a small part, with its local name.
class ElementWalk : public XmlHandler {
 public:
  using OnStart = std::function<void(const char* local, const char** attrs)>;
  explicit ElementWalk(OnStart start) : start_(std::move(start)) {}
  // Only element starts are passed on, with the namespace stripped; end tags and text are dropped,
  // so users of this walk read attributes only.
  void Start(const char* name, const char** attrs) override { start_(LocalName(name), attrs); }
  void End(const char*) override {}
  void Text(const char*, int) override {}

 private:
  OnStart start_;
};

void Walk(const ZipArchive& archive, const std::string& part, ElementWalk::OnStart start) {
  ElementWalk walk(std::move(start));
  XmlPart(archive, part, walk).FeedAll();
}

// part is the target already resolved to a full part name inside the archive.
struct Relationship {
  std::string id, type, part;
};

std::vector<Relationship> RelationshipsOf(const ZipArchive& archive, const std::string& part) {
  std::vector<Relationship> rels;
  const std::string folder = FolderOf(part);
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for the package (empty part) it is
  // "_rels/.rels".
  const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  // A part without relationships yields an empty list rather than an error.
  if (!archive.Has(name)) return rels;
  Walk(archive, name, [&](const char* local, const char** attrs) {
    if (std::strcmp(local, "Relationship") != 0) return;
    const char* id = Attribute(attrs, "Id");
    const char* type = Attribute(attrs, "Type");
    const char* target = Attribute(attrs, "Target");
    const char* mode = Attribute(attrs, "TargetMode");
    // Relationships lacking Id, Type or Target, or pointing outside the package, are skipped.
    if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
    rels.push_back({id, type, ResolveTarget(folder, target)});
  });
  return rels;
}

// Column number of a reference such as "AB12" (28), or -1.
std::int64_t ColumnOfReference(const char* ref) {
  std::int64_t column = 0;
  const char* p = ref;
  for (; *p >= 'A' && *p <= 'Z'; ++p) {
    column = column * 26 + (*p - 'A' + 1);
    // Checked inside the loop, so a long run of letters is refused before the sum can overflow.
    if (column > kMaxSheetColumns) return -1;
  }
  // At least one capital letter followed by a digit 1-9 is required, so "A0", "12" and "a1" give
  // -1. The row digits themselves are not read here.
  if (p == ref || *p < '1' || *p > '9') return -1;
  return column;
}

// Spreadsheet programs write every row once, in order; a file that does not was made by other
// means, and guessing which of its rows counts would be reading something else.
std::string RowOrderText(std::int64_t row, std::int64_t previous) {
  // Called when a row number is not above the previous one: equal means a repeat, smaller means
  // out of order.
  const std::string where =
      row == previous ? " is listed twice" : " is listed after row " + std::to_string(previous);
  return "Row " + std::to_string(row) + " of the first worksheet" + where +
         ". Tesmar reads the rows of a workbook in the order of their numbers and can't read this "
         "file.";
}

// Reads the chosen worksheet from expat events. A cell's type and texts are gathered between <c>
// and </c>, and FinishCell reports each non-empty cell's position to StreamedSheet and, for the
// wanted column, its value. Shared-string cells keep only their index until SharedText is asked.
class XlsxSheet : public StreamedSheet {
 public:
  XlsxSheet(std::unique_ptr<ZipArchive> archive, const std::string& sheet, std::string strings,
            int column)
      : StreamedSheet(std::move(archive), column), strings_(std::move(strings)) {
    // The archive parameter has already been moved into the base, so the part is opened on the
    // base's archive_.
    part_ = std::make_unique<XmlPart>(*archive_, sheet, *this);
  }

 protected:
  void Start(const char* name, const char** attrs) override {
    const char* local = LocalName(name);
    // Elements before <sheetData> are ignored. The flag turns on at its start, and End stops the
    // part at its close, so only sheet data is read.
    if (!inSheetData_) {
      inSheetData_ = std::strcmp(local, "sheetData") == 0;
      return;
    }
    if (std::strcmp(local, "row") == 0) {
      const char* r = Attribute(attrs, "r");
      // A row without r is the one after the previous; because row_ starts at 0, a first row
      // without r is row 1.
      const std::int64_t row = r ? ParseCount(r) : row_ + 1;
      // Rows come in increasing order; the reading of column A relies on it.
      if (row <= row_) return part_->Fail(RowOrderText(row, row_));
      row_ = row;
      // Reset so that cells without r count from column A again.
      column_ = 0;
    } else if (std::strcmp(local, "c") == 0) {
      const char* r = Attribute(attrs, "r");
      // A cell without r follows the previous cell of its row; the row is always taken from the
      // enclosing <row>, not from r.
      const std::int64_t column = r ? ColumnOfReference(r) : column_ + 1;
      // A bad reference, or a cell before any <row>, fails the part with the usual format message.
      if (column < 1 || row_ < 1) return part_->Fail();
      column_ = column;
      const char* t = Attribute(attrs, "t");
      // A missing t means a number, the default cell type.
      type_ = t ? t : "n";
      value_.clear();
      formula_.clear();
      inline_.clear();
      hasValue_ = hasFormula_ = hasInline_ = false;
    } else if (std::strcmp(local, "v") == 0) {
      hasValue_ = inValue_ = true;
    } else if (std::strcmp(local, "f") == 0) {
      hasFormula_ = inFormula_ = true;
    } else if (std::strcmp(local, "is") == 0) {
      hasInline_ = inInline_ = true;
    } else if (std::strcmp(local, "t") == 0) {
      // A <t> counts as cell text only inside <is>.
      inText_ = inInline_;
    } else if (std::strcmp(local, "rPh") == 0) {
      // Phonetic runs inside text are excluded from the collected text, both here and in
      // SharedText.
      inPhonetic_ = true;
    }
  }

  void End(const char* name) override {
    if (!inSheetData_) return;
    const char* local = LocalName(name);
    if (std::strcmp(local, "c") == 0) {
      FinishCell();
    } else if (std::strcmp(local, "v") == 0) {
      inValue_ = false;
    } else if (std::strcmp(local, "f") == 0) {
      inFormula_ = false;
    } else if (std::strcmp(local, "is") == 0) {
      inInline_ = false;
    } else if (std::strcmp(local, "t") == 0) {
      inText_ = false;
    } else if (std::strcmp(local, "rPh") == 0) {
      inPhonetic_ = false;
    } else if (std::strcmp(local, "sheetData") == 0) {
      // Nothing after </sheetData> is needed; Feed treats this stop as a normal end.
      part_->Stop();
    }
  }

  // Expat may split character data over several calls, so each piece is appended, capped by
  // Append.
  void Text(const char* text, int length) override {
    if (inValue_) {
      Append(value_, text, length);
    } else if (inFormula_) {
      Append(formula_, text, length);
    } else if (inText_ && !inPhonetic_) {
      Append(inline_, text, length);
    }
  }

  // Parses the shared strings part from its start on every call; CellA asks once per run and keeps
  // the result.
  std::string SharedText(std::int64_t index) override {
    // Only a refused cell needs its text, so the table is read that far and no further.
    struct Find : XmlHandler {
      // seen starts at -1 so that the first <si> has index 0.
      std::int64_t wanted, seen = -1;
      bool inText = false, inPhonetic = false, found = false;
      std::string text;
      XmlPart* part = nullptr;
      void Start(const char* name, const char**) override {
        const char* local = LocalName(name);
        if (std::strcmp(local, "si") == 0) {
          ++seen;
        } else if (std::strcmp(local, "t") == 0) {
          // Only <t> elements of the wanted item are collected; rich-text runs of that item are
          // joined together.
          inText = seen == wanted;
        } else if (std::strcmp(local, "rPh") == 0) {
          inPhonetic = true;
        }
      }
      void End(const char* name) override {
        const char* local = LocalName(name);
        if (std::strcmp(local, "t") == 0) {
          inText = false;
        } else if (std::strcmp(local, "rPh") == 0) {
          inPhonetic = false;
        } else if (std::strcmp(local, "si") == 0 && seen == wanted) {
          found = true;
          part->Stop();
        }
      }
      void Text(const char* s, int length) override {
        if (inText && !inPhonetic) Append(text, s, length);
      }
    } find;
    find.wanted = index;
    // Without a shared strings part, no index can be resolved.
    if (strings_.empty()) throw WorkbookError{};
    XmlPart part(*archive_, strings_, find);
    find.part = &part;
    part.FeedAll();
    // An index past the last item also ends as a format error.
    if (!find.found) throw WorkbookError{};
    return find.text;
  }

 private:
  void FinishCell() {
    Cell cell;
    std::int64_t shared = -1;
    // An empty <v/> is no stored value (writers leave one under a formula never worked out).
    if (hasValue_ && type_ != "str" && Trimmed(value_).empty()) hasValue_ = false;
    if (hasValue_) {
      if (type_ == "s") {
        cell.kind = CellKind::Text;
        // The index must be a whole non-negative number; ParseCount returns -1 otherwise and the
        // part fails.
        shared = ParseCount(Trimmed(value_).c_str());
        if (shared < 0) return part_->Fail();
      } else if (type_ == "str" || type_ == "e") {
        cell.kind = CellKind::Text;
        cell.text = value_;
      } else if (type_ == "b") {
        cell.kind = CellKind::Number;
        // Any value other than "0" counts as true, giving 1.
        cell.value = Trimmed(value_) == "0" ? 0 : 1;
      } else if (type_ == "d") {
        // A date becomes a day number when DayNumberOfDateText succeeds and stays text otherwise;
        // the raw text is kept in both cases.
        cell.kind =
            DayNumberOfDateText(Trimmed(value_), cell.value) ? CellKind::Number : CellKind::Text;
        cell.text = value_;
      } else {
        // For example, "1.5" gives Number 1.5 with text "1.5", while an unparsable value stays
        // Text.
        cell.kind = ParseNumber(value_, cell.value) ? CellKind::Number : CellKind::Text;
        cell.text = value_;
      }
    } else if (hasInline_) {
      cell.kind = CellKind::Text;
      cell.text = inline_;
    } else if (hasFormula_) {
      // A formula whose result was never stored: we cannot work it out, so it is shown.
      cell.kind = CellKind::Text;
      cell.text = "=" + formula_;
    }
    // A cell still Empty after the cases above does not widen the used range.
    if (cell.kind == CellKind::Empty) return;
    // Each cell is its own run of one row by one column.
    Valued(row_, column_, row_, column_);
    // Only cells of the wanted column are handed on, with the shared index (-1 when the text is
    // already set) so that the text is fetched later.
    if (column_ == wanted_) ColumnA(row_, row_, cell, shared);
  }

  // For example, " 1 \n" gives "1", and an all-whitespace string gives an empty one.
  static std::string Trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
  }

  std::string strings_;
  bool inSheetData_ = false;
  // The last row and column seen, both 0 before any; Start checks later rows and cells without r
  // against them.
  std::int64_t row_ = 0, column_ = 0;
  std::string type_, value_, formula_, inline_;
  bool hasValue_ = false, hasFormula_ = false, hasInline_ = false;
  // The has flags record what the current cell held; the in flags track which element text now
  // belongs to.
  bool inValue_ = false, inFormula_ = false, inInline_ = false, inText_ = false;
  bool inPhonetic_ = false;
};

}  // namespace

namespace {

struct XlsxSheetPart {
  std::string name, part;
};

// The worksheets in tab order (chart sheets are in the tab order too but hold no cells), and
// the shared strings part.
std::vector<XlsxSheetPart> XlsxWorksheets(const ZipArchive& archive, std::string* strings) {
  // Used when the package relationships name no main document; when several officeDocument
  // relationships exist, the last one wins.
  std::string workbook = "xl/workbook.xml";
  for (const auto& rel : RelationshipsOf(archive, "")) {
    if (EndsWith(rel.type, "/officeDocument")) workbook = rel.part;
  }
  if (!archive.Has(workbook)) throw WorkbookError{};

  std::vector<std::pair<std::string, std::string>> sheetIds;  // id, name in tab order
  Walk(archive, workbook, [&](const char* local, const char** attrs) {
    if (std::strcmp(local, "sheet") != 0) return;
    const char* name = Attribute(attrs, "name");
    // r:id is matched by local name "id" in a namespace containing "relationships". A sheet
    // without it is skipped, and a nameless one gets an empty name.
    if (const char* id = Attribute(attrs, "id", "relationships"))
      sheetIds.emplace_back(id, name ? name : "");
  });
  const auto rels = RelationshipsOf(archive, workbook);
  if (strings) {
    for (const auto& rel : rels) {
      // The last sharedStrings relationship wins; with none, *strings is left as it was.
      if (EndsWith(rel.type, "/sharedStrings")) *strings = rel.part;
    }
  }
  std::vector<XlsxSheetPart> sheets;
  // The outer loop keeps tab order. Ids that lead to other sheet types are left out, so indexes
  // here count worksheets only.
  for (const auto& [id, name] : sheetIds) {
    for (const auto& rel : rels) {
      if (rel.id == id && EndsWith(rel.type, "/worksheet")) sheets.push_back({name, rel.part});
    }
  }
  return sheets;
}

}  // namespace

std::unique_ptr<Worksheet> OpenXlsxSheet(std::unique_ptr<ZipArchive> archive,
                                         const SheetChoice& choice) {
  std::string strings;
  const auto sheets = XlsxWorksheets(*archive, &strings);
  if (sheets.empty()) throw WorkbookError{};
  std::vector<std::string> names;
  for (const auto& s : sheets) names.push_back(s.name);
  // names is in the same order as sheets, so the index ChosenSheet returns among the names picks
  // the matching part.
  const std::string part = sheets[static_cast<std::size_t>(ChosenSheet(names, choice.sheet))].part;
  return std::make_unique<XlsxSheet>(std::move(archive), part, strings, choice.column);
}

std::vector<std::string> XlsxSheetNames(const ZipArchive& archive) {
  std::vector<std::string> names;
  // nullptr skips looking up the shared strings part, which names alone don't need.
  for (const auto& s : XlsxWorksheets(archive, nullptr)) names.push_back(s.name);
  return names;
}

}  // namespace tesmar::input
