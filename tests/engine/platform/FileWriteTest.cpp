#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "TempDir.h"
#include "engine/platform/FileWrite.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;

bool HasTemporary(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".tmp") return true;
  return false;
}

// Stopped by SIGTERM or SIGINT while a result is on its way to disk, the program ends with
// 128 + the signal and leaves no hidden temporary behind (nobody would ever remove it).
TEST(FileWriteDeathTest, ASignalDuringAWriteRemovesTheTemporary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGTERM, SIGINT}) {
    testing::TempDir dir;
    const std::string target = (dir.path() / "out.csv").string();
    EXPECT_EXIT(
        {
          RemoveTemporaryOnSignal();
          // The signal comes once a temporary is there; the writes go on until it does.
          std::thread([&] {
            while (!HasTemporary(dir.path())) {
            }
            ::kill(::getpid(), signal);
          }).detach();
          const std::string bytes(4 << 20, 'x');
          for (;;) (void)WriteFileAtomically(target, bytes);
        },
        ::testing::ExitedWithCode(128 + signal), "");
    EXPECT_FALSE(HasTemporary(dir.path())) << signal;
  }
}

}  // namespace
}  // namespace tesmar
