#include "TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace tesmar::testing {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern lives in a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "tesmar-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const auto full = path_ / name;
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full.string();
}

// Without TESMAR_SOURCE_DIR the path is taken relative to the working directory.
std::string SourceFile(const std::string& relative) {
#ifdef TESMAR_SOURCE_DIR
  return std::string(TESMAR_SOURCE_DIR) + "/" + relative;
#else
  return relative;
#endif
}

}  // namespace tesmar::testing
