/*
 * Runs a command on a series held in memory. RunInMemory makes a MemoryRun the thread's current
 * run, which the command reaches through CurrentMemoryRun; it parses the words with '-' as FILE
 * and turns usage and float-range errors into a status instead of letting them escape.
 * MemoryPlatform keeps the messages and progress for the caller.
 */
#include "cli/InMemory.h"

#include "engine/analysis/FloatRange.h"

namespace tesmar::cli {

namespace {

thread_local MemoryRun* current = nullptr;

// Points the commands of this thread at run while it lives.
class MemoryRunScope {
 public:
  // Saves the previous run and restores it on destruction, so nested runs on one thread unwind
  // correctly.
  explicit MemoryRunScope(MemoryRun& run) : previous_(current) { current = &run; }
  ~MemoryRunScope() { current = previous_; }
  MemoryRunScope(const MemoryRunScope&) = delete;
  MemoryRunScope& operator=(const MemoryRunScope&) = delete;

 private:
  MemoryRun* previous_;
};

}  // namespace

void MemoryPlatform::ShowMessage(MessageKind kind, const std::string& text,
                                 const std::string& caption) {
  if (Counts(kind)) messages.push_back({kind, text, caption});
}

void MemoryPlatform::SetProgress(int position, int maximum) {
  // For example, position 3 of 8 stores 37. The long long product keeps 100 * position from
  // overflowing int, and a maximum of 0 or less leaves percent unchanged.
  if (maximum > 0) percent.store(static_cast<int>(100LL * position / maximum));
}

MemoryRun* CurrentMemoryRun() {
  return current;
}

RunProducts RunInMemory(const Command& command, const std::vector<std::string>& words,
                        const float* values, int count, MemoryPlatform& platform,
                        std::map<std::string, std::pair<const float*, int>> files, double rate) {
  RunProducts products;
  MemoryRun run{values, count, &products, std::move(files), rate};
  const MemoryRunScope scope(run);
  try {
    std::vector<std::string> args = words;
    args.push_back("-");  // the FILE the parser needs; the series stands in for it
    const Arguments parsed(args, command.OptionsFor(args));
    products.status = command.run(parsed, platform);
  } catch (const UsageError& e) {
    products.status = kBadUsage;
    products.usageError = e.text;
  } catch (const FloatRangeError& e) {
    platform.ShowMessage(e.message().kind, e.message().text, e.message().caption);
    products.status = kRefused;
  }
  // The messages move into the products and the platform is emptied, so a platform reused for
  // another run starts without them.
  products.messages = std::move(platform.messages);
  platform.messages.clear();
  return products;
}

}  // namespace tesmar::cli
