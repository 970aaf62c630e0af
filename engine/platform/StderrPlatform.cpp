/*
 * Turns platform messages into single lines on a stream, and progress into a percentage rewritten
 * in place on a terminal. SetMessageSubject sets the loading state that Counts uses to drop
 * repeated refusals of one file. lastPercent_ is shared by SetProgress and ShowMessage, so a
 * message first ends an open progress line.
 */
#include "engine/platform/StderrPlatform.h"

#include <unistd.h>

namespace tesmar {

// A prefix "tool" becomes "tool: "; an empty one stays empty.
StderrPlatform::StderrPlatform(std::FILE* out, std::string prefix)
    : out_(out),
      prefix_(prefix.empty() ? prefix : prefix + ": "),
      terminal_(out && isatty(fileno(out)) != 0) {}

void StderrPlatform::SetMessageSubject(const std::string& file) {
  loading_ = !file.empty();
  loadRefused_ = false;
}

std::string StderrPlatform::FormatLine(MessageKind kind, const std::string& text) {
  std::string line = kind == MessageKind::Error     ? "error: "
                     : kind == MessageKind::Warning ? "warning: "
                                                    : "info: ";
  // Line breaks become blanks so each message stays one log line.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

bool StderrPlatform::Counts(MessageKind kind) {
  if (kind != MessageKind::Error) return true;
  ++errors_;
  // A refused file is refused once: the boxes a reader adds after its first one ("Couldn't
  // open WAV file.") restate it, which a window's user dismisses but a log only repeats.
  if (loading_ && loadRefused_) return false;
  // The refusal is remembered only while a subject is set; without one, every error prints.
  loadRefused_ = loading_;
  return true;
}

void StderrPlatform::ShowMessage(MessageKind kind, const std::string& text, const std::string&) {
  if (!Counts(kind) || !out_) return;
  // lastPercent_ >= 0 means a progress line is open, and the newline lets the message start its
  // own line.
  if (terminal_ && lastPercent_ >= 0) {
    std::fputc('\n', out_);
    lastPercent_ = -1;
  }
  std::fprintf(out_, "%s%s\n", prefix_.c_str(), FormatLine(kind, text).c_str());
  std::fflush(out_);
}

void StderrPlatform::SetProgress(int position, int maximum) {
  if (!terminal_ || maximum <= 0) return;
  // 100LL keeps the product from overflowing int: position 3 of 7 gives 300 / 7 = 42.
  const int percent = static_cast<int>(100LL * position / maximum);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  std::fprintf(out_, "\r%3d%%", percent);
  // At 100 percent the line is ended and lastPercent_ reset, so the next run prints its first
  // percentage again.
  if (percent >= 100) {
    std::fputc('\n', out_);
    lastPercent_ = -1;
  }
  std::fflush(out_);
}

}  // namespace tesmar
