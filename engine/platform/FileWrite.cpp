#include "engine/platform/FileWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace tesmar {

namespace {

namespace fs = std::filesystem;

FileWriteFailure Failure(FileWriteFailure::Stage stage, int error) {
  return {stage, std::strerror(error)};
}

// A name no other writer in this or another process picks at the same moment.
std::string TemporaryName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return (target.parent_path() /
          ("." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(tick % 1000000) + ".tmp"))
      .string();
}

// The temporary being written, for a signal handler: a plain buffer, since it may read it at any
// moment. One write at a time is covered; the batch tool never writes two at once.
char pendingPath[PATH_MAX];
std::atomic<bool> pendingBusy{false};       // a writer owns the slot
volatile std::sig_atomic_t pendingSet = 0;  // pendingPath holds a whole path

// Takes the slot for path; false when another write holds it or the path does not fit.
bool Remember(const std::string& path) {
  if (path.size() >= sizeof pendingPath || pendingBusy.exchange(true)) return false;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingSet = 1;
  return true;
}

void Forget(bool remembered) {
  if (!remembered) return;
  pendingSet = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingBusy = false;
}

extern "C" void RemovePendingAndExit(int signal) {
  if (pendingSet) ::unlink(pendingPath);
  ::_exit(128 + signal);
}

std::optional<FileWriteFailure> WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(FileWriteFailure::Stage::Write, errno);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<FileWriteFailure> WriteInPlace(const fs::path& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure(FileWriteFailure::Stage::Open, errno);
  auto failure = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !failure) failure = Failure(FileWriteFailure::Stage::Write, errno);
  return failure;
}

}  // namespace

std::optional<FileWriteFailure> WriteFileAtomically(const std::string& path,
                                                    std::string_view bytes) {
  using Stage = FileWriteFailure::Stage;
  fs::path target(path);
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (target.has_parent_path() == false) target = fs::path(".") / target;

  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return Failure(Stage::Open, EISDIR);
  // A device or a pipe (/dev/stdout, a named pipe) is written to as it is: renaming a file over
  // it would replace the device itself.
  if (replacing && !S_ISREG(existing.st_mode)) return WriteInPlace(target, bytes);

  std::string temporary;
  int fd = -1;
  bool remembered = false;
  // Forgotten only once the temporary is renamed or removed: a signal in between unlinks a name
  // that no longer exists, which is harmless.
  struct ForgetAtEnd {
    bool& remembered;
    ~ForgetAtEnd() { Forget(remembered); }
  } forgetAtEnd{remembered};
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(target);
    Forget(remembered);
    remembered = Remember(temporary);
    // 0666 less the umask, as for any file the program creates.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failure(Stage::Open, errno);
  }
  if (fd < 0) return Failure(Stage::Open, EEXIST);

  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Failure(Stage::Write, error);
  };
  if (replacing) (void)::fchmod(fd, existing.st_mode & 07777);
  if (auto failure = WriteAll(fd, bytes)) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return failure;
  }
  // A full disk may only show when the data reaches it.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure(Stage::Write, error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure(Stage::Write, error);
  }
  return std::nullopt;
}

void RemoveTemporaryOnSignal() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingAndExit;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

std::string CouldntWriteFileText(const std::string& path, const std::string& reason) {
  return "Couldn't write file " + path + "." + (reason.empty() ? "" : "\n" + reason + ".");
}

}  // namespace tesmar
