#pragma once
// One subcommand of tesmar-batch, and what every subcommand shares: loading the series,
// printing result fields, the exit statuses.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "engine/input/Signal.h"
#include "engine/platform/StderrPlatform.h"

namespace tesmar::cli {

enum ExitStatus { kDone = 0, kRefused = 1, kBadUsage = 2 };

struct Command {
  std::string name;
  std::string summary;  // one line for the general help
  std::string usage;    // what follows "tesmar-batch NAME" in the command's help
  std::vector<OptionSpec> options;
  std::string details;  // text after the option list: fields, result file
  // Under mpirun every process runs it and shares the work; otherwise rank 0 runs it alone.
  bool sharesWork = false;
  // What the help adds to its sentence on mpirun: which work is shared, or why it is not.
  std::string mpiNote;
  std::function<int(const Arguments&, StderrPlatform&)> run;
};

const std::vector<Command>& AllCommands();
// The command of that name, or null.
const Command* FindCommand(const std::string& name);

Command PlotCommand();
Command MovieCommand();
Command AmiCommand();
Command FnnCommand();
Command CdCommand();
Command SteCommand();
Command PredictCommand();
Command DenoiseCommand();
Command HistogramCommand();
Command RqaCommand();
Command StatsCommand();

// Reads FILE as the desktop program does; false (after the reader's message) when nothing could
// be loaded.
bool LoadSeries(const std::string& path, Signal& signal, StderrPlatform& platform);

// Writes a result file to out, or to standard output without one; the exit status.
int EmitResult(const std::optional<std::string>& out, const std::string& text,
               StderrPlatform& platform,
               const std::string& openFailureCaption = "File writing error");

// "name: value" result lines: to stdout when the result file goes elsewhere, else to stderr.
class FieldPrinter {
 public:
  // A run in memory keeps the fields apart from its result, as a result file does.
  explicit FieldPrinter(bool resultToFile);
  // Many files in one run: every field line goes to out, after "prefix: "; null ends that.
  static void Redirect(std::FILE* out, std::string prefix);
  void Print(const std::string& name, const std::string& value);
  void Print(const std::string& name, int value);
  // A 32-bit float with 9 significant digits, enough to read it back exactly.
  void PrintFloat(const std::string& name, float value);
  bool toStdout() const { return out_ == stdout; }

 private:
  std::FILE* out_;
  static inline std::FILE* sink_ = nullptr;
  static inline std::string prefix_;
};

}  // namespace tesmar::cli
