#pragma once
// A file that lives in memory (memfd) and is opened by name like any other, so that every reader
// can read it twice: the copy of a pipe, or a fuzzer's input.

#include <cstddef>
#include <string>

namespace tesmar {

class MemoryFile {
 public:
  explicit MemoryFile(const char* name);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The name under which the content reads ("/proc/self/fd/N").
  const std::string& path() const { return path_; }

  // Replaces the content with size bytes at data; false when they could not all be written.
  bool Hold(const void* data, std::size_t size);
  // Replaces the content with everything the file at source yields until its end, at most
  // limit bytes (a device such as /dev/zero never ends).
  enum class Copy { Done, Unreadable, TooLarge };
  Copy CopyOf(const std::string& source, std::size_t limit);

 private:
  bool Append(const char* data, std::size_t size, std::size_t at);

  int fd_;
  std::string path_;
};

// True for a file that can be read only once from its start (a pipe, a terminal, a device);
// false for a regular file, a folder or a name that does not exist.
bool IsReadOnce(const std::string& path);

}  // namespace tesmar
