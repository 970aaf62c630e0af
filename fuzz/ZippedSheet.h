#pragma once
// Inputs of the zipped-workbook targets. Raw bytes mutated by the fuzzer would almost never get
// past the archive's checksums to the XML, so an input is the workbook's parts, separated by a
// line "#part", which are packed into a valid archive (stored, with correct checksums) around
// the ones the target fixes. An input that starts like an archive is taken whole instead, so
// the archive layer is fuzzed too.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesmar::fuzz {

using Part = std::pair<std::string, std::string>;  // name, content

// The input's parts in order: the first goes to names[0], and so on; a part not given keeps
// the content in defaults.
inline std::vector<Part> SplitParts(const std::uint8_t* data, std::size_t size,
                                    std::vector<Part> defaults) {
  static constexpr std::string_view kSeparator = "\n#part\n";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (std::size_t k = 0; k < defaults.size() && at <= input.size(); ++k) {
    const std::size_t end = std::min(input.find(kSeparator, at), input.size());
    defaults[k].second.assign(input.substr(at, end - at));
    at = end + kSeparator.size();
  }
  return defaults;
}

// A zip archive of the parts, stored without compression.
inline std::string StoredZip(const std::vector<Part>& parts) {
  std::string out, directory;
  auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
  };
  auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
  };
  for (const auto& [name, content] : parts) {
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto length = static_cast<std::uint32_t>(content.size());
    const auto nameLength = static_cast<std::uint32_t>(name.size());
    put32(out, 0x04034b50);  // local header
    put16(out, 20);          // version needed
    put16(out, 0);           // flags
    put16(out, 0);           // stored
    put32(out, 0);           // time, date
    put32(out, crc);
    put32(out, length);
    put32(out, length);
    put16(out, nameLength);
    put16(out, 0);
    out += name;
    out += content;
    put32(directory, 0x02014b50);  // central directory entry
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, length);
    put32(directory, length);
    put16(directory, nameLength);
    put32(directory, 0);  // extra and comment lengths
    put32(directory, 0);  // disk, internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);  // end of central directory
  put32(out, 0);
  put16(out, static_cast<std::uint32_t>(parts.size()));
  put16(out, static_cast<std::uint32_t>(parts.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

// The archive a target reads: the input itself when it is one, else the parts packed.
inline std::string WorkbookBytes(const std::uint8_t* data, std::size_t size,
                                 std::vector<Part> defaults) {
  if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0)
    return std::string(reinterpret_cast<const char*>(data), size);
  return StoredZip(SplitParts(data, size, std::move(defaults)));
}

}  // namespace tesmar::fuzz
