// tesmar-batch: every analysis of Tesmar from the command line, on the same engine.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "engine/analysis/FloatRange.h"

using namespace tesmar::cli;

namespace {

void PrintGeneralHelp() {
  std::printf(
      "Usage: tesmar-batch COMMAND [OPTIONS] FILE\n"
      "       tesmar-batch --help | --version\n"
      "       tesmar-batch COMMAND --help\n\n"
      "Runs an analysis of Tesmar on the time series in FILE (numbers or alphanumeric text).\n\n"
      "Commands:\n");
  for (const auto& c : AllCommands()) std::printf("  %-12s%s\n", c.name.c_str(), c.summary.c_str());
  std::printf(
      "\nMessages go to standard error as 'error: TEXT', 'warning: TEXT' or 'info: TEXT'.\n"
      "Exit status: 0 done, 1 the file or the analysis was refused, 2 bad usage.\n");
}

void PrintCommandHelp(const Command& c) {
  std::printf("Usage: tesmar-batch %s %s\n\n%s\n\nOptions:\n%s", c.name.c_str(), c.usage.c_str(),
              c.summary.c_str(), FormatOptionHelp(c.options).c_str());
  if (!c.details.empty()) std::printf("\n%s\n", c.details.c_str());
}

int Usage(const std::string& text, const std::string& command) {
  std::fprintf(stderr, "error: %s\nTry 'tesmar-batch%s --help'.\n", text.c_str(),
               command.empty() ? "" : (" " + command).c_str());
  return kBadUsage;
}

int Run(std::vector<std::string> args) {
  if (args.empty()) return Usage("no COMMAND given", "");
  if (args[0] == "--help" || args[0] == "-h") {
    PrintGeneralHelp();
    return kDone;
  }
  if (args[0] == "--version") {
    std::printf("tesmar-batch %s\n", TESMAR_VERSION);
    return kDone;
  }
  const Command* command = nullptr;
  for (const auto& c : AllCommands())
    if (c.name == args[0]) command = &c;
  if (!command) return Usage("unknown command '" + args[0] + "'", "");
  args.erase(args.begin());
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      PrintCommandHelp(*command);
      return kDone;
    }
  }
  tesmar::StderrPlatform platform;
  try {
    const Arguments parsed(args, command->options);
    return command->run(parsed, platform);
  } catch (const UsageError& e) {
    return Usage(e.text, command->name);
  } catch (const tesmar::FloatRangeError& e) {
    // Engines outside an analysis frame (the plot) stop the same way the analyses do.
    platform.ShowMessage(e.message().kind, e.message().text, e.message().caption);
    return kRefused;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = Run(std::vector<std::string>(argv + 1, argv + argc));
  // Results and fields on standard output are the product: a full disk or a closed pipe there
  // is a failed run, not a finished one. Every earlier write leaves its error in the stream.
  errno = 0;
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kDone) {
    std::fprintf(stderr, "error: Couldn't write to standard output%s%s.\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    status = kRefused;
  }
  return status;
}
