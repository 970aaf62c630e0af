#pragma once
// A small parser for "COMMAND [OPTIONS] FILE": long options with one value, flags, "-o PATH".

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tesmar::cli {

struct OptionSpec {
  std::string name;       // "--dimension" or "-o"
  std::string valueName;  // "M"; empty for a flag
  std::string help;       // one line, with the default
};

struct UsageError {
  std::string text;
};

class Arguments {
 public:
  // Throws UsageError for an unknown option, a missing value or a missing FILE, and for more
  // than one FILE unless manyFiles.
  Arguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
            bool manyFiles = false);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> text(const std::string& name) const;
  // An integer option; throws UsageError when it is not an integer.
  int integer(const std::string& name, int fallback) const;
  // One of the given words, returned as its position; throws UsageError otherwise.
  int choice(const std::string& name, const std::vector<std::string>& words, int fallback) const;
  const std::string& file() const { return files_.front(); }
  const std::vector<std::string>& files() const { return files_; }
  // The same options for one of the files, with "-o out" and without "--output-dir".
  Arguments ForFile(const std::string& file, const std::string& out) const;
  // The words that give the options of specs that were given: "--name value", or "--name".
  std::vector<std::string> Words(const std::vector<OptionSpec>& specs) const;
  // The same options with name set to value.
  Arguments With(const std::string& name, const std::string& value) const;

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> files_;
};

std::string FormatOptionHelp(const std::vector<OptionSpec>& specs);

}  // namespace tesmar::cli
