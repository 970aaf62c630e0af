// tesmar-batch significance: a surrogate test of a field of any other command, that command run
// in memory on the data and on each surrogate through the very runner of the shell.

#include <cstdio>
#include <memory>

#include "cli/FieldMeasure.h"
#include "cli/SharedRun.h"
#include "cli/SurrogateOptions.h"
#include "engine/complexity/SurrogateTest.h"

namespace tesmar::cli {

namespace {

using complexity::SurrogateTestAnalysis;

constexpr int kDefaultCount = 99;

// The test's own options: --measure, then the surrogate options with a count default of "99", then
// -o. MeasuredOptions also reads this list, so any name added here hides the measured command's
// option of the same name.
std::vector<OptionSpec> OwnOptions() {
  std::vector<OptionSpec> own = {{"--measure", "COMMAND:FIELD",
                                  "the field to test, of a command with fields (for example "
                                  "ami:first_minimum, fnn:percent_false, stats:kurtosis)"}};
  for (auto& o : SurrogateOptionSpecs(std::to_string(kDefaultCount))) own.push_back(o);
  own.push_back({"-o", "OUT.csv", "the surrogates' values (standard output without it)"});
  return own;
}

// A command found by name and a field name that is not yet checked. FieldMeasure first meets the
// field when the measured command runs.
struct Measure {
  const Command* command = nullptr;
  std::string field;
};

// COMMAND:FIELD; the field is checked when the command has run.
Measure ReadMeasure(const std::string& text) {
  // Splits at the first colon. "ami:first_minimum" gives command "ami" and field "first_minimum",
  // while "a:b:c" gives field "b:c". A text with no colon leaves the command null, and the check
  // below throws.
  const auto colon = text.find(':');
  Measure m;
  if (colon != std::string::npos) {
    m.command = FindCommand(text.substr(0, colon));
    m.field = text.substr(colon + 1);
  }
  if (!m.command || !Measurable(*m.command) || m.field.empty())
    throw UsageError{
        "option '--measure' needs COMMAND:FIELD of a command with fields (ami, "
        "fnn, stats, ...), not '" +
        text + "'"};
  return m;
}

// The value of --measure among the words, if it is there.
std::optional<std::string> MeasureWord(const std::vector<std::string>& words) {
  // Scans the raw words before any parsing, so optionsFor can use it. The first match wins. A
  // trailing "--measure" with no value after it is passed over, and 10 is the length of
  // "--measure=".
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (words[k] == "--measure" && k + 1 < words.size()) return words[k + 1];
    if (words[k].rfind("--measure=", 0) == 0) return words[k].substr(10);
  }
  return std::nullopt;
}

// The options of the measured command, without its -o, and without those the test's own
// options take.
std::vector<OptionSpec> MeasuredOptions(const Command& measured) {
  const auto own = OwnOptions();
  std::vector<OptionSpec> out;
  for (const auto& o : measured.options) {
    bool taken = false;
    // A linear check by name. Because own holds -o, the measured command's -o is always dropped
    // here.
    for (const auto& mine : own) taken = taken || mine.name == o.name;
    if (!taken) out.push_back(o);
  }
  return out;
}

int RunSignificance(const Arguments& args, StderrPlatform& platform) {
  const auto measureText = args.text("--measure");
  if (!measureText) throw UsageError{"option '--measure COMMAND:FIELD' is needed"};
  const Measure measure = ReadMeasure(*measureText);
  SurrogateTestAnalysis::Settings s;
  s.surrogates = ReadSurrogateOptions(args);
  s.count = ReadSurrogateCount(args, kDefaultCount);
  // The measured command's options, read from the same arguments, are handed as words to
  // FieldMeasure. That command then parses them with its own defaults.
  const std::vector<std::string> words = args.Words(MeasuredOptions(*measure.command));
  const auto out = args.text("-o");

  Signal signal;
  // LoadSeries runs only where mpi::Speaks() is true. ShareSeries takes that flag, and a false
  // return ends the run with kRefused in this process.
  const bool loaded = mpi::Speaks() && LoadSeries(args, signal, platform);
  if (!mpi::ShareSeries(signal, loaded)) return kRefused;
  // Clamping waits until the series is loaded, because Clamp takes the signal.
  s = SurrogateTestAnalysis::Clamp(s, signal);

  // The measured command runs whole in each process, on its own share of the series.
  const bool shares = mpi::Shares();
  if (shares && !mpi::AllReady()) return kRefused;
  // Sharing is turned off while FieldMeasure runs the measured command, and switched back after
  // the test, before the surrogates are gathered. Without this, each inner run would see sharing
  // still switched on.
  mpi::SetShares(false);
  const auto measured =
      std::make_shared<FieldMeasure>(*measure.command, measure.field, words, signal.rate());
  // The lambda holds the shared_ptr, so the FieldMeasure lives as long as any copy of the
  // settings. It measures the data and then each surrogate.
  s.measure = [measured](std::span<const float> series) { return (*measured)(series); };
  s.share = shares ? MyShare() : WorkShare{};

  CliFeedback feedback(platform);
  auto show = [&](const Message& m) { platform.ShowMessage(m.kind, m.text, m.caption); };
  std::optional<Outcome<SurrogateTestAnalysis::Result>> outcome;
  // Stores the Outcome in outcome and returns false only when the run was cancelled.
  const auto work = [&] {
    outcome = SurrogateTestAnalysis::Run(signal, s, feedback);
    return !outcome->canceled();
  };
  if (!shares) {
    work();
  } else {
    // Every process measures the data alike, so a refusal there is every process's.
    std::optional<Outcome<SurrogateTestAnalysis::Result>> stop =
        ShareStopped<SurrogateTestAnalysis::Result>(work, messages::InvalidOptionsTitle);
    // No process stopped, but this process has no result. The measure of the data failed, and it
    // fails alike everywhere, so that outcome is taken as the stop.
    if (!stop && !outcome->result) {
      stop = std::move(outcome);  // the data's measure failed, the same in every process
    }
    if (stop) outcome = std::move(stop);
  }
  mpi::SetShares(shares);
  // A usage error recorded by FieldMeasure, such as a bad field, is raised as a UsageError only
  // when the run also ended with an error.
  if (const auto usage = measured->usageError(); usage && outcome->error) throw UsageError{*usage};
  feedback.Flush();
  for (const Message& note : outcome->notes) show(note);
  if (outcome->error) show(*outcome->error);
  if (!outcome->result) return kRefused;

  auto& result = *outcome->result;
  if (shares) {
    // Each value with a flag for a failed surrogate, in order of k on rank 0.
    std::vector<double> packed;
    // Each surrogate becomes a (flag, value) pair. For example, {2.5, failed} packs to {1, 2.5, 0,
    // 0}, so a failed surrogate survives the gather as a flag of 0.
    for (const auto& v : result.surrogates)
      packed.insert(packed.end(), {v ? 1.0 : 0.0, v.value_or(0)});
    // Gathers s.count items of width 2. Only rank 0 goes on to summarise; every other rank returns
    // kDone here.
    const std::vector<double> all = mpi::GatherItems(packed, s.count, 2);
    if (!mpi::Root()) return kDone;
    result.surrogates.clear();
    // Steps two at a time, and a trailing odd element is ignored.
    for (std::size_t at = 0; at + 1 < all.size(); at += 2)
      result.surrogates.push_back(all[at] != 0 ? std::optional<double>(all[at + 1]) : std::nullopt);
    SharedDone(feedback);
  }
  // Summarize gives nothing when no surrogate has a defined value.
  const auto summary = complexity::Summarize(result.value, result.surrogates);
  if (!summary) {
    show({MessageKind::Error,
          "The measure " + *measureText + " is undefined for every surrogate; nothing to compare.",
          "Tesmar"});
    return kRefused;
  }
  // The result file goes out first. stdout is then flushed so that, without -o, the surrogate
  // lines come before the field lines.
  if (EmitResult(out, SurrogateTestAnalysis::ResultFile(s, result), platform) != kDone)
    return kRefused;
  std::fflush(stdout);
  FieldPrinter p(out.has_value());
  const auto real = [&](const char* name, double v) {
    char text[40];
    // "%.9g" prints 9 significant digits, well within 40 characters.
    std::snprintf(text, sizeof text, "%.9g", v);
    p.Print(name, text);
  };
  real("value", summary->value);
  real("surrogate_mean", summary->mean);
  real("surrogate_sd", summary->sd);
  real("surrogate_min", summary->min);
  real("surrogate_max", summary->max);
  p.Print("rank", summary->rank);
  // With the default K = 99 and rank 1, the details' formula gives 2 · min(1, 100) / 100 = 0.02,
  // the smallest p_value that K allows.
  real("p_value", summary->pValue);
  p.Print("failed", summary->failed);
  return kDone;
}

}  // namespace

Command SignificanceCommand() {
  const AnalysisInfo& info = Info(AnalysisId::SurrogateTest);
  Command c;
  c.name = info.command;
  c.summary = info.summary;
  c.usage = "--measure COMMAND:FIELD [OPTIONS] [COMMAND'S OPTIONS] [-o OUT.csv] FILE";
  c.options = OwnOptions();
  // Lets help and parsing list the measured command's options once --measure names a measurable
  // command among the words. Without a colon, or with an unknown or unmeasurable command, only the
  // test's own options are listed.
  c.optionsFor = [](const std::vector<std::string>& words) {
    std::vector<OptionSpec> options = OwnOptions();
    const auto text = MeasureWord(words);
    const auto colon = text ? text->find(':') : std::string::npos;
    if (colon == std::string::npos) return options;
    if (const Command* measured = FindCommand(text->substr(0, colon));
        measured && Measurable(*measured))
      for (auto& o : MeasuredOptions(*measured)) options.push_back(o);
    return options;
  };
  c.details =
      "After the test's own options come the measured command's (see its --help), with the\n"
      "same defaults. Surrogate k is the surrogate command's series k of that seed.\n"
      "Fields: value (the measure on the data), surrogate_mean, surrogate_sd (n - 1),\n"
      "surrogate_min, surrogate_max, rank (1 + the surrogates below the data's value),\n"
      "p_value (two-sided: 2 min(rank, K + 2 - rank) / (K + 1), at most 1, K the surrogates\n"
      "measured) and failed (surrogates whose measure was undefined, left out).\n"
      "Result file: 'k,value' and one line per surrogate measured; CR LF line ends.";
  c.sharesWork = true;
  c.mpiNote = "its surrogates; the result is the same for any number of processes";
  c.run = RunSignificance;
  return c;
}

}  // namespace tesmar::cli
