#pragma once
// Floating-point overflow, division by zero and invalid operations end the running command with
// an error instead of flowing on as infinities or NaNs. An engine checks the values that carry
// an overflow (a sum of distances, a range) with RequireFinite where it forms them, outside any
// parallel region; the run's frame (GuardedRun, or the caller of a plain engine call) turns the
// exception into its error box.

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/analysis/Message.h"

namespace tesmar {

class FloatRangeError : public std::exception {
 public:
  explicit FloatRangeError(Message message) : message_(std::move(message)) {}
  const Message& message() const { return message_; }
  const char* what() const noexcept override { return message_.text.c_str(); }

 private:
  Message message_;
};

namespace messages {

// what names the value that overflowed, as the start of a sentence ("The sum of the distances").
inline Message Overflow(const std::string& what) {
  return {MessageKind::Error,
          what +
              " exceeds the floating-point range, so the calculation cannot go on. Rescale "
              "the series to smaller values.",
          "Tesmar"};
}

}  // namespace messages

// v itself, or the error that names what overflowed.
template <class T>
T RequireFinite(T v, const char* what) {
  if (!std::isfinite(v)) throw FloatRangeError(messages::Overflow(what));
  return v;
}

}  // namespace tesmar
