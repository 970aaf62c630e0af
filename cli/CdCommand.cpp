// tesmar-batch cd (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command CdCommand() {
  Command c;
  c.name = "cd";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
