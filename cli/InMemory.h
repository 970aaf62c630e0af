#pragma once
// A command of tesmar-batch run on a series already in memory, its products kept instead of
// printed: the way the Python module reaches the very runner the shell uses, so a result is the
// same to the byte and a message the same to the letter.

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Command.h"
#include "engine/analysis/Message.h"
#include "engine/plot/Raster.h"

namespace tesmar::cli {

// What a command hands back instead of writing it.
struct RunProducts {
  int status = kDone;
  std::string usageError;                 // the text of a usage error (status kBadUsage)
  std::optional<std::string> resultFile;  // the bytes -o would receive
  std::vector<std::pair<std::string, std::string>> fields;  // the "name: value" lines, in order
  std::optional<Raster> raster;                             // the picture of `plot`
  std::vector<std::vector<float>> series;                   // the series of `surrogate`
  std::vector<Message> messages;                            // in the order they were shown
};

// Keeps the messages instead of printing them; progress in percent and a cancel request that
// other threads may read and set while the command runs.
class MemoryPlatform : public StderrPlatform {
 public:
  MemoryPlatform() : StderrPlatform(nullptr) {}
  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override;
  void SetProgress(int position, int maximum) override;
  bool CancelRequested() override { return cancel.load(std::memory_order_relaxed); }

  std::vector<Message> messages;
  std::atomic<int> percent{-1};
  std::atomic<bool> cancel{false};
};

// The run that the command on this thread belongs to; null in a plain tesmar-batch run.
struct MemoryRun {
  // Read instead of FILE, into the command's own series as the reader would fill it.
  const float* values = nullptr;
  int count = 0;
  RunProducts* products = nullptr;
  // Arrays given for options that name a series file (--cross), by option name.
  std::map<std::string, std::pair<const float*, int>> files;
  double rate = 0;  // the values' samples per second, 0 when unknown
};
MemoryRun* CurrentMemoryRun();

// Runs command with the option words given (no FILE, no -o) on the count values.
// files: arrays that stand for the series files options name; rate: the values' sampling rate,
// as a file that states it would give it.
RunProducts RunInMemory(const Command& command, const std::vector<std::string>& words,
                        const float* values, int count, MemoryPlatform& platform,
                        std::map<std::string, std::pair<const float*, int>> files = {},
                        double rate = 0);

}  // namespace tesmar::cli
