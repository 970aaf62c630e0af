// What is checked here is what matio would otherwise take on trust; everything else (classes it
// cannot read, variable names) is left to matio and the reader. Every size is compared with the
// bytes that hold it before anything is allocated or skipped by it.

#include "engine/input/MatlabLayout.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/input/Import.h"
#include "engine/input/LayoutRefusal.h"

namespace tesmar::input {

namespace {

// v5 data types.
enum : std::uint32_t {
  kInt8 = 1,
  kInt32 = 5,
  kUint32 = 6,
  kMatrix = 14,
  kCompressed = 15,
  kUtf8 = 16,
};

// v5 array classes.
enum : unsigned { kCell = 1, kStruct = 2, kObject = 3, kChar = 4, kSparse = 5, kOpaque = 17 };

constexpr int kMaxDepth = 32;
constexpr std::uint32_t kMaxRank = 32;
constexpr std::uint64_t kZlibMaxRatio = 1032;

using namespace layout;

// Bytes of one element of a v5 numeric data type, 0 for the others.
std::uint64_t SizeOfType(std::uint32_t type) {
  static const std::uint8_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 0, 8, 0, 0, 8, 8, 0, 0, 1, 2, 4};
  return type < sizeof sizes ? sizes[type] : 0;
}

// Bytes in file order, one after the other: the checks never go back.
class Source {
 public:
  virtual ~Source() = default;
  virtual void Read(void* to, std::uint64_t n) = 0;
  virtual void Skip(std::uint64_t n) = 0;
};

// An uncompressed stretch of the file, whose bounds the caller has checked.
class FileSource : public Source {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  void Read(void* to, std::uint64_t n) override {
    if (std::fread(to, 1, n, file_) != n) Refuse("the file cannot be read to its end");
  }
  void Skip(std::uint64_t n) override {
    if (n && fseeko(file_, static_cast<off_t>(n), SEEK_CUR) != 0)
      Refuse("the file cannot be read to its end");
  }

 private:
  std::FILE* file_;
};

// The inflated bytes of a compressed element of `compressed` bytes, inflated as they are asked
// for, so a size that a few bytes declare never becomes a buffer.
class InflateSource : public Source {
 public:
  InflateSource(std::FILE* file, std::uint64_t compressed) : file_(file), left_(compressed) {
    if (inflateInit(&z_) != Z_OK) Refuse("zlib cannot be started");
  }
  ~InflateSource() override { inflateEnd(&z_); }
  InflateSource(const InflateSource&) = delete;
  InflateSource& operator=(const InflateSource&) = delete;

  void Read(void* to, std::uint64_t n) override {
    auto* out = static_cast<Bytef*>(to);
    while (n > 0) {
      const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(n, 1u << 30));
      z_.next_out = out;
      z_.avail_out = chunk;
      while (z_.avail_out > 0) Inflate();
      out += chunk;
      n -= chunk;
    }
  }
  void Skip(std::uint64_t n) override {
    unsigned char scratch[1 << 14];
    while (n > 0) {
      const std::uint64_t chunk = std::min<std::uint64_t>(n, sizeof scratch);
      Read(scratch, chunk);
      n -= chunk;
    }
  }

 private:
  void Inflate() {
    if (z_.avail_in == 0) {
      if (left_ == 0) Refuse("a compressed variable ends before the size it declares");
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof in_));
      if (std::fread(in_, 1, want, file_) != want) Refuse("the file cannot be read to its end");
      left_ -= want;
      z_.next_in = in_;
      z_.avail_in = static_cast<uInt>(want);
    }
    const int status = inflate(&z_, Z_NO_FLUSH);
    if (status == Z_STREAM_END && z_.avail_out > 0)
      Refuse("a compressed variable ends before the size it declares");
    if (status != Z_OK && status != Z_STREAM_END) Refuse("a compressed variable is damaged");
  }

  std::FILE* file_;
  std::uint64_t left_;
  z_stream z_{};
  unsigned char in_[1 << 14];
};

// The v5 elements of one source, in the file's byte order.
class V5Checker {
 public:
  V5Checker(Source& source, bool swap) : source_(source), swap_(swap) {}

  std::uint32_t Word(const unsigned char* b) const {
    std::uint32_t w;
    std::memcpy(&w, b, 4);
    return swap_ ? __builtin_bswap32(w) : w;
  }

  // The data of an miMATRIX element (its tag read): `left` bytes, all consumed.
  void Matrix(std::uint64_t left, int depth) {
    if (left == 0) return;  // an empty array: MATLAB writes empty cells so
    if (depth > kMaxDepth) Refuse("its variables are nested more than " + N(kMaxDepth) + " deep");
    const Element flags = Next(left);
    if (flags.type != kUint32 || flags.size != 8) Refuse("an array's flags are not two words");
    unsigned char f[8];
    Take(flags, f);
    const unsigned type = Word(f) & 0xff;
    const bool complex = Word(f) & 0x800;
    if (type < kCell || type > kOpaque) Refuse("an array is of unknown class " + N(type));

    const Element dims = Next(left);
    if (dims.type != kInt32 || dims.size % 4 != 0 || dims.size < 8 || dims.size > 4 * kMaxRank)
      Refuse("an array's dimensions are not 2 to " + N(kMaxRank) + " whole numbers");
    unsigned char d[4 * kMaxRank];
    Take(dims, d);
    std::uint64_t count = 1;
    std::vector<std::uint64_t> extent;
    for (std::uint64_t k = 0; k < dims.size / 4; ++k) {
      const auto n = static_cast<std::int32_t>(Word(d + 4 * k));
      if (n < 0) Refuse("an array has a negative dimension");
      extent.push_back(static_cast<std::uint64_t>(n));
      count = Times(count, extent.back());
    }
    Text(Next(left), "an array's name");

    switch (type) {
      case kCell:
      case 16:  // function handles hold their workspace as arrays
        Children(count, left, depth);
        break;
      case kStruct:
      case kObject: {
        if (type == kObject) Text(Next(left), "an object's class name");
        const Element length = Next(left);
        if (length.type != kInt32 || length.size != 4)
          Refuse("a structure's field name length is not a whole number");
        unsigned char l[4];
        Take(length, l);
        const std::uint32_t each = Word(l);
        const Element names = Next(left);
        if (names.type != kInt8 || each == 0 || names.size % each != 0)
          Refuse("a structure's field names do not fill their length");
        Skip(names);
        Children(Times(count, names.size / each), left, depth);
        break;
      }
      case kSparse: {
        const Element rows = Next(left);
        Numbers(rows, rows.size / 4, "a sparse array's row indices", kInt32);
        const Element starts = Next(left);
        Numbers(starts, extent.size() == 2 ? extent[1] + 1 : 0, "a sparse array's column starts",
                kInt32);
        Values(Next(left), rows.size / 4, complex, left, false);
        break;
      }
      case kOpaque:
        break;  // matio skips what it does not read
      default: {
        Values(Next(left), count, complex, left, type == kChar);
        break;
      }
    }
    source_.Skip(left);
  }

 private:
  struct Element {
    std::uint32_t type = 0;
    std::uint64_t size = 0;     // bytes of data
    std::uint64_t padding = 0;  // bytes after them, up to the next element
    unsigned char small[4] = {};
    bool isSmall = false;
  };

  // The next element's tag, within `left` bytes of its parent; left loses the whole element.
  Element Next(std::uint64_t& left) {
    if (left < 8) Refuse("a data element's tag is cut");
    unsigned char b[8];
    source_.Read(b, 8);
    left -= 8;
    Element e;
    const std::uint32_t first = Word(b);
    if (first >> 16) {  // the small form: type, size and up to four bytes in the tag
      e.isSmall = true;
      e.type = first & 0xffff;
      e.size = first >> 16;
      if (e.size > 4) Refuse("a small data element declares " + N(e.size) + " bytes");
      std::memcpy(e.small, b + 4, 4);
      return e;
    }
    e.type = first;
    e.size = Word(b + 4);
    if (e.size > left)
      Refuse("a data element declares " + N(e.size) + " bytes where " + N(left) + " are left");
    e.padding = std::min<std::uint64_t>((8 - e.size % 8) % 8, left - e.size);
    left -= e.size + e.padding;
    return e;
  }

  void Take(const Element& e, void* to) {
    if (e.isSmall) {
      std::memcpy(to, e.small, e.size);
      return;
    }
    source_.Read(to, e.size);
    source_.Skip(e.padding);
  }
  void Skip(const Element& e) {
    if (!e.isSmall) source_.Skip(e.size + e.padding);
  }

  void Text(const Element& e, const char* what) {
    if (e.type != kInt8) Refuse(std::string(what) + " is not text");
    Skip(e);
  }

  // An element of `count` numbers of type `type` (any numeric type when 0).
  void Numbers(const Element& e, std::uint64_t count, const char* what, std::uint32_t type) {
    const std::uint64_t size = SizeOfType(e.type);
    if (size == 0 || (type && e.type != type)) Refuse(std::string(what) + " are of the wrong type");
    if (Times(count, size) != e.size)
      Refuse(std::string(what) + " hold " + N(e.size) + " bytes, not " + N(count) + " numbers");
    Skip(e);
  }

  // An array's real part (already tagged) and its imaginary part when complex.
  void Values(const Element& real, std::uint64_t count, bool complex, std::uint64_t& left,
              bool text) {
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
      const Element e = part == 0 ? real : Next(left);
      if (text && e.type == kUtf8)  // characters of several bytes each
        Skip(e);
      else if (!text && e.type >= kUtf8)
        Refuse("an array's numbers are stored as characters");
      else
        Numbers(e, count, "an array's values", 0);
    }
  }

  // `count` arrays of a cell or structure, each an miMATRIX element.
  void Children(std::uint64_t count, std::uint64_t& left, int depth) {
    if (count > left / 8)
      Refuse("an array of " + N(count) + " elements has room for fewer in " + N(left) + " bytes");
    for (std::uint64_t k = 0; k < count; ++k) {
      const Element e = Next(left);
      if (e.type != kMatrix || (e.isSmall && e.size > 0))
        Refuse("an element of a cell or structure is not an array");
      if (!e.isSmall) {
        Matrix(e.size, depth + 1);
        source_.Skip(e.padding);
      }
    }
  }

  Source& source_;
  bool swap_;
};

struct File {
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {
    if (!f) Refuse("it cannot be opened");
  }
  ~File() { std::fclose(f); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  void Seek(std::uint64_t at) {
    if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0) Refuse("it cannot be read");
  }
  void Read(void* to, std::size_t n) {
    if (std::fread(to, 1, n, f) != n) Refuse("it cannot be read");
  }
  std::FILE* f;
};

void CheckV5(File& file, std::uint64_t size, bool swap) {
  for (std::uint64_t at = 128; at < size;) {
    const std::string where = "the data element at byte " + N(at);
    if (size - at < 8) Refuse("the tag of " + where + " is cut");
    unsigned char b[8];
    file.Seek(at);
    file.Read(b, 8);
    FileSource plain(file.f);
    const std::uint32_t type = V5Checker(plain, swap).Word(b);
    const std::uint64_t length = V5Checker(plain, swap).Word(b + 4);
    if (type != kMatrix && type != kCompressed) Refuse(where + " is not a variable");
    if (length > size - at - 8)
      Refuse(where + " declares " + N(length) + " bytes, beyond the end of the file");
    if (type == kMatrix) {
      V5Checker(plain, swap).Matrix(length, 0);
    } else {
      InflateSource inflated(file.f, length);
      V5Checker checker(inflated, swap);
      unsigned char tag[8];
      inflated.Read(tag, 8);
      const std::uint64_t inner = checker.Word(tag + 4);
      if (checker.Word(tag) != kMatrix) Refuse(where + " is compressed but not a variable");
      if (inner + 8 > Times(length, kZlibMaxRatio))
        Refuse(where + " is compressed and declares " + N(inner) + " bytes, more than its " +
               N(length) + " bytes can inflate to");
      checker.Matrix(inner, 0);
    }
    at += 8 + length;
  }
}

// v4: matrices one after the other, each a header of five numbers, a name and the data.
void CheckV4(File& file, std::uint64_t size) {
  if (size == 0) Refuse("it is empty");
  for (std::uint64_t at = 0; at < size;) {
    const std::string where = "the matrix at byte " + N(at);
    if (size - at < 20) Refuse("the header of " + where + " is cut");
    std::uint32_t h[5];
    file.Seek(at);
    file.Read(h, sizeof h);
    bool swap = h[0] > 4052;  // a big-endian header reads as a huge number here
    if (swap)
      for (std::uint32_t& w : h) w = __builtin_bswap32(w);
    const std::uint32_t type = h[0];
    const std::uint32_t precision = type / 10 % 10, kind = type % 10;
    if (type > 4052 || type / 1000 > 1 || type / 100 % 10 != 0 || precision > 5 || kind > 2)
      Refuse(where + " is of unknown type " + N(type));
    const auto rows = static_cast<std::int32_t>(h[1]), columns = static_cast<std::int32_t>(h[2]);
    const auto name = static_cast<std::int32_t>(h[4]);
    if (rows < 0 || columns < 0 || h[3] > 1 || name < 1)
      Refuse("the header of " + where + " is not a matrix's");
    static const std::uint64_t sizes[] = {8, 4, 4, 2, 2, 1};
    const std::uint64_t data =
        Times(Times(Times(static_cast<std::uint64_t>(rows), static_cast<std::uint64_t>(columns)),
                    sizes[precision]),
              h[3] + 1);
    const std::uint64_t room = size - at - 20;
    if (static_cast<std::uint64_t>(name) > room || data > room - name)
      Refuse(where + " declares more bytes than the file holds");
    at += 20 + name + data;
  }
}

// v7.3 files are HDF5 files behind a 512-byte block that holds the MATLAB header.
void CheckV73(File& file, std::uint64_t size) {
  static const unsigned char signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  unsigned char b[16];
  if (size < 512 + sizeof b) Refuse("its HDF5 part is missing");
  file.Seek(512);
  file.Read(b, sizeof b);
  if (std::memcmp(b, signature, 8) != 0) Refuse("its HDF5 part does not start at byte 512");
  if (b[8] > 3) Refuse("its HDF5 superblock is of unknown version " + N(b[8]));
}

}  // namespace

void CheckMatlabLayout(const std::string& path) {
  try {
    File file(path);
    if (fseeko(file.f, 0, SEEK_END) != 0) Refuse("it cannot be read");
    const off_t end = ftello(file.f);
    if (end < 0) Refuse("it cannot be read");
    const auto size = static_cast<std::uint64_t>(end);
    unsigned char header[128];
    if (size >= sizeof header) {
      file.Seek(0);
      file.Read(header, sizeof header);
    }
    const bool marked = size >= sizeof header && ((header[126] == 'I' && header[127] == 'M') ||
                                                  (header[126] == 'M' && header[127] == 'I'));
    if (!marked) return CheckV4(file, size);
    const bool swap = header[126] == 'M';
    const unsigned version = swap ? header[124] << 8 | header[125] : header[125] << 8 | header[124];
    if (version == 0x0100) return CheckV5(file, size, swap);
    if (version == 0x0200) return CheckV73(file, size);
    Refuse("its header names version " + N(version) + ", neither 5 nor 7.3");
  } catch (const Refusal& r) {
    throw ImportError{path + " is not a MATLAB file Tesmar can read: " + r.why + "."};
  }
}

}  // namespace tesmar::input
