/*
 * The shared machinery of the batch subcommands: it builds the command table, refuses result paths
 * that would overwrite an input, parses and words numeric options, loads series and routes results
 * and field lines. AllCommands builds the table once, on its first call, and FindCommand searches
 * it by name. LoadSeries, LoadOptionSeries, EmitResult and FieldPrinter::Print each check
 * CurrentMemoryRun first; when a run in memory is active, they read from it or write into it
 * instead of touching files or the standard streams. A FieldPrinter fixes its stream when it is
 * constructed, from the static sink that Redirect sets, so Redirect must be called before the
 * printer is made.
 */
#include "cli/Command.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "cli/AnalysisCommand.h"
#include "cli/ImportArguments.h"
#include "cli/InMemory.h"
#include "cli/ManyFiles.h"
#include "engine/input/OpenSignal.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

// Maps each analysis to its command factory. TimeSeries and PhaseSpace have none and fall through
// to the throw, so AllCommands calls this only for analyses whose `command` entry is set.
Command CommandFor(AnalysisId id) {
  switch (id) {
    case AnalysisId::Statistics:
      return StatsCommand();
    case AnalysisId::Rqa:
      return RqaCommand();
    case AnalysisId::Histogram:
      return HistogramCommand();
    case AnalysisId::Ste:
      return SteCommand();
    case AnalysisId::Ami:
      return AmiCommand();
    case AnalysisId::Cd:
      return CdCommand();
    case AnalysisId::Fnn:
      return FnnCommand();
    case AnalysisId::Prediction:
      return PredictCommand();
    case AnalysisId::NoiseReduction:
      return DenoiseCommand();
    case AnalysisId::Recurrence:
      return RecurrenceCommand();
    case AnalysisId::SampleEntropy:
      return SampEnCommand();
    case AnalysisId::PermutationEntropy:
      return PermEnCommand();
    case AnalysisId::Dfa:
      return DfaCommand();
    case AnalysisId::Lyapunov:
      return LyapunovCommand();
    case AnalysisId::SurrogateTest:
      return SignificanceCommand();
    // The field's embedding definitions.
    case AnalysisId::CorrelationSum:
      return CorrelationSumCommand();
    case AnalysisId::SpaceTimeSeparation:
      return SpaceTimeSeparationCommand();
    case AnalysisId::TimeSeries:
    case AnalysisId::PhaseSpace:
      break;  // views of the window only
  }
  // Reached for TimeSeries, PhaseSpace, or any id the switch does not name.
  throw std::logic_error("analysis without a command");
}

// The same file on disk: names, hard links and symbolic links all lead to one inode.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// Stats every input once, up front. An input that cannot be stat'ed is left out, so no result can
// match it. Because ::stat follows symbolic links, a link to an input resolves to the input's own
// device and inode.
void RefuseResultOverInput(const Command& command, const Arguments& args) {
  std::vector<std::pair<std::string, struct stat>> inputs;
  for (const auto& file : args.files()) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) inputs.emplace_back(file, st);
  }
  // of names the input a result file belongs to, with several inputs.
  const auto refuse = [&](const std::string& result, const std::string& of) {
    struct stat st {};
    if (::stat(result.c_str(), &st) != 0) return;  // a new file replaces nothing
    for (const auto& [input, in] : inputs)
      if (SameFile(st, in))
        throw UsageError{"the result file '" + result + "'" + of + " is the input '" + input +
                         "' itself; writing it would destroy the series"};
  };
  if (const auto out = args.text("-o")) refuse(*out, "");
  // With --output-dir, each input's would-be result path is DIR joined with ResultName(command,
  // input). Only paths that already exist are compared, and the message names the input the result
  // belongs to.
  if (const auto dir = args.text("--output-dir")) {
    for (const auto& input : args.files())
      refuse((std::filesystem::path(*dir) / ResultName(command, input)).string(),
             " of '" + input + "'");
  }
}

// The static local is built on the first call and never changed afterwards, so the pointers
// FindCommand returns stay valid. The order is plot, movie, the analysis commands in the order
// Analyses() lists them, then surrogate.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> list = {PlotCommand(), MovieCommand()};
    for (const AnalysisInfo& a : Analyses())
      if (*a.command) list.push_back(CommandFor(a.id));
    list.push_back(SurrogateCommand());  // a command without a window
    return list;
  }();
  return commands;
}

// Linear search; the first command with that name wins, and nullptr means no such command.
const Command* FindCommand(const std::string& name) {
  for (const auto& c : AllCommands())
    if (c.name == name) return &c;
  return nullptr;
}

// Ignores the amount done and reports percent() out of 100. A total of zero or less reports
// nothing.
void CliFeedback::OnProgress(double, double total) {
  if (total > 0) platform_.SetProgress(percent(), 100);
}

// The option must be present, since its text is dereferenced unchecked. from_chars rejects a
// leading '+', so one is skipped here: "+2.5" gives 2.5. Trailing text such as "2.5x" leaves ptr
// before last and throws UsageError. An empty value, or "+" alone, also fails the parse.
double ParseReal(const Arguments& args, const std::string& name) {
  const std::string v = *args.text(name);
  double out = 0;
  const char* first = v.data();
  const char* last = first + v.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, out);
  if (ec != std::errc() || ptr != last)
    throw UsageError{"option '" + name + "' needs a number, not '" + v + "'"};
  return out;
}

// AdjustedText("--delay", 150, 1, 100, 100) gives "--delay 150 is outside 1..100; 100 is used". A
// given value inside low..high that still differs from the value used is reported as not fitting
// the other options.
std::string AdjustedText(const std::string& option, int given, int low, int high, int used) {
  const std::string head = option + " " + std::to_string(given);
  const std::string tail = "; " + std::to_string(used) + " is used";
  if (given < low || given > high)
    return head + " is outside " + std::to_string(low) + ".." + std::to_string(high) + tail;
  return head + " does not fit the other options" + tail;
}

// Warns only when the whole text parses as a number below zero. "-0.5" warns; "0", "abc" and "-1x"
// give nullopt. A NaN fails value < 0, so it gives nullopt too.
std::optional<std::string> NegativeText(const std::string& option, const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !(value < 0)) return std::nullopt;
  return option + " " + text + " is negative: no distance is that small, so nothing is counted";
}

namespace {

// Counts errors before reading so it can tell whether the reader already reported the failure. The
// generic message is added only when the reader said nothing.
bool ReadSeriesFile(const std::string& path, const input::ImportOptions& options, Signal& signal,
                    StderrPlatform& platform) {
  const int errorsBefore = platform.errorCount();
  const OpenOutcome outcome = input::TakesImportPath(path, options)
                                  ? ImportSignalFile(path, options, signal, platform)
                                  : OpenSignalFile(path, signal, platform, {});
  if (outcome == OpenOutcome::Loaded) return true;
  // The window stays silent about a file with nothing usable in it (its plot simply does not
  // change); a batch run has nothing else to show, so it says why it stopped.
  if (platform.errorCount() == errorsBefore)
    platform.ShowMessage(MessageKind::Error, "No values could be read from " + path + ".",
                         "Tesmar");
  return false;
}

}  // namespace

// In a run in memory, path and options are ignored: the signal takes the run's values, count and
// rate.
bool LoadSeries(const std::string& path, const input::ImportOptions& options, Signal& signal,
                StderrPlatform& platform) {
  if (const MemoryRun* run = CurrentMemoryRun()) {
    signal.Borrow(run->values, run->count, SignalSource::DataFile);
    signal.setRate(run->rate);
    return true;
  }
  return ReadSeriesFile(path, options, signal, platform);
}

bool LoadSeries(const Arguments& args, Signal& signal, StderrPlatform& platform) {
  return LoadSeries(args.file(), ImportOptionsOf(args), signal, platform);
}

// In a run in memory, an array given for this option is used. Without one, it reads the file the
// option names, even during a memory run. Unlike LoadSeries, no rate is set from the run. The
// option must be present, since its text is dereferenced.
bool LoadOptionSeries(const Arguments& args, const std::string& option, Signal& signal,
                      StderrPlatform& platform) {
  if (const MemoryRun* run = CurrentMemoryRun()) {
    const auto given = run->files.find(option);
    if (given != run->files.end()) {
      signal.Borrow(given->second.first, given->second.second, SignalSource::DataFile);
      return true;
    }
  }
  return ReadSeriesFile(*args.text(option), ImportOptionsOf(args), signal, platform);
}

// Three destinations, tried in order: a memory run's products, standard output when there is no
// -o, else the file. Only a failed write returns kRefused, after showing the error.
int EmitResult(const std::optional<std::string>& out, const std::string& text,
               StderrPlatform& platform, const std::string& openFailureCaption) {
  if (const MemoryRun* run = CurrentMemoryRun()) {
    run->products->resultFile = text;
    return kDone;
  }
  if (!out) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kDone;
  }
  if (const auto error = WriteTextFile(*out, text, openFailureCaption)) {
    platform.ShowMessage(MessageKind::Error, error->text, error->caption);
    return kRefused;
  }
  return kDone;
}

// A sink set by Redirect wins. Otherwise stdout when the result goes to a file or a memory run is
// active, else stderr, so fields do not mix with a result written to stdout. The choice is fixed
// here, and a later Redirect does not move this printer.
FieldPrinter::FieldPrinter(bool resultToFile)
    : out_(sink_                                ? sink_
           : resultToFile || CurrentMemoryRun() ? stdout
                                                : stderr) {}

// The prefix gains ": ", so lines read "prefix: name: value". Passing null clears both the sink
// and the prefix.
void FieldPrinter::Redirect(std::FILE* out, std::string prefix) {
  sink_ = out;
  prefix_ = out ? std::move(prefix) + ": " : "";
}

void FieldPrinter::Print(const std::string& name, const std::string& value) {
  // In a memory run the field is recorded as a name and value pair and nothing is printed,
  // whatever out_ is.
  if (const MemoryRun* run = CurrentMemoryRun()) {
    run->products->fields.emplace_back(name, value);
    return;
  }
  std::fprintf(out_, "%s%s: %s\n", prefix_.c_str(), name.c_str(), value.c_str());
}

void FieldPrinter::Print(const std::string& name, int value) {
  Print(name, std::to_string(value));
}

// 9 significant digits round-trip any 32-bit float; 0.1f, for example, prints as 0.100000001.
void FieldPrinter::PrintFloat(const std::string& name, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  Print(name, text);
}

}  // namespace tesmar::cli
