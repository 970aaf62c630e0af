#pragma once
// A field of a command as a measure of a series: the command run in memory (cli/InMemory) with
// the option words given, on the data or on a surrogate, and its field read as a number. The
// surrogate test of the batch tool and of the window both measure this way, so any command
// with fields is a measure, the new ones included.

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "engine/analysis/Analysis.h"

namespace tesmar::cli {

// Commands whose fields are measures of the series alone (not pictures, not surrogates).
bool Measurable(const Command& command);
std::vector<const Command*> MeasurableCommands();

class FieldMeasure {
 public:
  // rate: the data's sampling rate, which its surrogates share (0 when unknown).
  FieldMeasure(const Command& command, std::string field, std::vector<std::string> words,
               double rate = 0);
  // The value, or the command's refusal; the command's warnings as notes. A field that is not a
  // finite number is an error. Safe to call from several threads at once.
  Outcome<double> operator()(std::span<const float> series) const;
  // The measured command's usage error (an unknown option, a field it does not print), once
  // a run has met one.
  std::optional<std::string> usageError() const;

 private:
  void SetUsage(std::string text) const;
  const Command& command_;
  std::string field_;
  std::vector<std::string> words_;
  double rate_;
  mutable std::mutex mutex_;
  mutable std::optional<std::string> usage_;
};

// The names of the fields command prints for series with the option words given; empty when
// the run is refused.
std::vector<std::string> FieldNames(const Command& command, std::span<const float> series,
                                    const std::vector<std::string>& words = {});

}  // namespace tesmar::cli
