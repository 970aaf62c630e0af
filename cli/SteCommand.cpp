// tesmar-batch ste (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command SteCommand() {
  Command c;
  c.name = "ste";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
