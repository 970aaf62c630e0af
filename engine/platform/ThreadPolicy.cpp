#include "engine/platform/ThreadPolicy.h"

#include <unistd.h>

#include <cstdlib>

namespace tesmar {

void ApplyThreadWaitPolicy(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || argv == nullptr || argv[0] == nullptr) return;
  if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  // The running file itself, not argv[0]: that may be a bare name found on PATH, or relative to a
  // directory the program was not started from.
  ::execv("/proc/self/exe", argv);
  // Started again, the variable is set, so this is reached only when execv failed.
}

}  // namespace tesmar
