#include "cli/Command.h"

#include <charconv>
#include <stdexcept>

#include "cli/AnalysisCommand.h"
#include "cli/InMemory.h"
#include "engine/input/OpenSignal.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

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
    case AnalysisId::TimeSeries:
    case AnalysisId::PhaseSpace:
      break;  // views of the window only
  }
  throw std::logic_error("analysis without a command");
}

}  // namespace

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> list = {PlotCommand(), MovieCommand()};
    for (const AnalysisInfo& a : Analyses())
      if (*a.command) list.push_back(CommandFor(a.id));
    return list;
  }();
  return commands;
}

const Command* FindCommand(const std::string& name) {
  for (const auto& c : AllCommands())
    if (c.name == name) return &c;
  return nullptr;
}

void CliFeedback::OnProgress(double, double total) {
  if (total > 0) platform_.SetProgress(percent(), 100);
}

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

bool LoadSeries(const std::string& path, Signal& signal, StderrPlatform& platform) {
  if (const MemoryRun* run = CurrentMemoryRun()) {
    signal.Borrow(run->values, run->count, SignalSource::DataFile);
    return true;
  }
  const int errorsBefore = platform.errorCount();
  const OpenOutcome outcome = OpenSignalFile(path, signal, platform, {});
  if (outcome == OpenOutcome::Loaded) return true;
  // The window stays silent about a file with nothing usable in it (its plot simply does not
  // change); a batch run has nothing else to show, so it says why it stopped.
  if (platform.errorCount() == errorsBefore)
    platform.ShowMessage(MessageKind::Error, "No values could be read from " + path + ".",
                         "Tesmar");
  return false;
}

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

FieldPrinter::FieldPrinter(bool resultToFile)
    : out_(sink_                                ? sink_
           : resultToFile || CurrentMemoryRun() ? stdout
                                                : stderr) {}

void FieldPrinter::Redirect(std::FILE* out, std::string prefix) {
  sink_ = out;
  prefix_ = out ? std::move(prefix) + ": " : "";
}

void FieldPrinter::Print(const std::string& name, const std::string& value) {
  if (const MemoryRun* run = CurrentMemoryRun()) {
    run->products->fields.emplace_back(name, value);
    return;
  }
  std::fprintf(out_, "%s%s: %s\n", prefix_.c_str(), name.c_str(), value.c_str());
}

void FieldPrinter::Print(const std::string& name, int value) {
  Print(name, std::to_string(value));
}

void FieldPrinter::PrintFloat(const std::string& name, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  Print(name, text);
}

}  // namespace tesmar::cli
