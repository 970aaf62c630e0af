#include "cli/Command.h"

#include "engine/input/OpenSignal.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = {PlotCommand(), RqaCommand(), HistogramCommand(),
                                                AmiCommand(),  FnnCommand(), CdCommand(),
                                                SteCommand(),  PredictCommand(), DenoiseCommand()};
  return commands;
}

bool LoadSeries(const std::string& path, Signal& signal, StderrPlatform& platform) {
  return OpenSignalFile(path, signal, platform, {}) == OpenOutcome::Loaded;
}

int EmitResult(const std::optional<std::string>& out, const std::string& text,
               StderrPlatform& platform, const std::string& openFailureCaption) {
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

void FieldPrinter::Print(const std::string& name, const std::string& value) {
  std::fprintf(out_, "%s: %s\n", name.c_str(), value.c_str());
}

void FieldPrinter::Print(const std::string& name, int value) {
  std::fprintf(out_, "%s: %d\n", name.c_str(), value);
}

void FieldPrinter::PrintFloat(const std::string& name, float value) {
  std::fprintf(out_, "%s: %.9g\n", name.c_str(), static_cast<double>(value));
}

}  // namespace tesmar::cli
