#pragma once
// One subcommand of tesmar-batch, and what every subcommand shares: loading the series,
// printing result fields, the exit statuses.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "engine/input/Import.h"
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
  // The options when they depend on the words given (significance takes those of the command
  // it measures); null when they are `options`.
  std::function<std::vector<OptionSpec>(const std::vector<std::string>&)> optionsFor;
  // --output-dir is the command's own (the numbered series of surrogate), not many files.
  bool ownsOutputDir = false;
  // The options that parse the words given.
  std::vector<OptionSpec> OptionsFor(const std::vector<std::string>& words) const {
    return optionsFor ? optionsFor(words) : options;
  }
};

const std::vector<Command>& AllCommands();
// "--output-dir DIR", which every command takes besides its own options.
extern const OptionSpec kOutputDirOption;
// Every option the command takes with these words: its own, --output-dir and the import options.
std::vector<OptionSpec> AllOptions(const Command& c, const std::vector<std::string>& words);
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
Command RecurrenceCommand();
Command SampEnCommand();
Command PermEnCommand();
Command DfaCommand();
Command LyapunovCommand();
Command SignificanceCommand();
Command SurrogateCommand();
// The field's embedding definitions.
Command CorrelationSumCommand();
Command SpaceTimeSeparationCommand();

// Reads FILE as the desktop program does, or on the import path when options or its extension
// ask for it; false (after the reader's message) when nothing could be loaded.
bool LoadSeries(const std::string& path, const input::ImportOptions& options, Signal& signal,
                StderrPlatform& platform);
// The same, with the import options of the command line (usage errors thrown first).
bool LoadSeries(const Arguments& args, Signal& signal, StderrPlatform& platform);
// The series an option names (--cross FILE2): the array a run in memory was given for the option,
// else that file, read with the same import options as FILE.
bool LoadOptionSeries(const Arguments& args, const std::string& option, Signal& signal,
                      StderrPlatform& platform);

// Throws UsageError when a result file would replace an input: -o naming FILE, or a result
// that --output-dir DIR names being one of the FILEs. Files are compared by device and inode, so
// a hard or a symbolic link to an input is caught as well as its own name.
void RefuseResultOverInput(const Command& command, const Arguments& args);

// "warning: --delay 150 is outside 1..100; 100 is used", or when the value lies in the range
// but the other options moved it, that it was moved.
std::string AdjustedText(const std::string& option, int given, int low, int high, int used);
// The warning for a number option that no distance can meet, if text is one (a negative radius).
std::optional<std::string> NegativeText(const std::string& option, const std::string& text);

// After Module::Clamp: a warning for every integer option given whose value the window's ranges
// changed (the range found by clamping a very small and a very large value with the other
// options as given), and for every other number option given negative.
template <class Module, class Options>
void WarnAdjusted(const Options& options, const Arguments& args, const Signal& signal,
                  const typename Module::Settings& used, StderrPlatform& platform) {
  const auto clamped = [&](const Arguments& a) {
    auto s = Module::Defaults(signal);
    for (const auto& o : options)
      if (a.has(o.spec.name)) o.apply(a, s);
    return Module::Clamp(s, signal);
  };
  // Far outside every range, yet sums of a few stay inside int.
  constexpr int kFar = 1 << 28;
  for (const auto& o : options) {
    const std::string& name = o.spec.name;
    if (!args.has(name) || o.spec.valueName.empty()) continue;
    if (!o.used) {
      if (const auto text = NegativeText(name, *args.text(name)))
        platform.ShowMessage(MessageKind::Warning, *text, "Tesmar");
      continue;
    }
    const int given = args.integer(name, 0);
    const int value = o.used(used);
    if (given == value) continue;
    const int low = o.used(clamped(args.With(name, std::to_string(-kFar))));
    const int high = o.used(clamped(args.With(name, std::to_string(kFar))));
    platform.ShowMessage(MessageKind::Warning, AdjustedText(name, given, low, high, value),
                         "Tesmar");
  }
}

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
