// Delimited text (CSV, TSV, semicolon or blank separated): one column of a table, read line by
// line through a bounded buffer. The separator is detected from the first lines unless given;
// a first line with a field that is not a number is taken as the header, unless --skip-rows
// says how many lines come before the data. Blank lines and lines starting with '#' are passed
// over. Fields may be quoted ("a, b" with "" for a quote), but not span lines.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/input/ScanningReader.h"

namespace tesmar::input {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr int kSampleLines = 50;

// Lines of a file, read in chunks: memory is one chunk plus the longest line.
class Lines {
 public:
  explicit Lines(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) throw ImportError{"The file " + path + " cannot be opened."};
    buffer_.resize(kChunk);
  }
  ~Lines() {
    if (file_) std::fclose(file_);
  }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // The next line without its end of line; false at the end of the file.
  bool Next(std::string_view& line) {
    for (;;) {
      const char* start = buffer_.data() + begin_;
      const void* nl = std::memchr(start, '\n', end_ - begin_);
      if (nl) {
        const char* stop = static_cast<const char*>(nl);
        begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
        line = Trimmed(start, stop);
        return true;
      }
      if (eof_) {
        if (begin_ == end_) return false;
        line = Trimmed(start, buffer_.data() + end_);
        begin_ = end_;
        return true;
      }
      // Keep the partial line at the front, and make room for a line longer than the buffer.
      const std::size_t kept = end_ - begin_;
      std::memmove(buffer_.data(), start, kept);
      begin_ = 0;
      end_ = kept;
      if (buffer_.size() - end_ < kChunk / 2) buffer_.resize(buffer_.size() * 2);
      const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
      if (got == 0) eof_ = true;
      end_ += got;
    }
  }

 private:
  static std::string_view Trimmed(const char* from, const char* to) {
    if (to > from && to[-1] == '\r') --to;
    return {from, static_cast<std::size_t>(to - from)};
  }

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Strip(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool Passed(std::string_view line) {
  const std::string_view s = Strip(line);
  return s.empty() || s.front() == '#';
}

// Splits line at separator (' ' meaning runs of blanks) into fields, unquoting them. scratch
// holds unquoted text the views may point into.
void Split(std::string_view line, char separator, std::vector<std::string_view>& fields,
           std::string& scratch) {
  fields.clear();
  if (separator == ' ') {
    std::size_t k = 0;
    while (k < line.size()) {
      while (k < line.size() && IsBlank(line[k])) ++k;
      if (k == line.size()) break;
      const std::size_t start = k;
      while (k < line.size() && !IsBlank(line[k])) ++k;
      fields.push_back(line.substr(start, k - start));
    }
    return;
  }
  scratch.clear();
  scratch.reserve(line.size());
  std::size_t k = 0;
  for (;;) {
    while (k < line.size() && line[k] == ' ') ++k;
    if (k < line.size() && line[k] == '"') {
      const std::size_t start = scratch.size();
      for (++k; k < line.size(); ++k) {
        if (line[k] == '"') {
          if (k + 1 < line.size() && line[k + 1] == '"') {
            scratch.push_back('"');
            ++k;
          } else {
            ++k;
            break;
          }
        } else {
          scratch.push_back(line[k]);
        }
      }
      // scratch never grows past line.size(), so earlier views into it stay valid.
      fields.push_back(std::string_view(scratch).substr(start, scratch.size() - start));
      while (k < line.size() && line[k] != separator) ++k;
    } else {
      const std::size_t start = k;
      while (k < line.size() && line[k] != separator) ++k;
      fields.push_back(Strip(line.substr(start, k - start)));
    }
    if (k >= line.size()) break;
    ++k;  // the separator
  }
}

bool ParseNumber(std::string_view field, bool decimalComma, double& value) {
  field = Strip(field);
  if (field.empty()) return false;
  char local[64];
  if (decimalComma) {
    if (field.size() >= sizeof local) return false;
    std::transform(field.begin(), field.end(), local, [](char c) { return c == ',' ? '.' : c; });
    field = std::string_view(local, field.size());
  }
  const char* first = field.data();
  const char* last = first + field.size();
  if (*first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

std::string Shown(std::string_view field) {
  std::string s(field.substr(0, 40));
  if (field.size() > 40) s += "...";
  return s;
}

// The layout found in (or given for) a file: its separator, the lines before the data, the
// header's names.
struct Layout {
  char separator = ' ';
  int skipRows = 0;
  std::vector<std::string> names;
};

Layout FindLayout(const std::string& path, const ImportOptions& options) {
  std::vector<std::string> sample;
  std::vector<int> sampleLine;  // file line numbers of the sampled lines
  {
    Lines lines(path);
    std::string_view line;
    int number = 0;
    const int skipped = std::max(options.skipRows, 0);
    while (static_cast<int>(sample.size()) < kSampleLines + 1 && lines.Next(line)) {
      ++number;
      if (number <= skipped) {
        if (number == skipped) {
          sample.emplace_back(line);  // the header, when the user skips to the data
          sampleLine.push_back(number);
        }
        continue;
      }
      if (Passed(line)) continue;
      sample.emplace_back(line);
      sampleLine.push_back(number);
    }
  }
  Layout layout;
  layout.skipRows = std::max(options.skipRows, 0);
  const std::size_t dataFrom = options.skipRows > 0 ? 1 : 0;
  if (options.separator) {
    layout.separator = options.separator;
  } else {
    // The candidate that splits the data lines into the same number (> 1) of fields most often;
    // a decimal comma cannot be the separator.
    int best = 0;
    std::vector<std::string_view> fields;
    std::string scratch;
    for (char c : {'\t', ';', ','}) {
      if (c == ',' && options.decimalComma) continue;
      int agree = 0;
      std::size_t first = 0;
      for (std::size_t k = dataFrom; k < sample.size(); ++k) {
        Split(sample[k], c, fields, scratch);
        if (k == dataFrom) first = fields.size();
        if (fields.size() > 1 && fields.size() == first) ++agree;
      }
      if (agree > best) {
        best = agree;
        layout.separator = c;
      }
    }
  }
  std::vector<std::string_view> fields;
  std::string scratch;
  const auto namesOf = [&](const std::string& line) {
    Split(line, layout.separator, fields, scratch);
    for (auto f : fields) layout.names.emplace_back(Strip(f));
  };
  if (options.skipRows > 0) {
    if (!sample.empty() && sampleLine.front() == options.skipRows) namesOf(sample.front());
  } else if (options.skipRows < 0 && !sample.empty()) {
    Split(sample.front(), layout.separator, fields, scratch);
    double v = 0;
    const bool header = std::any_of(fields.begin(), fields.end(), [&](std::string_view f) {
      return !ParseNumber(f, options.decimalComma, v);
    });
    if (header) {
      namesOf(sample.front());
      layout.skipRows = sampleLine.front();
    }
  }
  return layout;
}

class DelimitedReader : public ScanningReader {
 public:
  DelimitedReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options), layout_(FindLayout(path_, options)) {
    column_ = ChooseColumn();
  }

  std::string What() const override {
    std::string what = "column " + std::to_string(column_ + 1);
    if (static_cast<std::size_t>(column_) < layout_.names.size())
      what += " (" + layout_.names[static_cast<std::size_t>(column_)] + ")";
    return what;
  }

  std::string Info() const override {
    if (skipped_ == 0) return {};
    return std::to_string(skipped_) + " missing or non-numeric cells of " + What() +
           " have been skipped.";
  }

 private:
  int ChooseColumn() const {
    if (options_.column.empty()) return 0;
    if (const std::int64_t n = PositiveNumber(options_.column)) {
      if (n > 100000) throw ImportError{"There is no column " + options_.column + "."};
      return static_cast<int>(n - 1);
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < layout_.names.size(); ++k) {
        const std::string& name = layout_.names[k];
        const bool same =
            pass == 0 ? name == options_.column
                      : name.size() == options_.column.size() &&
                            std::equal(name.begin(), name.end(), options_.column.begin(),
                                       [](char a, char b) {
                                         return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b));
                                       });
        if (same) return static_cast<int>(k);
      }
    }
    std::string known;
    for (const auto& n : layout_.names) known += (known.empty() ? "" : ", ") + n;
    throw ImportError{"No column is named \"" + options_.column + "\" in " + path_ + "." +
                      (known.empty() ? std::string(" The file has no header line.")
                                     : " Its columns are: " + known + ".")};
  }

  std::string ShortText() const override { return path_ + " changed while it was read."; }

  void Scan(const std::function<void(double)>& take, std::int64_t most) override {
    Lines lines(path_);
    std::string_view line;
    std::vector<std::string_view> fields;
    std::string scratch;
    std::int64_t number = 0, taken = 0;
    while (taken < most && lines.Next(line)) {
      ++number;
      if (number <= layout_.skipRows || Passed(line)) continue;
      Split(line, layout_.separator, fields, scratch);
      // Built only for a refusal: a CSV file may have ten million lines.
      const auto where = [&] {
        return "Line " + std::to_string(number) + ", column " + std::to_string(column_ + 1);
      };
      double value = 0;
      const bool present = static_cast<std::size_t>(column_) < fields.size();
      if (!present ||
          !ParseNumber(fields[static_cast<std::size_t>(column_)], options_.decimalComma, value)) {
        if (options_.skipMissing) {
          ++skipped_;
          continue;
        }
        throw ImportError{
            where() +
            (present ? " contains value <" + Shown(fields[static_cast<std::size_t>(column_)]) +
                           ">. Tesmar can't accept it as a data point."
                     : " is missing: the line has " + std::to_string(fields.size()) +
                           (fields.size() == 1 ? " field." : " fields.")) +
            " Choose another column with --column, or skip such cells with --missing skip."};
      }
      if (std::isnan(value) && options_.skipMissing) {
        ++skipped_;
        continue;
      }
      if (!(std::fabs(value) <= 1e9)) CheckedValue(value, where());
      take(value);
      ++taken;
    }
  }

  std::string path_;
  ImportOptions options_;
  Layout layout_;
  int column_ = 0;
};

}  // namespace

std::unique_ptr<ImportReader> MakeDelimitedReader(const std::string& path,
                                                  const ImportOptions& options) {
  return std::make_unique<DelimitedReader>(path, options);
}

ImportPreview PreviewDelimited(const std::string& path, const ImportOptions& options, int rows) {
  const Layout layout = FindLayout(path, options);
  ImportPreview preview;
  preview.header = layout.names;
  Lines lines(path);
  std::string_view line;
  std::vector<std::string_view> fields;
  std::string scratch;
  int number = 0;
  while (static_cast<int>(preview.rows.size()) < rows && lines.Next(line)) {
    if (++number <= layout.skipRows || Passed(line)) continue;
    Split(line, layout.separator, fields, scratch);
    preview.rows.emplace_back(fields.begin(), fields.end());
  }
  std::size_t width = preview.header.size();
  for (const auto& r : preview.rows) width = std::max(width, r.size());
  for (std::size_t k = preview.header.size(); k < width; ++k)
    preview.header.push_back(std::to_string(k + 1));
  return preview;
}

}  // namespace tesmar::input
