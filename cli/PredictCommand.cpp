// tesmar-batch predict (being written).

#include "cli/Command.h"

namespace tesmar::cli {

Command PredictCommand() {
  Command c;
  c.name = "predict";
  c.summary = "not available yet";
  c.usage = "FILE";
  c.run = [](const Arguments&, StderrPlatform& platform) {
    platform.ShowMessage(MessageKind::Error, "This command is not available yet.", "Tesmar");
    return kRefused;
  };
  return c;
}

}  // namespace tesmar::cli
