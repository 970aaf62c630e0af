#pragma once
// The one way a batch command runs an analysis module: parse the options (usage errors before
// the file is read), load FILE, start from the window's defaults, set the options given, bring
// them into the window's ranges with the module's own Clamp, validate, run with progress on a
// terminal, write the result file and print the fields. A command is a table: its options, each
// bound to a field of the settings, and its fields.

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Mpi.h"
#include "engine/analysis/Analysis.h"
#include "engine/analysis/Registry.h"

namespace tesmar::cli {

// Progress and messages of a running analysis, on standard error. A message that comes again
// and again (the same failed fit at every point) is held back and printed once with its count.
class CliFeedback : public Feedback {
 public:
  explicit CliFeedback(StderrPlatform& platform) : platform_(platform) {}
  ~CliFeedback() override { Flush(); }
  void Report(const Message& m) override {
    if (pending_ && *pending_ == m) {
      ++repeats_;
      return;
    }
    Flush();
    pending_ = m;
    repeats_ = 1;
  }
  // A run in memory (the Python module) may be cancelled from its caller's thread.
  bool Canceled() const override { return Feedback::Canceled() || platform_.CancelRequested(); }
  // Prints the message held back, if any.
  void Flush() {
    if (!pending_) return;
    std::string text = pending_->text;
    if (repeats_ > 1) text += " (" + std::to_string(repeats_) + " times)";
    platform_.ShowMessage(pending_->kind, text, pending_->caption);
    pending_.reset();
  }

 protected:
  void OnProgress(double done, double total) override;

 private:
  StderrPlatform& platform_;
  std::optional<Message> pending_;
  long long repeats_ = 0;
};

// An option of a command and how it sets the settings; apply runs only when it was given.
template <class Settings>
struct Option {
  OptionSpec spec;
  std::function<void(const Arguments&, Settings&)> apply;
  std::function<int(const Settings&)> used = nullptr;  // an integer option's value in the settings
};

template <class Settings, class Field>
Option<Settings> IntOption(std::string name, std::string value, std::string help,
                           Field Settings::*field) {
  return {{name, std::move(value), std::move(help)},
          [name, field](const Arguments& a, Settings& s) { s.*field = a.integer(name, 0); },
          [field](const Settings& s) { return static_cast<int>(s.*field); }};
}

double ParseReal(const Arguments& args, const std::string& name);

// A real number (a tolerance, a fraction); the module's Validate judges its value. A value
// that is not finite is refused as bad usage.
template <class Settings, class Field>
Option<Settings> RealOption(std::string name, std::string value, std::string help,
                            Field Settings::*field) {
  return {{name, std::move(value), std::move(help)},
          [name, field](const Arguments& a, Settings& s) {
            const double v = ParseReal(a, name);
            if (!std::isfinite(v)) throw UsageError{"option '" + name + "' needs a finite number"};
            s.*field = v;
          }};
}

// "a|b|c": the value text of a choice in the help.
inline std::string ChoiceWords(const std::vector<std::string>& words) {
  std::string value;
  for (const auto& w : words) value += (value.empty() ? "" : "|") + w;
  return value;
}

// One of words, stored as its position (an int or an enum with those codes).
template <class Settings, class Field>
Option<Settings> ChoiceOption(std::string name, std::string help, std::vector<std::string> words,
                              Field Settings::*field) {
  return {{name, ChoiceWords(words), std::move(help)},
          [name, words, field](const Arguments& a, Settings& s) {
            s.*field = static_cast<Field>(a.choice(name, words, 0));
          }};
}

// The same two kinds for a field of a member struct of the settings (an embedding's dimension).
template <class Settings, class Inner, class Field>
Option<Settings> IntOption(std::string name, std::string value, std::string help,
                           Inner Settings::*inner, Field Inner::*field) {
  return {{name, std::move(value), std::move(help)},
          [name, inner, field](const Arguments& a, Settings& s) {
            s.*inner.*field = a.integer(name, 0);
          },
          [inner, field](const Settings& s) { return static_cast<int>(s.*inner.*field); }};
}
template <class Settings, class Inner, class Field>
Option<Settings> ChoiceOption(std::string name, std::string help, std::vector<std::string> words,
                              Inner Settings::*inner, Field Inner::*field) {
  return {{name, ChoiceWords(words), std::move(help)},
          [name, words, inner, field](const Arguments& a, Settings& s) {
            s.*inner.*field = static_cast<Field>(a.choice(name, words, 0));
          }};
}

// The option under another value name in the help ("NAME" rather than a list of words).
template <class Settings>
Option<Settings> Named(Option<Settings> option, std::string valueName) {
  option.spec.valueName = std::move(valueName);
  return option;
}

// --name sets the flag, --no-name clears it: two entries of the table.
template <class Settings>
std::vector<Option<Settings>> FlagOptions(const std::string& name, const std::string& help,
                                          bool Settings::*field) {
  const std::string no = "--no-" + name.substr(2);
  return {{{name, "", help}, [field](const Arguments&, Settings& s) { s.*field = true; }},
          {{no, "", "the opposite of " + name},
           [field](const Arguments&, Settings& s) { s.*field = false; }}};
}

template <class Module>
struct AnalysisCommandSpec {
  using Settings = typename Module::Settings;
  using Result = typename Module::Result;
  explicit AnalysisCommandSpec(AnalysisId analysis) : id(analysis) {}
  AnalysisId id;
  std::string usage = "[OPTIONS] [-o OUT.csv] FILE";
  std::vector<Option<Settings>> options;  // "-o" is added
  std::string output = "OUT.csv";         // the value name of -o
  std::string details;
  // The "name: value" lines after the result file.
  std::function<void(FieldPrinter&, const Settings&, const Result&)> fields;
  // What the command settles beyond the window's ranges, after Clamp (the batch rqa's epochs).
  std::function<void(const Arguments&, const Signal&, Settings&)> settle;
  // Reads what the options name besides FILE (a second series) into the settings, on every
  // process of a shared run; false, after its message, when it could not.
  std::function<bool(const Arguments&, Settings&, StderrPlatform&)> load;
  // The run when the command shares it among the processes of an MPI job (Module::Run without).
  std::function<Outcome<Result>(const Signal&, const Settings&, Feedback&)> run;
  std::string mpiNote;  // see Command
  // The error of a run that finished without anything worth writing, if it can have one.
  std::function<std::optional<Message>(const Result&)> failure;
};

template <class Module>
int RunAnalysisCommand(const AnalysisCommandSpec<Module>& spec, const Arguments& args,
                       StderrPlatform& platform) {
  using Settings = typename Module::Settings;
  auto applyGiven = [&](Settings& s) {
    for (const auto& o : spec.options)
      if (args.has(o.spec.name)) o.apply(args, s);
  };
  Settings probe{};
  applyGiven(probe);  // every option is read before the file, so usage errors come first
  const auto out = args.text("-o");

  Signal signal;
  // In a shared run rank 0 alone reads the file and sends the series to the others.
  const bool loaded = mpi::Speaks() && LoadSeries(args, signal, platform);
  if (!mpi::ShareSeries(signal, loaded)) return kRefused;
  Settings s = Module::Defaults(signal);
  applyGiven(s);
  if (spec.load && !spec.load(args, s, platform)) return kRefused;
  s = Module::Clamp(s, signal);  // the values used are the ones the result file names
  if (spec.settle) spec.settle(args, signal, s);
  WarnAdjusted<Module>(spec.options, args, signal, s, platform);

  auto show = [&](const Message& m) { platform.ShowMessage(m.kind, m.text, m.caption); };
  if (const auto invalid = Module::Validate(signal, s)) {
    show(*invalid);
    return kRefused;
  }
  CliFeedback feedback(platform);
  const auto outcome = spec.run ? spec.run(signal, s, feedback) : Module::Run(signal, s, feedback);
  feedback.Flush();
  for (const Message& note : outcome.notes) show(note);
  if (outcome.error) show(*outcome.error);
  if (!outcome.result) return kRefused;
  if (spec.failure) {
    if (const auto failed = spec.failure(*outcome.result)) {
      show(*failed);
      return kRefused;
    }
  }
  if (!mpi::Speaks()) return kDone;  // rank 0 of a shared run writes the file

  if (EmitResult(out, Module::ResultFile(s, *outcome.result), platform) != kDone) return kRefused;
  std::fflush(stdout);
  if (spec.fields) {
    FieldPrinter printer(out.has_value());
    spec.fields(printer, s, *outcome.result);
  }
  return kDone;
}

template <class Module>
Command MakeAnalysisCommand(AnalysisCommandSpec<Module> spec) {
  const AnalysisInfo& info = Info(spec.id);
  Command c;
  c.name = info.command;
  c.summary = info.summary;
  c.usage = spec.usage;
  for (const auto& o : spec.options) c.options.push_back(o.spec);
  c.options.push_back({"-o", spec.output, "the result file to write (standard output without it)"});
  c.details = spec.details;
  c.sharesWork = static_cast<bool>(spec.run);
  c.mpiNote = spec.mpiNote;
  c.run = [spec = std::move(spec)](const Arguments& args, StderrPlatform& platform) {
    return RunAnalysisCommand<Module>(spec, args, platform);
  };
  return c;
}

}  // namespace tesmar::cli
