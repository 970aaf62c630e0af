#include "engine/platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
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
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(target);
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

std::string CouldntWriteFileText(const std::string& path, const std::string& reason) {
  return "Couldn't write file " + path + "." + (reason.empty() ? "" : "\n" + reason + ".");
}

}  // namespace tesmar
