#pragma once
// A message box as a value: what an analysis says to its user (kind, text, caption). The engine
// returns these instead of showing them; the window shows them as boxes, the batch command
// prints them as "error: TEXT" lines. The texts that more than one analysis says live here once.

#include <string>

#include "engine/platform/Platform.h"

namespace tesmar {

struct Message {
  MessageKind kind = MessageKind::Error;
  std::string text;
  std::string caption;
  bool operator==(const Message&) const = default;
};

namespace messages {

// The windows differ in how they spell the caption of a refused option; each keeps its own.
inline constexpr const char* kInvalidOptions = "Invalid options";
inline constexpr const char* kInvalidOptionsTitle = "Invalid Options";

inline Message InvalidOptions(std::string text) {
  return {MessageKind::Error, std::move(text), kInvalidOptions};
}
inline Message InvalidOptionsTitle(std::string text) {
  return {MessageKind::Error, std::move(text), kInvalidOptionsTitle};
}

// The general out-of-memory box of the analysis windows.
inline Message NoMemory() {
  return {MessageKind::Error,
          "There is not enough memory available for the use by Tesmar.\nClose all running "
          "applications and restart Tesmar.",
          "Error: Not enough memory"};
}

}  // namespace messages
}  // namespace tesmar
