#pragma once
// The result file every analysis window saves: a "Parameters" block and a "Results" table,
// fields separated by commas, every line ended by CR LF.

#include <optional>
#include <string>
#include <vector>

namespace tesmar {

// "Parameters", 27 hyphens, an empty line, the parameter lines (each already ending "\n"), two
// empty lines, "Results", 21 hyphens, an empty line, the column names joined by commas, then one
// line per row (rows are given without a line end). Every "\n" becomes CR LF, as a file written
// in text mode on the original platform has it.
std::string ResultsFileText(const std::string& parameterLines,
                            const std::vector<std::string>& columns,
                            const std::vector<std::string>& rows);

// The success box of a saved result file: the analysis name ("Recurrence Histogram") followed by
// the common sentence, and its caption.
std::string ResultsSavedText(const std::string& analysis);
std::string ResultsSavedCaption(const std::string& analysis);

struct WriteError {
  std::string text, caption;
};

// Writes text byte for byte to path, replacing an existing file only once the whole text is
// written. On failure the error box to show: "Couldn't open file PATH. Is it already open?" with
// openFailureCaption, or "Couldn't write to file PATH." with "Unexpected error", each followed by
// a line with the system's reason; an existing file is then left as it was.
std::optional<WriteError> WriteTextFile(
    const std::string& path, const std::string& text,
    const std::string& openFailureCaption = "File writing error");

}  // namespace tesmar
