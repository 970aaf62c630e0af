#pragma once
// Runs tesmar-batch as a user does, from a shell, and captures what it prints.

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "TempDir.h"
#include "engine/input/OpenSignal.h"
#include "engine/platform/Platform.h"

namespace tesmar::testing {

struct BatchOutcome {
  int status = -1;
  std::string out, err;
};

// args are passed to the shell as they stand: quote paths with Quote(). prefix goes before the
// program on the shell's line: an mpirun line, or commands run first in the same shell (limits,
// traps) ending with "; ".
inline BatchOutcome RunBatch(const std::string& args, const std::string& prefix = "") {
  TempDir dir;
  const std::string err = (dir.path() / "err").string();
  const std::string command =
      prefix + " '" + TESMAR_BATCH + "' " + args + " 2>'" + err + "' </dev/null";
  BatchOutcome r;
  std::FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream e(err);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

// A data file read as the batch command reads it, for computing the expected result.
inline Signal LoadSeries(const std::string& path) {
  SilentPlatform quiet;
  Signal signal;
  OpenSignalFile(path, signal, quiet, {});
  return signal;
}

inline std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The "name: value" lines of an output.
inline std::map<std::string, std::string> Fields(const std::string& text) {
  std::map<std::string, std::string> f;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (const auto colon = line.find(": "); colon != std::string::npos)
      f[line.substr(0, colon)] = line.substr(colon + 2);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return f;
}

// A word "nan", "inf" or "infinity" in any case, as printf and the number formats write them.
inline bool HasNonFinite(const std::string& text) {
  std::string word;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    const unsigned char c = k < text.size() ? static_cast<unsigned char>(text[k]) : ' ';
    if (std::isalpha(c)) {
      word += static_cast<char>(std::tolower(c));
      continue;
    }
    if (word == "nan" || word == "inf" || word == "infinity") return true;
    word.clear();
  }
  return false;
}

}  // namespace tesmar::testing
