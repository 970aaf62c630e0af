// NumPy .npy files (format versions 1 to 3): a 1-D array, or a column of a 2-D one (C or
// Fortran order), of float (4, 8 bytes) or integer (1 to 8 bytes, signed or not) elements in
// either byte order. The header is parsed here; the data are read through a bounded buffer.

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <type_traits>

#include "engine/input/Import.h"

namespace tesmar::input {

namespace {

// Small enough that a chunk just read is still in the cache when it is checked.
constexpr std::size_t kChunkBytes = std::size_t{1} << 18;
constexpr std::size_t kMostHeader = 1 << 20;

struct NpyHeader {
  char kind = 'f';  // 'f', 'i' or 'u'
  int size = 4;     // bytes of an element
  bool swap = false;
  bool fortran = false;
  std::int64_t rows = 0, columns = 1;
  int dims = 1;
  long dataOffset = 0;
};

std::string Bad(const std::string& path, const std::string& why) {
  return path + " is not a NumPy array Tesmar can read: " + why + ".";
}

NpyHeader ReadHeader(std::FILE* f, const std::string& path) {
  unsigned char head[12];
  if (std::fread(head, 1, 10, f) != 10 || std::memcmp(head, "\x93NUMPY", 6) != 0)
    throw ImportError{Bad(path, "it does not start as a .npy file does")};
  const int major = head[6];
  std::uint32_t length = 0;
  long offset = 10;
  if (major == 1) {
    length = head[8] | (head[9] << 8);
  } else if (major == 2 || major == 3) {
    if (std::fread(head + 10, 1, 2, f) != 2) throw ImportError{Bad(path, "its header is cut")};
    length = head[8] | (head[9] << 8) | (head[10] << 16) | (std::uint32_t{head[11]} << 24);
    offset = 12;
  } else {
    throw ImportError{Bad(path, "format version " + std::to_string(major) + " is unknown")};
  }
  if (length > kMostHeader) throw ImportError{Bad(path, "its header is too long")};
  std::string text(length, '\0');
  if (std::fread(text.data(), 1, length, f) != length)
    throw ImportError{Bad(path, "its header is cut")};
  NpyHeader h;
  h.dataOffset = offset + static_cast<long>(length);

  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"('descr'\s*:\s*'([<>|=])([fiu])(\d+)')")))
    throw ImportError{Bad(path, "its elements are not plain numbers")};
  const char order = m[1].str()[0];
  h.kind = m[2].str()[0];
  h.size = std::atoi(m[3].str().c_str());
  const bool sizeOk = h.kind == 'f' ? (h.size == 4 || h.size == 8)
                                    : (h.size == 1 || h.size == 2 || h.size == 4 || h.size == 8);
  if (!sizeOk)
    throw ImportError{Bad(path, "elements of " + std::to_string(h.size) + " bytes of kind '" +
                                    std::string(1, h.kind) + "' are not read")};
  const bool big = order == '>';
  h.swap = h.size > 1 && big != (std::endian::native == std::endian::big);
  h.fortran = std::regex_search(text, std::regex(R"('fortran_order'\s*:\s*True)"));
  if (!std::regex_search(text, m, std::regex(R"('shape'\s*:\s*\(([^)]*)\))")))
    throw ImportError{Bad(path, "its header has no shape")};
  std::vector<std::int64_t> shape;
  const std::string dims = m[1].str();
  for (std::size_t k = 0; k < dims.size();) {
    if (dims[k] < '0' || dims[k] > '9') {
      ++k;
      continue;
    }
    const std::size_t start = k;
    while (k < dims.size() && dims[k] >= '0' && dims[k] <= '9') ++k;
    if (k - start > 15) throw ImportError{Bad(path, "its shape is too large")};
    shape.push_back(std::stoll(dims.substr(start, k - start)));
  }
  if (shape.empty() || shape.size() > 2)
    throw ImportError{
        Bad(path, "it has " + std::to_string(shape.size()) + " dimensions; Tesmar reads 1 or 2")};
  h.dims = static_cast<int>(shape.size());
  h.rows = shape[0];
  h.columns = shape.size() == 2 ? shape[1] : 1;
  if (h.columns > 0 && h.rows > (std::int64_t{1} << 50) / h.columns / h.size)
    throw ImportError{Bad(path, "its shape is too large")};
  return h;
}

template <class U>
U ByteSwapped(U bits) {
  if constexpr (sizeof(U) == 1) {
    return bits;
  } else if constexpr (sizeof(U) == 2) {
    return __builtin_bswap16(bits);
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(bits);
  } else {
    return __builtin_bswap64(bits);
  }
}

// The unsigned integer of Size bytes.
template <std::size_t Size>
using BitsOf = std::conditional_t<
    Size == 1, std::uint8_t,
    std::conditional_t<Size == 2, std::uint16_t,
                       std::conditional_t<Size == 4, std::uint32_t, std::uint64_t>>>;

// The element of type T at p as a double, its bytes reversed first when the file's byte order
// is not the machine's.
template <class T>
double Load(const unsigned char* p, bool swap) {
  BitsOf<sizeof(T)> bits;
  std::memcpy(&bits, p, sizeof bits);
  if (swap) bits = ByteSwapped(bits);
  T v;
  std::memcpy(&v, &bits, sizeof v);
  return static_cast<double>(v);
}

template <std::size_t Size, bool Signed>
using IntegerOf = std::conditional_t<Signed, std::make_signed_t<BitsOf<Size>>, BitsOf<Size>>;

template <bool Signed, class F>
decltype(auto) WithIntegerType(int size, F&& f) {
  switch (size) {
    case 1:
      return f.template operator()<IntegerOf<1, Signed>>();
    case 2:
      return f.template operator()<IntegerOf<2, Signed>>();
    case 4:
      return f.template operator()<IntegerOf<4, Signed>>();
    default:
      return f.template operator()<IntegerOf<8, Signed>>();
  }
}

// Calls f.template operator()<T>() with the C++ type of the header's elements: one loop per
// type, so that decoding a chunk is no switch per element.
template <class F>
decltype(auto) WithElementType(const NpyHeader& h, F&& f) {
  if (h.kind == 'f')
    return h.size == 4 ? f.template operator()<float>() : f.template operator()<double>();
  return h.kind == 'i' ? WithIntegerType<true>(h.size, f) : WithIntegerType<false>(h.size, f);
}

double Element(const unsigned char* p, const NpyHeader& h) {
  return WithElementType(h, [&]<class T>() { return Load<T>(p, h.swap); });
}

class NpyReader : public ImportReader {
 public:
  NpyReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options) {
    File f(path_);
    header_ = ReadHeader(f.get(), path_);
    if (!options_.column.empty()) {
      column_ = PositiveNumber(options_.column) - 1;
      if (column_ < 0 || column_ >= header_.columns)
        throw ImportError{"There is no column " + options_.column + " in " + path_ + ": it has " +
                          std::to_string(header_.columns) + "."};
    }
  }

  // Without skipping, the header says how many: the data need not be read twice.
  std::int64_t Count() override {
    if (!options_.skipMissing) return header_.rows;
    skipped_ = 0;
    return Walk(nullptr, INT64_MAX);
  }

  void Read(float* values, std::int64_t count) override {
    if (Walk(values, count) < count) throw ImportError{Short()};
  }

  std::string What() const override {
    return header_.dims == 2 ? "column " + std::to_string(column_ + 1) : "the array";
  }
  std::string Info() const override {
    if (skipped_ == 0) return {};
    return std::to_string(skipped_) + " values that are not numbers have been skipped.";
  }

 private:
  struct File {
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {
      if (!f) throw ImportError{"The file " + path + " cannot be opened."};
    }
    ~File() { std::fclose(f); }
    std::FILE* get() const { return f; }
    std::FILE* f;
  };

  std::string Short() const { return path_ + " is shorter than its header says."; }

  // Decodes the n elements stride bytes apart at src into out, in order, and returns how many
  // it wrote: a NaN is skipped and counted under --missing skip, any other value that is not a
  // number of at most 10^9 refused, naming the element (row is the first one's, from 0).
  template <class T>
  std::int64_t Decode(const unsigned char* src, std::int64_t stride, std::int64_t n, float* out,
                      std::int64_t row) {
    const bool swap = header_.swap;
    std::int64_t written = 0;
    for (std::int64_t k = 0; k < n; ++k) {
      const double v = Load<T>(src + k * stride, swap);
      if (!(std::fabs(v) <= 1e9)) [[unlikely]] {
        if (std::isnan(v) && options_.skipMissing) {
          ++skipped_;
          continue;
        }
        CheckedValue(v, "Element " + std::to_string(row + k + 1) +
                            (header_.dims == 2 ? " of column " + std::to_string(column_ + 1)
                                               : std::string()));
      }
      out[written++] = static_cast<float>(v);
    }
    return written;
  }

  // The n elements at src as floats into out, all of them; false when one is not a number of
  // at most 10^9 (Decode then says which and what to do).
  template <class T>
  bool Converted(const unsigned char* src, std::int64_t stride, std::int64_t n, float* out) const {
    const bool swap = header_.swap;
    bool fine = true;
    for (std::int64_t k = 0; k < n; ++k) {
      const double v = Load<T>(src + k * stride, swap);
      fine &= std::fabs(v) <= 1e9;
      out[k] = static_cast<float>(v);
    }
    return fine;
  }

  // True when every one of the n native floats at v is a number of at most 10^9. Compared as bits
  // without the sign, which order as the magnitudes do with NaNs above infinity: a maximum of
  // integers that the compiler turns into vector instructions.
  static bool AllFine(const unsigned char* v, std::int64_t n) {
    constexpr std::uint32_t kMost = std::bit_cast<std::uint32_t>(1e9f);  // 10^9 is a float
    std::uint32_t largest = 0;
    for (std::int64_t k = 0; k < n; ++k) {
      std::uint32_t bits;
      std::memcpy(&bits, v + 4 * k, sizeof bits);
      largest = std::max(largest, bits & 0x7fffffffu);
    }
    return largest <= kMost;
  }

  // Reads the column's values in order, at most most of them, into out (only counted when out
  // is null), through a bounded buffer; returns how many.
  std::int64_t Walk(float* out, std::int64_t most) {
    File f(path_);
    const std::int64_t size = header_.size;
    // The column's elements lie size apart in Fortran order, a row apart in C order.
    const std::int64_t stride = header_.fortran ? size : size * header_.columns;
    const std::int64_t start =
        header_.dataOffset + (header_.fortran ? column_ * header_.rows * size : column_ * size);
    if (std::fseek(f.get(), static_cast<long>(start), SEEK_SET) != 0) throw ImportError{Short()};
    const std::int64_t perChunk = std::max<std::int64_t>(1, kChunkBytes / stride);
    // Native float32 side by side needs no decoding: checked in the buffer, copied as it is.
    const bool plain = header_.kind == 'f' && size == 4 && !header_.swap && stride == size;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(perChunk * stride));
    std::vector<float> scratch(out ? 0 : static_cast<std::size_t>(perChunk));
    std::int64_t row = 0, taken = 0;
    while (row < header_.rows && taken < most) {
      // No more elements than values still wanted: each is written at most once.
      const std::int64_t want = std::min({perChunk, header_.rows - row, most - taken});
      float* into = out ? out + taken : scratch.data();
      // The last row needs only its element, not the rest of the row.
      const std::size_t length = static_cast<std::size_t>((want - 1) * stride + size);
      if (std::fread(buffer.data(), 1, length, f.get()) != length) throw ImportError{Short()};
      if (stride != size && row + want < header_.rows)
        std::fseek(f.get(), static_cast<long>(stride - size), SEEK_CUR);
      const unsigned char* bytes = buffer.data();
      taken += WithElementType(header_, [&]<class T>() {
        // Almost always every value is fine: one pass without a branch per element says so.
        if (plain && AllFine(bytes, want)) {
          if (out) std::memcpy(into, bytes, static_cast<std::size_t>(want) * sizeof(float));
          return want;
        }
        if (!plain && Converted<T>(bytes, stride, want, into)) return want;
        return Decode<T>(bytes, stride, want, into, row);
      });
      row += want;
    }
    return taken;
  }

  std::string path_;
  ImportOptions options_;
  NpyHeader header_;
  std::int64_t column_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace

std::unique_ptr<ImportReader> MakeNpyReader(const std::string& path, const ImportOptions& options) {
  return std::make_unique<NpyReader>(path, options);
}

ImportPreview PreviewNpy(const std::string& path, int rows) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ImportError{"The file " + path + " cannot be opened."};
  ImportPreview preview;
  try {
    const NpyHeader h = ReadHeader(f, path);
    for (std::int64_t c = 0; c < h.columns; ++c) preview.header.push_back(std::to_string(c + 1));
    const std::int64_t shown = std::min<std::int64_t>(rows, h.rows);
    for (std::int64_t r = 0; r < shown; ++r) {
      std::vector<std::string> row;
      for (std::int64_t c = 0; c < std::min<std::int64_t>(h.columns, 50); ++c) {
        const std::int64_t index = h.fortran ? c * h.rows + r : r * h.columns + c;
        unsigned char b[8];
        if (std::fseek(f, static_cast<long>(h.dataOffset + index * h.size), SEEK_SET) != 0 ||
            std::fread(b, 1, static_cast<std::size_t>(h.size), f) !=
                static_cast<std::size_t>(h.size))
          break;
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", Element(b, h));
        row.emplace_back(text);
      }
      preview.rows.push_back(std::move(row));
    }
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  return preview;
}

}  // namespace tesmar::input
