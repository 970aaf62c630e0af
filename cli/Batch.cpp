// The command line of tesmar-batch, from the words after the program's name to an exit status.

#include "cli/Batch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Completion.h"
#include "cli/ImportArguments.h"
#include "cli/ManyFiles.h"
#include "cli/Mpi.h"
#include "engine/analysis/FloatRange.h"

namespace tesmar::cli {

// Added by AllOptions and PrintCommandHelp only for commands that do not set ownsOutputDir.
const OptionSpec kOutputDirOption{"--output-dir", "DIR",
                                  "with several FILEs: the directory of their result files"};

// The command's own options and those every command takes.
std::vector<OptionSpec> AllOptions(const Command& c, const std::vector<std::string>& words) {
  std::vector<OptionSpec> options = c.OptionsFor(words);
  if (!c.ownsOutputDir) options.push_back(kOutputDirOption);
  const auto& imports = ImportOptionSpecs();
  // The import options come after the command's own, and every command accepts them.
  options.insert(options.end(), imports.begin(), imports.end());
  return options;
}

namespace {

// Words in lines of at most 90 columns, as the rest of the help.
std::string Wrap(const std::string& text) {
  std::string out, line, word;
  // The loop runs one step past the end so that the last word is placed too. For example, on a
  // line of 85 columns a 5-letter word would make 85 + 1 + 5 = 91 > 90, so the line is emitted
  // first and the word starts the next one. A word longer than 90 columns stays alone on its line.
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text[k] != ' ') {
      word += text[k];
      continue;
    }
    if (!line.empty() && line.size() + 1 + word.size() > 90) {
      out += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  }
  return out + line;
}

// "rqa, histogram, ... and denoise": the commands that share one FILE's work under mpirun.
std::string SharingCommands() {
  std::vector<std::string> names;
  for (const auto& c : AllCommands())
    if (c.sharesWork) names.push_back(c.name);
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return text;
}

void PrintGeneralHelp() {
  std::printf(
      "Usage: tesmar-batch COMMAND [OPTIONS] FILE\n"
      "  or:  tesmar-batch COMMAND [OPTIONS] FILE... --output-dir DIR\n"
      "  or:  mpirun -n K tesmar-batch COMMAND [OPTIONS] FILE...\n"
      "  or:  tesmar-batch --help | --version\n"
      "  or:  tesmar-batch COMMAND --help\n\n"
      "Runs an analysis of Tesmar on the time series in FILE (numbers or alphanumeric text, a\n"
      "WAV file, or column A of a spreadsheet: .xls, .xlw, .xlsx, .ods).\n\n"
      "Commands:\n");
  // A name too long for the column puts its summary on the next line, under the others.
  for (const auto& c : AllCommands()) {
    // Names under 12 characters fit the padded column. For example, "histogram" (9) is padded to
    // 12.
    if (c.name.size() < 12)
      std::printf("  %-12s%s\n", c.name.c_str(), c.summary.c_str());
    else
      std::printf("  %s\n  %-12s%s\n", c.name.c_str(), "", c.summary.c_str());
  }
  std::printf(
      "\nWith several FILEs, --output-dir DIR is required: one result file per input, named\n"
      "after the input and the command (henon_x.rqa.csv); the fields go to standard error after\n"
      "the input's name. A file that fails is reported with its name and the run goes on.\n");
  // The list is read from the command tables at run time, so it follows whichever commands set
  // sharesWork.
  std::printf("%s\n", Wrap("Under mpirun the processes share the work: that of one FILE in " +
                           SharingCommands() +
                           ", or the files; the result is byte for byte that of one process, "
                           "and rank 0 alone prints.")
                          .c_str());
  std::printf(
      "\nMessages go to standard error as 'error: TEXT', 'warning: TEXT' or 'info: TEXT'.\n"
      "Exit status: 0 done, 1 the file or the analysis was refused (any file of several),\n"
      "2 bad usage.\n");
}

void PrintCommandHelp(const Command& c) {
  // A copy, so that the shared option is not added to the command itself. The import options are
  // not listed here; ImportHelp prints them.
  std::vector<OptionSpec> options = c.options;
  if (!c.ownsOutputDir) options.push_back(kOutputDirOption);
  std::printf(
      "Usage: tesmar-batch %s %s\n       tesmar-batch %s [OPTIONS] FILE... --output-dir "
      "DIR\n\n%s\n\nOptions:\n%s",
      c.name.c_str(), c.usage.c_str(), c.name.c_str(), c.summary.c_str(),
      FormatOptionHelp(options).c_str());
  std::printf("%s", ImportHelp().c_str());
  if (!c.details.empty()) std::printf("\n%s\n", c.details.c_str());
  // With no note the sentence ends without a colon.
  const std::string note = c.mpiNote.empty() ? "" : ": " + c.mpiNote;
  std::printf(
      "\n%s\n",
      Wrap(c.sharesWork ? "Under mpirun the processes share the work of one FILE" + note + "."
                        : "Under mpirun one FILE is the work of rank 0 alone" + note +
                              "; several FILEs are shared among the processes.")
          .c_str());
}

// Returns kBadUsage so that callers can return its value directly. With an empty command the hint
// reads "Try 'tesmar-batch --help'".
int Usage(const std::string& text, const std::string& command) {
  std::fprintf(stderr, "error: %s\nTry 'tesmar-batch%s --help'.\n", text.c_str(),
               command.empty() ? "" : (" " + command).c_str());
  return kBadUsage;
}

}  // namespace

int RunBatch(const std::vector<std::string>& given) {
  // A copy, because the command's name is erased from it.
  std::vector<std::string> args = given;
  if (args.empty()) return Usage("no COMMAND given", "");
  if (args[0] == "--help" || args[0] == "-h") {
    PrintGeneralHelp();
    return kDone;
  }
  // Hidden: the words of the shell completion, read from the command tables.
  if (args[0] == "--completion-words") {
    std::fputs(CompletionWords(args.size() > 1 ? args[1] : std::string()).c_str(), stdout);
    return kDone;
  }
  if (args[0] == "--version") {
    std::printf("tesmar-batch %s\n", TESMAR_VERSION);
    return kDone;
  }
  const Command* command = FindCommand(args[0]);
  if (!command) return Usage("unknown command '" + args[0] + "'", "");
  args.erase(args.begin());
  // --help anywhere after the command prints that command's help before any parsing, so other bad
  // options do not stop it.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      PrintCommandHelp(*command);
      return kDone;
    }
  }
  tesmar::StderrPlatform platform;
  try {
    const Arguments parsed(args, AllOptions(*command, args), true);
    RefuseResultOverInput(*command, parsed);
    // --output-dir sends the run to RunManyFiles, but only for commands that do not handle it
    // themselves. It is refused together with -o.
    if (const auto dir = parsed.text("--output-dir"); dir && !command->ownsOutputDir) {
      if (parsed.has("-o")) throw UsageError{"-o and --output-dir do not go together"};
      return RunManyFiles(*command, parsed, *dir);
    }
    // Several FILEs without --output-dir are refused, unless the command owns that option and
    // takes them itself.
    if (parsed.files().size() > 1 && !command->ownsOutputDir)
      throw UsageError{"several FILEs need --output-dir DIR"};
    // A command that does not share its work runs on rank 0 alone. Every other rank returns kDone
    // at once.
    if (!command->sharesWork) {
      mpi::SetShares(false);
      if (!mpi::Root()) return kDone;  // rank 0's status becomes the job's
    }
    return command->run(parsed, platform);
  } catch (const UsageError& e) {
    // The hint names the command, so it points to that command's help.
    return Usage(e.text, command->name);
  } catch (const tesmar::FloatRangeError& e) {
    // Engines outside an analysis frame (the plot) stop the same way the analyses do.
    platform.ShowMessage(e.message().kind, e.message().text, e.message().caption);
    // A FloatRangeError is shown as an ordinary message and ends with kRefused (1), the same as a
    // refused analysis.
    return kRefused;
  }
}

}  // namespace tesmar::cli
