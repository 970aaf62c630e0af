#pragma once
// What the layout checks of files handed to libraries (MatlabLayout, RecordingLayout) share: a
// refusal carries what is wrong, and the check's entry point turns it into the ImportError that
// names the file.

#include <cstdint>
#include <string>
#include <utility>

namespace tesmar::input::layout {

struct Refusal {
  std::string why;
};

[[noreturn]] inline void Refuse(std::string why) {
  throw Refusal{std::move(why)};
}

inline std::string N(std::uint64_t n) {
  return std::to_string(n);
}

// a x b, refused when it overflows: declared sizes are multiplied before they are compared.
inline std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) Refuse("its sizes overflow");
  return product;
}

}  // namespace tesmar::input::layout
