#include "cli/Command.h"

#include "input/OpenSignal.h"

namespace tesmar::cli {

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = {PlotCommand(), RqaCommand(), HistogramCommand(),
                                                AmiCommand(),  FnnCommand(), CdCommand(),
                                                SteCommand()};
  return commands;
}

bool LoadSeries(const std::string& path, Signal& signal, StderrPlatform& platform) {
  return OpenSignalFile(path, signal, platform, {}) == OpenOutcome::Loaded;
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
