// The binary workbook reader (.xls through FreeXL, in its child process) on any bytes. An input
// that starts like a zipped workbook would go to the other readers; it is left to their targets.
//
// FreeXL is not ours and is known to crash on damaged files: that is why it runs in a child.
// Here the child must die as it would in the program, by its signal, and not be reported by the
// sanitizers and libFuzzer it inherits; the parent's side, which must survive it, is checked.

#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "SpreadsheetPasses.h"

namespace {

void InChild() {
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(s, SIG_DFL);
  static const int quiet = open("/dev/null", O_WRONLY);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<long>(quiet)));
  __sanitizer_set_death_callback([] { _exit(1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int registered = pthread_atfork(nullptr, nullptr, InChild);
  (void)registered;
  if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0) return 0;
  tesmar::fuzz::ReadSpreadsheet(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
