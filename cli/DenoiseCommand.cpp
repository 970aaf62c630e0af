// tesmar-batch denoise (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command DenoiseCommand() {
  Command c;
  c.name = "denoise";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
