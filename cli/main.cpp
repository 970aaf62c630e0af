// tesmar-batch: every analysis of Tesmar from the command line, on the same engine.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/Command.h"
#include "cli/Mpi.h"
#include "engine/platform/FileWrite.h"
#include "engine/platform/ThreadPolicy.h"

using namespace tesmar::cli;

int main(int argc, char** argv) {
  tesmar::ApplyThreadWaitPolicy(argv);
  tesmar::RemoveTemporaryOnSignal();
  mpi::Job job(argc, argv);
  if (!mpi::Root()) {
    // Rank 0 alone speaks; the others' reports reach it through MPI.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
  }
  int status = RunBatch(std::vector<std::string>(argv + 1, argv + argc));
  // Results and fields on standard output are the product: a full disk or a closed pipe there
  // is a failed run, not a finished one. Every earlier write leaves its error in the stream.
  errno = 0;
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kDone) {
    std::fprintf(stderr, "error: Couldn't write to standard output%s%s.\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    status = kRefused;
  }
  return mpi::Finish(status);
}
