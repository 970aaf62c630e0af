#include "engine/views/ResultsFile.h"

#include <cstdio>

namespace tesmar {

namespace {

void AppendWithCrLf(std::string& out, const std::string& text) {
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

}  // namespace

std::string ResultsFileText(const std::string& parameterLines,
                            const std::vector<std::string>& columns,
                            const std::vector<std::string>& rows) {
  std::string body = "Parameters\n" + std::string(27, '-') + "\n\n" + parameterLines + "\n\n" +
                     "Results\n" + std::string(21, '-') + "\n\n";
  for (std::size_t k = 0; k < columns.size(); ++k) body += (k ? "," : "") + columns[k];
  body += '\n';
  for (const auto& row : rows) body += row + '\n';
  std::string out;
  out.reserve(body.size() + rows.size() + 32);
  AppendWithCrLf(out, body);
  return out;
}

std::string ResultsSavedText(const std::string& analysis) {
  return analysis +
         " results have been saved successfully. It is recommended that you use MS Excel or any "
         "other spreadsheet reader to view the results that you've just saved in a file.";
}

std::string ResultsSavedCaption(const std::string& analysis) {
  return analysis + " results saved";
}

std::optional<WriteError> WriteTextFile(const std::string& path, const std::string& text,
                                        const std::string& openFailureCaption) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return WriteError{"Couldn't open file " + path + ". Is it already open?", openFailureCaption};
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes the buffer, so a full disk may only show here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed)
    return WriteError{"Couldn't write to file " + path + ".", "Unexpected error"};
  return std::nullopt;
}

}  // namespace tesmar
