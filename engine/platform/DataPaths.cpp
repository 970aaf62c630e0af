#include "engine/platform/DataPaths.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tesmar {

namespace {

namespace fs = std::filesystem;

// bin/ is one level under the prefix, lib/python3/dist-packages/tesmar/ four: five covers both,
// and build/<target folder>/ as well.
constexpr int kLevelsUp = 5;

void AddAncestors(fs::path dir, std::vector<fs::path>& roots) {
  for (int i = 0; i < kLevelsUp && !dir.empty(); ++i) {
    roots.push_back(dir / "share" / "tesmar");
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
}

}  // namespace

std::string FindShippedDirectory(const std::string& sub) {
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("TESMAR_DATA_DIR")) roots.emplace_back(env);
  std::error_code ec;
  // A shared object holding this code (the Python module) looks beside itself first, so that the
  // module of a build tree never takes the data of an installed copy beside its interpreter.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FindShippedDirectory), &info) != 0 && info.dli_fname) {
    const fs::path self = info.dli_fname;
    if (self.is_absolute() && self.extension() == ".so") AddAncestors(self.parent_path(), roots);
  }
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) AddAncestors(exe.parent_path(), roots);
  for (const auto& root : roots) {
    const fs::path candidate = root / sub;
    if (fs::is_directory(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace tesmar
