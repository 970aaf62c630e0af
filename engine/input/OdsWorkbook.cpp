// OpenDocument spreadsheets (.ods): the first table of content.xml. Rows and cells are
// positional and runs of equal ones are written once with a repeat count; a repeat is never
// expanded, so the million empty rows a sheet ends with cost nothing and only rows up to the
// last one holding a value are counted.

#include <cstring>
#include <string_view>

#include "engine/input/StreamedSheet.h"

namespace tesmar::input {

namespace {

// A repeat beyond this is not a spreadsheet's: the count keeps positions far from overflow.
constexpr std::int64_t kMaxRepeat = std::int64_t{1} << 31;

enum class Space { Table, Text, Other };

// The namespace of an expat name whose local part starts at local: ODF fixes these URIs.
Space SpaceOf(const char* name, const char* local) {
  if (local == name) return Space::Other;
  const std::string_view uri(name, static_cast<std::size_t>(local - name - 1));
  if (uri == "urn:oasis:names:tc:opendocument:xmlns:table:1.0") return Space::Table;
  if (uri == "urn:oasis:names:tc:opendocument:xmlns:text:1.0") return Space::Text;
  return Space::Other;
}

bool IsCell(const char* local) {
  return std::strcmp(local, "table-cell") == 0 || std::strcmp(local, "covered-table-cell") == 0;
}

class OdsSheet : public StreamedSheet {
 public:
  OdsSheet(std::unique_ptr<ZipArchive> archive, int sheet, int column)
      : StreamedSheet(std::move(archive), column), sheet_(sheet) {
    part_ = std::make_unique<XmlPart>(*archive_, "content.xml", *this);
  }

 protected:
  // Names are split once per element: a million-row sheet has millions of them.
  void Start(const char* name, const char** attrs) override {
    const char* local = LocalName(name);
    const Space space = SpaceOf(name, local);
    if (space == Space::Table && std::strcmp(local, "table") == 0) {
      if (tables_++ == 0) ++seen_;
      return;
    }
    // Outside the chosen table, or inside a table within a cell.
    if (tables_ != 1 || seen_ != sheet_) return;
    if (space == Space::Table) {
      if (std::strcmp(local, "table-row") == 0) {
        rowRepeat_ = Repeat(attrs, "number-rows-repeated");
        column_ = 1;
        cellA_ = {};
      } else if (IsCell(local)) {
        StartCell(attrs);
      }
    } else if (space == Space::Text && inCell_) {
      if (std::strcmp(local, "p") == 0) {
        if (paragraphs_++ > 0) Append(text_, "\n", 1);
        ++inParagraph_;
      } else if (inParagraph_ > 0) {
        InlineElement(local, attrs);
      }
    }
  }

  void End(const char* name) override {
    const char* local = LocalName(name);
    const Space space = SpaceOf(name, local);
    if (space == Space::Table && std::strcmp(local, "table") == 0) {
      if (--tables_ == 0 && seen_ == sheet_) part_->Stop();  // only the chosen table is read
      return;
    }
    if (tables_ != 1 || seen_ != sheet_) return;
    if (space == Space::Table) {
      if (std::strcmp(local, "table-row") == 0) {
        if (cellA_.kind != CellKind::Empty) ColumnA(row_, row_ + rowRepeat_ - 1, cellA_);
        row_ += rowRepeat_;
      } else if (IsCell(local)) {
        FinishCell();
      }
    } else if (space == Space::Text && inCell_ && std::strcmp(local, "p") == 0) {
      --inParagraph_;
    }
  }

  void Text(const char* text, int length) override {
    if (inParagraph_ > 0 && wantsText_) Append(text_, text, length);
  }

 private:
  std::int64_t Repeat(const char** attrs, const char* local) {
    const char* value = Attribute(attrs, local, ":table:");
    if (!value) return 1;
    const std::int64_t n = ParseCount(value);
    if (n < 1 || n > kMaxRepeat) {
      part_->Fail();
      return 1;
    }
    return n;
  }

  // The elements a paragraph writes for what plain character data cannot hold.
  void InlineElement(const char* local, const char** attrs) {
    if (std::strcmp(local, "s") == 0) {
      const char* c = Attribute(attrs, "c", ":text:");
      const std::int64_t n = c ? ParseCount(c) : 1;
      for (std::int64_t k = 0; k < n && k < 1000; ++k) Append(text_, " ", 1);
    } else if (std::strcmp(local, "tab") == 0) {
      Append(text_, "\t", 1);
    } else if (std::strcmp(local, "line-break") == 0) {
      Append(text_, "\n", 1);
    }
  }

  void StartCell(const char** attrs) {
    inCell_ = true;
    cellRepeat_ = Repeat(attrs, "number-columns-repeated");
    cell_ = {};
    text_.clear();
    paragraphs_ = 0;
    wantsText_ = true;  // the text a cell shows is its text when it cannot be a number
    const char* error = Attribute(attrs, "value-type", "calcext");
    const char* type = Attribute(attrs, "value-type", ":office:");
    if (error && std::strcmp(error, "error") == 0) {
      cell_.kind = CellKind::Text;
      return;
    }
    if (!type) return;
    const std::string t = type;
    const char* value = nullptr;
    bool ok = false;
    if (t == "float" || t == "percentage" || t == "currency") {
      value = Attribute(attrs, "value", ":office:");
      ok = value && ParseNumber(value, cell_.value);
    } else if (t == "date") {
      value = Attribute(attrs, "date-value", ":office:");
      ok = value && DayNumberOfDateText(value, cell_.value);
    } else if (t == "time") {
      value = Attribute(attrs, "time-value", ":office:");
      ok = value && DayNumberOfDuration(value, cell_.value);
    } else if (t == "boolean") {
      value = Attribute(attrs, "boolean-value", ":office:");
      ok = value != nullptr;
      cell_.value = value && std::strcmp(value, "true") == 0 ? 1 : 0;
    } else if (t == "string") {
      if (const char* s = Attribute(attrs, "string-value", ":office:")) {
        Append(cell_.text, s, static_cast<int>(std::strlen(s)));
        wantsText_ = false;
      }
    }
    cell_.kind = ok ? CellKind::Number : CellKind::Text;
    if (ok) wantsText_ = false;
  }

  void FinishCell() {
    inCell_ = false;
    if (wantsText_) {
      cell_.text = text_;
      // A cell with no value type is empty unless it shows something.
      if (cell_.kind == CellKind::Empty && !text_.empty()) cell_.kind = CellKind::Text;
    }
    if (cell_.kind != CellKind::Empty) {
      Valued(row_, column_, row_ + rowRepeat_ - 1, column_ + cellRepeat_ - 1);
      if (column_ <= wanted_ && wanted_ < column_ + cellRepeat_) cellA_ = cell_;
    }
    column_ += cellRepeat_;
  }

  int tables_ = 0;
  int seen_ = 0;     // top-level tables begun so far
  const int sheet_;  // the one read, 1 = the first
  std::int64_t row_ = 1, rowRepeat_ = 1, column_ = 1, cellRepeat_ = 1;
  Cell cell_, cellA_;
  std::string text_;
  bool inCell_ = false, wantsText_ = false;
  int paragraphs_ = 0, inParagraph_ = 0;
};

}  // namespace

namespace {

// The names of the top-level tables of content.xml, read through to its end.
class OdsNames : public XmlHandler {
 public:
  explicit OdsNames(const ZipArchive& archive) {
    XmlPart part(archive, "content.xml", *this);
    part.FeedAll();
  }
  std::vector<std::string> names;

 private:
  void Start(const char* name, const char** attrs) override {
    const char* local = LocalName(name);
    if (SpaceOf(name, local) != Space::Table || std::strcmp(local, "table") != 0) return;
    if (depth_++ == 0) {
      const char* n = Attribute(attrs, "name");
      names.emplace_back(n ? n : "");
    }
  }
  void End(const char* name) override {
    const char* local = LocalName(name);
    if (SpaceOf(name, local) == Space::Table && std::strcmp(local, "table") == 0) --depth_;
  }
  void Text(const char*, int) override {}
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<Worksheet> OpenOdsSheet(std::unique_ptr<ZipArchive> archive,
                                        const SheetChoice& choice) {
  int sheet = 1;
  // A number needs no pass over the tables' names; a name, or a number beyond them, does.
  if (!choice.sheet.empty()) sheet = ChosenSheet(OdsSheetNames(*archive), choice.sheet) + 1;
  return std::make_unique<OdsSheet>(std::move(archive), sheet, choice.column);
}

std::vector<std::string> OdsSheetNames(const ZipArchive& archive) {
  return OdsNames(archive).names;
}

}  // namespace tesmar::input
