// tesmar-batch fnn (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command FnnCommand() {
  Command c;
  c.name = "fnn";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
