// The whole command line of tesmar-batch, in process, on a small fixed series: the first byte
// picks the command, the rest are its words, one per line.
//
// The run must stay inside a private folder: a word that names a file (anything that is not an
// option or a number, and anything with a '/') becomes one of a few fixed names there, so the
// fuzzer can neither read nor write elsewhere. With 600 values every analysis stays small; a
// command that still takes long on them is a finding (libFuzzer's -timeout).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Batch.h"
#include "cli/Command.h"

namespace fs = std::filesystem;

namespace {

// The files of the folder that every run starts from.
const char* const kSeries = "s.dat";
const char* const kEmpty = "e.dat";
const char* const kNames[] = {kSeries,   kSeries,  kSeries,      kEmpty,
                              "out.csv", "outdir", "missing.dat"};

std::string SeriesText() {
  std::string text;
  double x = 0.3;
  for (int k = 0; k < 600; ++k) {
    x = 3.9 * x * (1 - x);
    text += std::to_string(x) + '\n';
  }
  return text;
}

// Writes the input files when they are missing or not what they were: a run may well have
// written its result over one of them (-o s.dat), and every run must start from the same files.
void Restore(const fs::path& folder) {
  static const std::pair<const char*, std::string> files[] = {{kSeries, SeriesText()},
                                                              {kEmpty, ""}};
  for (const auto& [name, text] : files) {
    std::error_code ec;
    const fs::path path = folder / name;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == text.size() &&
        fs::last_write_time(path, ec) == fs::file_time_type{})
      continue;
    fs::remove_all(path, ec);
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, fs::file_time_type{}, ec);  // the mark of an untouched input
  }
}

fs::path MakeFolder() {
  char name[] = "/tmp/tesmar-fuzz-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  static const fs::path folder = name;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(folder, ec);
  });
  Restore(folder);
  // Relative names stay inside the folder too; tools/fuzz.sh gives libFuzzer absolute paths.
  if (chdir(name) != 0) std::abort();
  return folder;
}

bool IsNumber(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!std::strchr("0123456789.eE+-", c)) return false;
  return true;
}

std::string Confined(const std::string& word) {
  const bool option = word.size() >= 2 && word[0] == '-' && !IsNumber(word);
  if (word.find('/') == std::string::npos && (option || IsNumber(word) || word.empty()))
    return word;
  if (option) {  // --name=VALUE: the value is confined alone
    const auto eq = word.find('=');
    if (eq != std::string::npos && word.find('/') > eq)
      return word.substr(0, eq + 1) + Confined(word.substr(eq + 1));
  }
  std::size_t h = 0;
  for (char c : word) h = h * 31 + static_cast<unsigned char>(c);
  return kNames[h % std::size(kNames)];
}

// Whatever a run wrote goes, so that every run starts from the same folder.
void Sweep(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto name = entry.path().filename();
    if (name != kSeries && name != kEmpty) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path folder = MakeFolder();
  if (size == 0) return 0;
  // One more choice than there are commands: none, for the general options and unknown names.
  const auto& commands = tesmar::cli::AllCommands();
  std::vector<std::string> args;
  if (const std::size_t pick = data[0] % (commands.size() + 1); pick < commands.size())
    args.push_back(commands[pick].name);
  const std::string words(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t end = std::min(words.find('\n', at), words.size());
    args.push_back(Confined(words.substr(at, end - at)));
    at = end + 1;
  }
  tesmar::cli::RunBatch(args);
  Sweep(folder);
  Restore(folder);
  return 0;
}
