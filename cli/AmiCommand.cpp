// tesmar-batch ami (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command AmiCommand() {
  Command c;
  c.name = "ami";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
