/*
 * Implements the file side of ByteReader: a 64 KiB buffer refilled by fread, where a failed open
 * or a read error ends input.
 */
#include "engine/input/ByteReader.h"

namespace tesmar::input {

ByteReader::ByteReader(const std::string& path) : buffer_(1 << 16) {
  file_ = std::fopen(path.c_str(), "rb");
}

ByteReader::~ByteReader() {
  if (file_) std::fclose(file_);
}

bool ByteReader::Refill() {
  if (!file_ || failed_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (end_ == 0) {
    // Only a read error sets failed_; a plain end of file leaves it false.
    if (std::ferror(file_)) failed_ = true;
    return false;
  }
  return true;
}

}  // namespace tesmar::input
