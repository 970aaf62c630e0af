#pragma once
// The words the shell completion of tesmar-batch offers, read from the command tables so that a
// new command or option is completed without touching the completion script.

#include <string>
#include <vector>

#include "cli/Options.h"

namespace tesmar::cli {

// How the word after an option is completed.
enum class ValueKind { Flag, Choice, File, Directory, Number };

struct CompletionEntry {
  std::string option;
  ValueKind kind = ValueKind::Flag;
  std::vector<std::string> choices;  // for Choice
};

// What follows the option on the command line, from its value name and help: the choices
// "a|b|c" (as the value name or the help's first word), DIR, a file (-o, FILE), else a number.
CompletionEntry CompletionOf(const OptionSpec& spec);

// No command: the command names and the general options, one per line. A command: one line per
// option, "NAME KIND [CHOICE...]" with KIND flag, choice, file, dir or value. Empty for an
// unknown command.
std::string CompletionWords(const std::string& command);

}  // namespace tesmar::cli
