/*
 * Runs a command on a series through RunInMemory and reads one of its printed fields as a double,
 * with error messages becoming the outcome's error and all other messages its notes. Any usage
 * problem a run meets, whether a bad option or a field the command does not print, is stored under
 * the mutex so usageError can return it after calls from several threads. MeasurableCommands
 * filters AllCommands by command name, and FieldNames does one run to list the fields a command
 * prints.
 */
#include "cli/FieldMeasure.h"

#include <charconv>
#include <cmath>

#include "cli/InMemory.h"

namespace tesmar::cli {

namespace {

std::optional<double> Number(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // Only text that from_chars reads to its very end as a finite number counts: "1.5" gives 1.5,
  // while "1.5x", "inf" and "nan" give nullopt.
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Names(const RunProducts& p) {
  std::string names;
  // Joins the names in print order with ", ", for example "a, b"; a run with no fields gives
  // "none".
  for (const auto& [name, value] : p.fields) names += (names.empty() ? "" : ", ") + name;
  return names.empty() ? "none" : names;
}

}  // namespace

bool Measurable(const Command& c) {
  return c.name != "plot" && c.name != "movie" && c.name != "surrogate" && c.name != "significance";
}

std::vector<const Command*> MeasurableCommands() {
  std::vector<const Command*> out;
  for (const Command& c : AllCommands())
    if (Measurable(c)) out.push_back(&c);
  return out;
}

FieldMeasure::FieldMeasure(const Command& command, std::string field,
                           std::vector<std::string> words, double rate)
    : command_(command), field_(std::move(field)), words_(std::move(words)), rate_(rate) {}

void FieldMeasure::SetUsage(std::string text) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  usage_ = std::move(text);
}

std::optional<std::string> FieldMeasure::usageError() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return usage_;
}

Outcome<double> FieldMeasure::operator()(std::span<const float> series) const {
  MemoryPlatform quiet;
  const RunProducts p = RunInMemory(command_, words_, series.data(),
                                    static_cast<int>(series.size()), quiet, {}, rate_);
  Outcome<double> r;
  // Each error replaces the one stored before it, so the last error shown wins; every other kind
  // is appended to the notes in order.
  for (const Message& m : p.messages)
    (m.kind == MessageKind::Error ? r.error : r.notes.emplace_back()) = m;
  if (p.status == kBadUsage) {
    SetUsage(p.usageError);
    // Said in a window beside other options, the text names whose option it is.
    return Outcome<double>::Failed(
        {MessageKind::Error, command_.name + ": " + p.usageError, "Tesmar"});
  }
  if (p.status != kDone) {
    if (!r.error) r.error = Message{MessageKind::Error, command_.name + " was refused.", "Tesmar"};
    return r;
  }
  // Only the first field with the wanted name is read. A value that is not a number, such as
  // 'undefined', is an error for this series only and is not kept as a usage error.
  for (const auto& [name, value] : p.fields) {
    if (name != field_) continue;
    if (const auto v = Number(value)) {
      r.result = *v;
      return r;
    }
    r.error = Message{MessageKind::Error,
                      "The measure " + command_.name + ":" + field_ +
                          " is undefined for this series ('" + value + "').",
                      "Tesmar"};
    return r;
  }
  const std::string missing =
      "'" + command_.name + "' has no field '" + field_ + "'; its fields are: " + Names(p);
  // A field the command never prints is a fault of the measure itself, so it is kept for
  // usageError as well as returned.
  SetUsage(missing);
  return Outcome<double>::Failed({MessageKind::Error, missing, "Tesmar"});
}

std::vector<std::string> FieldNames(const Command& command, std::span<const float> series,
                                    const std::vector<std::string>& words) {
  MemoryPlatform quiet;
  const RunProducts p =
      RunInMemory(command, words, series.data(), static_cast<int>(series.size()), quiet);
  std::vector<std::string> names;
  // A refused or badly used run yields no names at all.
  if (p.status == kDone)
    for (const auto& [name, value] : p.fields) names.push_back(name);
  return names;
}

}  // namespace tesmar::cli
