/*
 * Turns command words into a map of option values and a list of FILE words, checked against a
 * table of OptionSpec. The constructor does all the structural checks at once: unknown options,
 * missing or unwanted values, and the FILE count. The text, integer and choice getters read values
 * later and throw UsageError on a bad one. ForFile and With copy the whole object to make a
 * changed set. Words turns the given options back into command words, and FormatOptionHelp lays
 * out the help table.
 */
#include "cli/Options.h"

#include <charconv>

namespace tesmar::cli {

namespace {

// Linear search; the first spec with a matching name wins, and nullptr means the option is
// unknown.
const OptionSpec* Find(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const auto& s : specs)
    if (s.name == name) return &s;
  return nullptr;
}

// "-o", "--delay": an option's name, never the value of the one before it (a forgotten value
// would take the next option's name and that option's value would become a FILE). Negative
// numbers are values.
bool LooksLikeOption(const std::string& word) {
  // "-5" and "-.5" count as values and "-o" as an option; a lone "-" is never an option.
  if (word.size() < 2 || word[0] != '-') return false;
  const char c = word[1];
  return !(c >= '0' && c <= '9') && c != '.';
}

}  // namespace

Arguments::Arguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                     bool manyFiles) {
  std::vector<std::string> positionals;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string arg = args[k];
    if (arg.size() < 2 || arg[0] != '-') {
      positionals.push_back(arg);
      continue;
    }
    std::optional<std::string> inlineValue;
    // Only long options split at the first '=': "--delay=3" gives name "--delay" and value "3",
    // and "--delay=" gives an empty value. "-o=x" stays whole and fails as an unknown option.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const OptionSpec* spec = Find(specs, arg);
    if (!spec) throw UsageError{"unknown option '" + arg + "'"};
    if (spec->valueName.empty()) {
      if (inlineValue) throw UsageError{"option '" + arg + "' takes no value"};
      // A flag is stored with an empty value, so has() is the test for it. A repeated option keeps
      // its last value.
      values_[arg] = "";
      continue;
    }
    if (inlineValue) {
      values_[arg] = *inlineValue;
    } else if (k + 1 < args.size() && !LooksLikeOption(args[k + 1])) {
      values_[arg] = args[++k];
    } else {
      throw UsageError{"option '" + arg + "' needs a value " + spec->valueName};
    }
  }
  // FILE checks come after every option has been parsed, so option errors are reported first.
  if (positionals.empty()) throw UsageError{"no data FILE given"};
  if (positionals.size() > 1 && !manyFiles) throw UsageError{"more than one FILE given"};
  files_ = std::move(positionals);
}

Arguments Arguments::ForFile(const std::string& file, const std::string& out) const {
  Arguments one = *this;
  one.files_ = {file};
  // The per-file copy drops --output-dir and replaces any -o with the file's own result path.
  one.values_.erase("--output-dir");
  one.values_["-o"] = out;
  return one;
}

Arguments Arguments::With(const std::string& name, const std::string& value) const {
  Arguments changed = *this;
  changed.values_[name] = value;
  return changed;
}

// Words come out in the order of specs, not the command line's, and a flag gives only its name.
std::vector<std::string> Arguments::Words(const std::vector<OptionSpec>& specs) const {
  std::vector<std::string> words;
  for (const auto& s : specs) {
    const auto it = values_.find(s.name);
    if (it == values_.end()) continue;
    words.push_back(s.name);
    if (!s.valueName.empty()) words.push_back(it->second);
  }
  return words;
}

std::optional<std::string> Arguments::text(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int Arguments::integer(const std::string& name, int fallback) const {
  const auto v = text(name);
  if (!v) return fallback;
  int out = 0;
  const char* first = v->data();
  const char* last = first + v->size();
  // from_chars refuses a leading '+', so it is skipped: "+5" gives 5. A lone "+", trailing text
  // such as "5x", or a number outside int's range all throw.
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, out);
  if (ec != std::errc() || ptr != last)
    throw UsageError{"option '" + name + "' needs a whole number, not '" + *v + "'"};
  return out;
}

int Arguments::choice(const std::string& name, const std::vector<std::string>& words,
                      int fallback) const {
  const auto v = text(name);
  if (!v) return fallback;
  // Matching is exact and case-sensitive. The error lists the accepted words joined by '|'.
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] == *v) return static_cast<int>(k);
  std::string list;
  for (const auto& w : words) list += (list.empty() ? "" : "|") + w;
  throw UsageError{"option '" + name + "' takes " + list + ", not '" + *v + "'"};
}

std::string FormatOptionHelp(const std::vector<OptionSpec>& specs) {
  std::string out;
  for (const auto& s : specs) {
    std::string head = "  " + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
    // Help text starts at column 26. "  --max-frames N" (16 characters) is padded with 10 spaces,
    // and a longer head puts its help on the next line, indented 26.
    if (head.size() < 26)
      head.resize(26, ' ');
    else
      head += "\n" + std::string(26, ' ');
    out += head + s.help + "\n";
  }
  return out;
}

}  // namespace tesmar::cli
