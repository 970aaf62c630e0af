/*
 * Keeps content in an anonymous in-memory file whose /proc/self/fd name any code can open and read
 * again from the start. Hold and CopyOf both truncate the file first and then write through
 * Append, which puts bytes at explicit offsets with pwrite. CopyOf stops at the first error, at
 * the end of the source, or when the limit would be passed.
 */
#include "engine/platform/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tesmar {

// MFD_CLOEXEC keeps the descriptor out of programs started by exec. On failure fd_ is negative and
// path_ stays empty.
MemoryFile::MemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
  if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) close(fd_);
}

// pwrite may write fewer bytes than asked, so it loops. EINTR retries, and a zero or failed write
// returns false instead of looping forever.
bool MemoryFile::Append(const char* data, std::size_t size, std::size_t at) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool MemoryFile::Hold(const void* data, std::size_t size) {
  return fd_ >= 0 && ftruncate(fd_, 0) == 0 && Append(static_cast<const char*>(data), size, 0);
}

MemoryFile::Copy MemoryFile::CopyOf(const std::string& source, std::size_t limit) {
  // Truncating first keeps a shorter copy from leaving the tail of earlier content behind.
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return Copy::Unreadable;
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Copy::Unreadable;
  char buffer[1 << 16];
  std::size_t size = 0;
  Copy result = Copy::Done;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = Copy::Unreadable;
    if (n <= 0) break;
    // With a limit of 100000, a first 65536-byte read fits, but a second would reach 131072, so
    // the result is TooLarge and the file holds the first 65536 bytes.
    if (size + static_cast<std::size_t>(n) > limit) {
      result = Copy::TooLarge;
      break;
    }
    if (!Append(buffer, static_cast<std::size_t>(n), size)) {
      result = Copy::Unreadable;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  close(in);
  return result;
}

bool IsReadOnce(const std::string& path) {
  struct stat st;
  // stat follows links; a pipe, a device or a socket counts, and a failed stat gives false.
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace tesmar
