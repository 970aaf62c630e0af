#include "engine/platform/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tesmar {

std::string FindShippedDirectory(const std::string& sub, const std::string& builtInDataDir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("TESMAR_DATA_DIR")) roots.emplace_back(env);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    roots.push_back(dir / "data");
    roots.push_back(dir.parent_path() / "data");
    roots.push_back(dir.parent_path() / "share" / "tesmar");
  }
  if (!builtInDataDir.empty()) roots.emplace_back(builtInDataDir);
  for (const auto& root : roots) {
    const fs::path candidate = root / sub;
    if (fs::is_directory(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace tesmar
