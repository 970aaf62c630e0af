// MATLAB .mat files (v4, v5 and the HDF5-based v7.3) through matio: a real numeric variable
// (--variable NAME, else the first one in the file), as a vector, or a column of a matrix
// (--column N, 1 = the first) or a row (--column row:N). Data come through a bounded buffer.
// matio trusts the sizes a file declares, so every opening checks the layout first.

#include <hdf5.h>
#include <matio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/input/MatlabLayout.h"
#include "engine/input/ScanningReader.h"

namespace tesmar::input {

namespace {

// Number of elements fetched per matio read. The buffer in Scan is kChunk times the element size,
// so for doubles it is 65536 × 8 = 512 KiB, whatever the variable's length.
constexpr int kChunk = 1 << 16;

// Owns one matio handle for the lifetime of a scope. Copying is deleted so Mat_Close runs exactly
// once per successful open.
struct MatFile {
  explicit MatFile(const std::string& path) : mat(Open(path)) {
    if (!mat) throw ImportError{path + " is not a MATLAB file Tesmar can read."};
  }
  ~MatFile() { Mat_Close(mat); }
  MatFile(const MatFile&) = delete;
  MatFile& operator=(const MatFile&) = delete;
  mat_t* mat;

 private:
  // CheckMatlabLayout runs before Mat_Open and throws its own ImportError, so a file with an
  // inconsistent layout never reaches matio.
  static mat_t* Open(const std::string& path) {
    CheckMatlabLayout(path);
    // A damaged v7.3 file would have HDF5 print its error stack on standard error, on the thread
    // that reads it; the error we report says what went wrong.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    return Mat_Open(path.c_str(), MAT_ACC_RDONLY);
  }
};

// Owns a matvar_t and frees it when the scope ends. It may hold null, which Scan tests after the
// lookup by name.
struct VarInfo {
  matvar_t* var = nullptr;
  explicit VarInfo(matvar_t* v) : var(v) {}
  ~VarInfo() {
    if (var) Mat_VarFree(var);
  }
  VarInfo(const VarInfo&) = delete;
  VarInfo& operator=(const VarInfo&) = delete;
};

// Takes the contiguous run of matio classes from double to uint64, the same order as the names
// table below. Complex arrays are excluded because only one real value per element is read.
bool IsNumeric(const matvar_t* v) {
  return v->class_type >= MAT_C_DOUBLE && v->class_type <= MAT_C_UINT64 && !v->isComplex;
}

const char* ClassName(const matvar_t* v) {
  static const char* const names[] = {"empty",  "cell",   "struct", "object", "char",     "sparse",
                                      "double", "single", "int8",   "uint8",  "int16",    "uint16",
                                      "int32",  "uint32", "int64",  "uint64", "function", "opaque"};
  // Indexes the table by matio's class number; anything outside 0 to 17 reads as "unknown".
  const int k = static_cast<int>(v->class_type);
  return k >= 0 && k < 18 ? names[k] : "unknown";
}

// Joins every dimension with "x": dims {3, 4} give "3x4", and rank 0 gives an empty string.
std::string SizeText(const matvar_t* v) {
  std::string s;
  for (int d = 0; d < v->rank; ++d) s += (d ? "x" : "") + std::to_string(v->dims[d]);
  return s;
}

// Reads sample k from a raw buffer by memcpy, so the buffer needs no alignment. The default branch
// stands for uint64, since only classes passing IsNumeric reach Scan.
double ElementAt(const std::vector<unsigned char>& data, std::size_t k, matio_classes c) {
  const unsigned char* p = data.data();
  const auto get = [&](auto sample) {
    std::memcpy(&sample, p + k * sizeof sample, sizeof sample);
    return static_cast<double>(sample);
  };
  switch (c) {
    case MAT_C_DOUBLE:
      return get(double{});
    case MAT_C_SINGLE:
      return get(float{});
    case MAT_C_INT8:
      return get(std::int8_t{});
    case MAT_C_UINT8:
      return get(std::uint8_t{});
    case MAT_C_INT16:
      return get(std::int16_t{});
    case MAT_C_UINT16:
      return get(std::uint16_t{});
    case MAT_C_INT32:
      return get(std::int32_t{});
    case MAT_C_UINT32:
      return get(std::uint32_t{});
    case MAT_C_INT64:
      return get(std::int64_t{});
    default:
      return get(std::uint64_t{});
  }
}

class MatlabReader : public ScanningReader {
 public:
  // Opens the file only to learn the variable's shape, and closes it when the constructor ends;
  // Scan reopens it by name. Trailing dimensions must multiply to 1, so 3x4x1 passes and 3x4x2 is
  // refused. The limit at INT32_MAX exists because Mat_VarReadDataLinear takes int offsets.
  MatlabReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options) {
    MatFile file(path_);
    VarInfo info(Find(file));
    const matvar_t* v = info.var;
    name_ = v->name ? v->name : "";
    classType_ = v->class_type;
    std::size_t extra = 1;
    for (int d = 2; d < v->rank; ++d) extra *= v->dims[d];
    rows_ = v->rank > 0 ? static_cast<std::int64_t>(v->dims[0]) : 0;
    columns_ = v->rank > 1 ? static_cast<std::int64_t>(v->dims[1]) : 1;
    if (extra != 1)
      throw ImportError{"The variable " + name_ + " of " + path_ + " is " + SizeText(v) +
                        ": Tesmar reads a vector, or a column or row of a matrix."};
    if (rows_ * columns_ > INT32_MAX)
      throw ImportError{"The variable " + name_ + " of " + path_ + " is too large to read."};
    const bool vector = rows_ == 1 || columns_ == 1;
    const std::string& c = options_.column;
    if (vector && c.empty()) {
      length_ = rows_ * columns_;
      what_ = "variable " + name_;
      return;
    }
    // Data are column-major. For a 5x3 matrix, --column 2 gives start 5, stride 1, length 5, and
    // --column row:2 gives start 1, stride 5, length 3. A matrix without --column takes column 1.
    const bool row = c.rfind("row:", 0) == 0;
    const std::int64_t n = c.empty() ? 1 : PositiveNumber(row ? c.substr(4) : c);
    const std::int64_t limit = row ? rows_ : columns_;
    if (n < 1 || n > limit)
      throw ImportError{"The variable " + name_ + " of " + path_ + " is " + SizeText(v) +
                        ": it has no " + (row ? "row " : "column ") + (row ? c.substr(4) : c) +
                        "."};
    if (row) {
      start_ = n - 1;
      stride_ = rows_;
      length_ = columns_;
      what_ = "variable " + name_ + ", row " + std::to_string(n);
    } else {
      start_ = (n - 1) * rows_;
      stride_ = 1;
      length_ = rows_;
      what_ = "variable " + name_ + ", column " + std::to_string(n);
    }
  }

  // Without --missing skip the value count is the selection's length, known without reading data.
  std::int64_t Count() override { return options_.skipMissing ? ScanningReader::Count() : length_; }

  std::string What() const override { return what_; }
  std::string Info() const override {
    if (skipped_ == 0) return {};
    return std::to_string(skipped_) + " NaN values of " + what_ + " have been skipped.";
  }

 private:
  // A named variable must exist and be real numeric. Otherwise the first real numeric variable in
  // file order is used, and each one passed over is freed. Only headers are read here, never data.
  matvar_t* Find(MatFile& file) const {
    if (!options_.variable.empty()) {
      matvar_t* v = Mat_VarReadInfo(file.mat, options_.variable.c_str());
      if (!v)
        throw ImportError{"There is no variable \"" + options_.variable + "\" in " + path_ + "."};
      if (!IsNumeric(v)) {
        const std::string kind = std::string(v->isComplex ? "complex " : "") + ClassName(v);
        Mat_VarFree(v);
        throw ImportError{"The variable " + options_.variable + " of " + path_ + " is " + kind +
                          ", not a real numeric array."};
      }
      return v;
    }
    while (matvar_t* v = Mat_VarReadNextInfo(file.mat)) {
      if (IsNumeric(v)) return v;
      Mat_VarFree(v);
    }
    throw ImportError{path_ + " holds no real numeric variable."};
  }

  std::string ShortText() const override {
    return "The variable " + name_ + " of " + path_ + " is cut.";
  }

  // Reads up to kChunk elements at a time, starting at linear index start_ + done × stride_, and
  // stops once most values have been passed to take. The element size comes from the class the
  // constructor recorded.
  void Scan(const std::function<void(double)>& take, std::int64_t most) override {
    MatFile file(path_);
    VarInfo info(Mat_VarReadInfo(file.mat, name_.c_str()));
    if (!info.var) throw ImportError{"The variable " + name_ + " of " + path_ + " is gone."};
    const std::size_t size = Mat_SizeOfClass(classType_);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kChunk) * size);
    std::int64_t taken = 0;
    for (std::int64_t done = 0; done < length_ && taken < most;) {
      const int edge = static_cast<int>(std::min<std::int64_t>(kChunk, length_ - done));
      if (Mat_VarReadDataLinear(file.mat, info.var, buffer.data(),
                                static_cast<int>(start_ + done * stride_),
                                static_cast<int>(stride_), edge) != 0)
        throw ImportError{"The variable " + name_ + " of " + path_ + " cannot be read."};
      for (int k = 0; k < edge && taken < most; ++k) {
        const double v = ElementAt(buffer, static_cast<std::size_t>(k), classType_);
        // The negated comparison also catches NaN, since any comparison with NaN is false. Values
        // within ±10^9 go straight to take.
        if (!(std::fabs(v) <= 1e9)) {
          if (std::isnan(v) && options_.skipMissing) {
            ++skipped_;
            continue;
          }
          // The element number is 1-based within the selection and counts skipped NaNs too: the
          // 3rd element of the second chunk is kChunk + 3.
          CheckedValue(v, "Element " + std::to_string(done + k + 1) + " of " + what_);
        }
        take(v);
        ++taken;
      }
      done += edge;
    }
  }

  std::string path_;
  ImportOptions options_;
  std::string name_, what_;
  matio_classes classType_ = MAT_C_DOUBLE;
  // start_, stride_ and length_ describe the selection as column-major linear indices into the
  // variable.
  std::int64_t rows_ = 0, columns_ = 0, start_ = 0, stride_ = 1, length_ = 0;
};

}  // namespace

std::unique_ptr<ImportReader> MakeMatlabReader(const std::string& path,
                                               const ImportOptions& options) {
  return std::make_unique<MatlabReader>(path, options);
}

// Lists every variable in file order with its name, size and class, numeric or not. Each header is
// freed at the end of its loop pass.
ImportPreview PreviewMatlab(const std::string& path) {
  MatFile file(path);
  ImportPreview preview;
  preview.header = {"Variable", "Size", "Class"};
  while (matvar_t* v = Mat_VarReadNextInfo(file.mat)) {
    VarInfo info(v);
    preview.rows.push_back({v->name ? v->name : "", SizeText(v),
                            std::string(v->isComplex ? "complex " : "") + ClassName(v)});
  }
  return preview;
}

}  // namespace tesmar::input
