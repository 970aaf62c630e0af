#include "engine/platform/StderrPlatform.h"

#include <unistd.h>

namespace tesmar {

StderrPlatform::StderrPlatform(std::FILE* out)
    : out_(out), terminal_(out && isatty(fileno(out)) != 0) {}

std::string StderrPlatform::FormatLine(MessageKind kind, const std::string& text) {
  std::string line = kind == MessageKind::Error     ? "error: "
                     : kind == MessageKind::Warning ? "warning: "
                                                    : "info: ";
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

void StderrPlatform::ShowMessage(MessageKind kind, const std::string& text, const std::string&) {
  if (kind == MessageKind::Error) ++errors_;
  if (!out_) return;
  if (terminal_ && lastPercent_ >= 0) {
    std::fputc('\n', out_);
    lastPercent_ = -1;
  }
  std::fprintf(out_, "%s\n", FormatLine(kind, text).c_str());
  std::fflush(out_);
}

void StderrPlatform::SetProgress(int position, int maximum) {
  if (!terminal_ || maximum <= 0) return;
  const int percent = static_cast<int>(100LL * position / maximum);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  std::fprintf(out_, "\r%3d%%", percent);
  if (percent >= 100) {
    std::fputc('\n', out_);
    lastPercent_ = -1;
  }
  std::fflush(out_);
}

}  // namespace tesmar
