/*
 * Builds the text of a saved results file and writes it to disk. ResultsFileText writes the file
 * with plain newlines and then turns each one into CR LF. WriteTextFile hands the text to
 * WriteFileAtomically and, on failure, turns the failure stage and the system's reason into the
 * text and caption of a message box. ResultsSavedText and ResultsSavedCaption give the
 * confirmation shown after a successful save.
 */
#include "engine/views/ResultsFile.h"

#include <cstdio>

#include "engine/platform/FileWrite.h"

namespace tesmar {

namespace {

void AppendWithCrLf(std::string& out, const std::string& text) {
  for (const char c : text) {
    // A CR goes before every LF, so a Windows spreadsheet or editor sees one line break for each
    // newline in the text.
    if (c == '\n') out += '\r';
    out += c;
  }
}

}  // namespace

std::string ResultsFileText(const std::string& parameterLines,
                            const std::vector<std::string>& columns,
                            const std::vector<std::string>& rows) {
  // The dashes are fixed counts: 27 under "Parameters" and 21 under "Results", each followed by an
  // empty line.
  std::string body = "Parameters\n" + std::string(27, '-') + "\n\n" + parameterLines + "\n\n" +
                     "Results\n" + std::string(21, '-') + "\n\n";
  // Column names are joined by commas with no trailing comma; each row is expected to arrive
  // already comma-joined.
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
  const auto failure = WriteFileAtomically(path, text);
  if (!failure) return std::nullopt;
  // The box's own sentence, then the system's reason, which tells a read-only or missing folder
  // from a full disk.
  const std::string reason = "\n" + failure->reason + ".";
  // Only a failure at opening uses the caller's caption; a failure at any later stage gets the
  // generic "Unexpected error" caption.
  if (failure->stage == FileWriteFailure::Stage::Open)
    return WriteError{"Couldn't open file " + path + ". Is it already open?" + reason,
                      openFailureCaption};
  return WriteError{"Couldn't write to file " + path + "." + reason, "Unexpected error"};
}

}  // namespace tesmar
