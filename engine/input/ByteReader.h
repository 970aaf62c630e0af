#pragma once
// Buffered byte-at-a-time reading of a file, the basis of the text readers. Read errors are
// remembered rather than thrown, so a reader can finish its pass and then report them.

#include <cstdio>
#include <string>
#include <vector>

namespace tesmar::input {

class ByteReader {
 public:
  explicit ByteReader(const std::string& path);
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  bool failed() const { return failed_; }  // an I/O error happened

  // Next byte without consuming it; -1 at the end of the file (or after an error).
  int peek() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  int get() {
    if (pos_ == end_ && !Refill()) return -1;
    const int c = static_cast<unsigned char>(buffer_[pos_++]);
    if (c == '\n') ++line_;
    return c;
  }
  // The line of the next byte: 1 + the line breaks read so far.
  long long line() const { return line_; }

 private:
  bool Refill();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool failed_ = false;
  long long line_ = 1;
};

}  // namespace tesmar::input
