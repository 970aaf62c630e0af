// tesmar-batch surrogate: surrogate series of a data file, as data files Tesmar reads back.

#include <cstdio>
#include <filesystem>

#include "cli/ImportArguments.h"
#include "cli/InMemory.h"
#include "cli/SurrogateOptions.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

namespace fs = std::filesystem;

// "DIR/BASE.surrogate-0001.dat": BASE is the input's name without its extension.
std::string NumberedName(const std::string& dir, const std::string& input, int k) {
  char number[16];
  // "%04d" pads to four digits and widens beyond them. For example, dir "out", input "data/x.txt"
  // and k = 3 give "out/x.surrogate-0003.dat", while k = 12345 gives "…surrogate-12345.dat".
  std::snprintf(number, sizeof number, "%04d", k);
  return (fs::path(dir) / (fs::path(input).stem().string() + ".surrogate-" + number + ".dat"))
      .string();
}

int MakeSurrogates(const Arguments& args, StderrPlatform& platform) {
  const complexity::SurrogateOptions options = ReadSurrogateOptions(args);
  const int count = ReadSurrogateCount(args, 1);
  const auto dir = args.text("--output-dir");
  // In a memory run, the output checks below are skipped, and every surrogate is appended to
  // memory->products->series.
  MemoryRun* memory = CurrentMemoryRun();
  if (!memory) {
    // Outside a memory run, a single output stream can hold one series only. So more than one
    // surrogate or more than one FILE needs --output-dir, and -o cannot go with it.
    if (dir && args.has("-o")) throw UsageError{"-o and --output-dir do not go together"};
    if (!dir && count > 1) throw UsageError{"--count above 1 needs --output-dir DIR"};
    if (!dir && args.files().size() > 1) throw UsageError{"several FILEs need --output-dir DIR"};
  }
  // A FILE that fails to load marks the run refused, but the remaining FILEs are still processed.
  // A failed surrogate or write stops everything at once.
  int status = kDone;
  for (const std::string& input : args.files()) {
    Signal signal;
    if (!LoadSeries(input, ImportOptionsOf(args), signal, platform)) {
      status = kRefused;
      continue;
    }
    // The span starts one element past values() and covers count() samples.
    const std::span<const float> data(signal.values() + 1,
                                      static_cast<std::size_t>(signal.count()));
    CliFeedback feedback(platform);
    // Progress restarts for each FILE, with a total of count surrogates.
    feedback.Start(count);
    for (int k = 1; k <= count; ++k) {
      // Surrogate k depends on k and the options, not on the loop. It polls the feedback for a
      // cancel, and an empty result ends the whole command with kRefused.
      const auto s =
          complexity::MakeSurrogate(data, options, k, [&] { return feedback.Canceled(); });
      if (!s) return kRefused;
      if (memory) {
        memory->products->series.push_back(s->values);
      } else if (dir) {
        if (const auto error = WriteTextFile(NumberedName(*dir, input, k),
                                             complexity::SurrogateFileText(s->values))) {
          platform.ShowMessage(MessageKind::Error, error->text, error->caption);
          return kRefused;
        }
      } else if (EmitResult(args.text("-o"), complexity::SurrogateFileText(s->values), platform) !=
                 kDone) {
        return kRefused;
      }
      feedback.SetProgress(k);
    }
  }
  return status;
}

}  // namespace

Command SurrogateCommand() {
  Command c;
  c.name = "surrogate";
  c.summary = "surrogate series: shuffled, phase-randomised, amplitude-adjusted (aaft, iaaft)";
  c.usage = "[OPTIONS] [-o OUT.dat] FILE";
  c.options = SurrogateOptionSpecs("1");
  c.options.push_back(
      {"-o", "OUT.dat", "the series, with one surrogate (standard output without it)"});
  c.options.push_back(
      {"--output-dir", "DIR", "where DIR/BASE.surrogate-0001.dat ... go; needed above one"});
  // The command handles --output-dir itself.
  c.ownsOutputDir = true;
  c.details =
      "Surrogate k is a function of the data, the method, the seed, the iterations and k alone:\n"
      "the same series whatever the count, the threads, the processes and the machine.\n"
      "shuffle, aaft and iaaft return a permutation of the samples; ft keeps the amplitude\n"
      "spectrum. A series is written one value a line with 9 significant digits, so that it\n"
      "reads back exactly; CR LF line ends.";
  c.mpiNote = "it makes the series of each FILE in turn";
  c.run = MakeSurrogates;
  return c;
}

}  // namespace tesmar::cli
