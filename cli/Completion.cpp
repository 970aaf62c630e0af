/*
 * Derives shell completion words from the command tables. CompletionOf classifies the value an
 * option takes from its value name and the start of its help. CompletionWords lists either every
 * command name plus --help and --version, or one line per option of a named command with a --help
 * entry appended. AllOptions is called with no words, so a command whose options depend on the
 * words given lists the options for an empty command line.
 */
#include "cli/Completion.h"

#include "cli/Command.h"

namespace tesmar::cli {

namespace {

// Splits at every '|' and keeps empty pieces: "a||b" gives "a", "" and "b". A word without a bar
// comes back alone.
std::vector<std::string> SplitChoices(const std::string& word) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t bar; (bar = word.find('|', start)) != std::string::npos; start = bar + 1)
    out.push_back(word.substr(start, bar - start));
  out.push_back(word.substr(start));
  return out;
}

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Flag:
      return "flag";
    case ValueKind::Choice:
      return "choice";
    case ValueKind::File:
      return "file";
    case ValueKind::Directory:
      return "dir";
    case ValueKind::Number:
      return "value";
  }
  // Reached only for a value outside the enum's named cases.
  return "value";
}

}  // namespace

CompletionEntry CompletionOf(const OptionSpec& spec) {
  CompletionEntry e{spec.name, ValueKind::Flag, {}};
  const std::string& value = spec.valueName;
  if (value.empty()) return e;
  // The help spells the choices first, up to a space, colon or comma: "global|local: ...".
  const std::string first = spec.help.substr(0, spec.help.find_first_of(" :,("));
  if (value.find('|') != std::string::npos || first.find('|') != std::string::npos) {
    e.kind = ValueKind::Choice;
    // A bar in the value name takes precedence over one in the help's first word.
    e.choices = SplitChoices(value.find('|') != std::string::npos ? value : first);
  } else if (value.find("DIR") != std::string::npos) {
    e.kind = ValueKind::Directory;
  } else if (spec.name == "-o" || value.find("FILE") != std::string::npos ||
             value.find('.') != std::string::npos) {
    e.kind = ValueKind::File;
  } else {
    e.kind = ValueKind::Number;
  }
  return e;
}

std::string CompletionWords(const std::string& command) {
  std::string out;
  if (command.empty()) {
    for (const auto& c : AllCommands()) out += c.name + '\n';
    return out + "--help\n--version\n";
  }
  const Command* c = FindCommand(command);
  if (!c) return out;
  // The appended --help has an empty value name, so CompletionOf lists it as a flag.
  std::vector<OptionSpec> options = AllOptions(*c, {});
  options.push_back({"--help", "", ""});
  for (const auto& spec : options) {
    const CompletionEntry e = CompletionOf(spec);
    out += e.option + ' ' + KindName(e.kind);
    for (const auto& word : e.choices) out += ' ' + word;
    out += '\n';
  }
  return out;
}

}  // namespace tesmar::cli
