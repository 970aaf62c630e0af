#include "engine/input/TextReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/input/ByteReader.h"

namespace tesmar::input {

namespace {

const char* const kOpenText = "Couldn't open file.";
const char* const kAlphanumericNotice =
    "Alphanumeric data format has been detected. Tesmar will treat this data set as a "
    "case-insensitive alphanumeric sequence.\nAll characters outside of the [a..z, A..Z, 0..9] "
    "set (such as punctuation marks and white spaces) will be ignored.";

void CountOpenError(Platform& p) {
  p.ShowMessage(MessageKind::Error, kOpenText, "Couldn't open file");
}
// detail, when given, goes on a line of its own: which token of a long file stopped the count.
void CountReadError(Platform& p, const std::string& detail = {}) {
  p.ShowMessage(MessageKind::Error,
                "Couldn't read this data file." + (detail.empty() ? detail : "\n" + detail),
                "Couldn't read file");
}

std::string OutOfRangeText(long long line, const std::string& token) {
  // A token of a thousand digits is no easier to find whole.
  constexpr std::size_t kShown = 40;
  const std::string shown = token.size() <= kShown ? token : token.substr(0, kShown - 3) + "...";
  return "Line " + std::to_string(line) + ": " + shown +
         " is beyond the range of a 32-bit floating-point number.";
}
void ReadOpenError(Platform& p) {
  p.ShowMessage(MessageKind::Error, kOpenText, "Tesmar");
}
void ReadReadError(Platform& p) {
  p.ShowMessage(MessageKind::Error, "Couldn't read file.", "Tesmar");
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

void SkipSpace(ByteReader& in) {
  while (IsSpace(in.peek())) in.get();
}

enum class Token { End, Number, NotNumber, OutOfRange };

// The power of ten of the first significant digit of an unsigned decimal token ("0.001" gives
// -3, "12e5" gives 6), saturated far beyond any floating-point range. Whether a token that no
// double can hold is huge or tiny depends on this, not on whether it was written with an exponent.
long long DecimalOrder(const char* first, const char* last) {
  const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
  long long exponent = 0;
  if (e != last) {
    const char* p = e + 1;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    for (; p != last; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  const char* point = std::find(first, e, '.');
  const char* digit = std::find_if(first, e, [](char c) { return c >= '1' && c <= '9'; });
  if (digit == e) return -1;  // all zeros: no magnitude at all
  const long long order = digit < point ? point - digit - 1 : -(digit - point);
  return order + exponent;
}

// Converts a well-formed decimal token to a 32-bit float. Values beyond the float range are an
// error (they would otherwise turn into infinity); values too small become zero or subnormal.
Token Convert(const std::string& text, float& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const bool negative = *first == '-';
  if (*first == '+' || *first == '-') ++first;
  float value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    auto [wptr, wec] = std::from_chars(first, last, wide);
    if (wec == std::errc() && std::fabs(wide) <= std::numeric_limits<float>::max()) {
      value = static_cast<float>(wide);
    } else if (wec == std::errc()) {
      return Token::OutOfRange;
    } else {
      // Beyond double too: overflow if the value is 1 or more, else underflow to zero.
      if (DecimalOrder(first, last) >= 0) return Token::OutOfRange;
      value = 0;
    }
  } else if (ec != std::errc() || ptr != last) {
    return Token::NotNumber;
  }
  out = negative ? -value : value;
  return Token::Number;
}

// One number as formatted input reads it: optional sign, digits with an optional decimal point
// (at least one digit), optional exponent. White space around it is skipped; scratch keeps the
// token and line the line it starts on.
Token ScanNumber(ByteReader& in, float& out, std::string& scratch, long long* line = nullptr) {
  SkipSpace(in);
  if (line) *line = in.line();
  int c = in.peek();
  if (c < 0) return Token::End;
  scratch.clear();
  if (c == '+' || c == '-') {
    scratch += static_cast<char>(in.get());
    c = in.peek();
  }
  int digits = 0;
  while (IsDigit(c)) {
    scratch += static_cast<char>(in.get());
    ++digits;
    c = in.peek();
  }
  if (c == '.') {
    scratch += static_cast<char>(in.get());
    c = in.peek();
    while (IsDigit(c)) {
      scratch += static_cast<char>(in.get());
      ++digits;
      c = in.peek();
    }
  }
  if (digits == 0) return Token::NotNumber;
  if (c == 'e' || c == 'E') {
    scratch += static_cast<char>(in.get());
    c = in.peek();
    if (c == '+' || c == '-') {
      scratch += static_cast<char>(in.get());
      c = in.peek();
    }
    if (!IsDigit(c)) return Token::NotNumber;
    while (IsDigit(c)) {
      scratch += static_cast<char>(in.get());
      c = in.peek();
    }
  }
  const Token t = Convert(scratch, out);
  SkipSpace(in);
  return t;
}

}  // namespace

int AlphanumericValue(int byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'z') return byte - 'a' + 10;
  return -1;
}

int CountTextRecords(const std::string& path, bool& alphanumeric, Platform& platform) {
  int count = 0;
  {
    ByteReader in(path);
    if (!in.isOpen()) {
      CountOpenError(platform);
      return 0;
    }
    std::string scratch;
    float value = 0;
    long long line = 1;
    for (;;) {
      const Token t = ScanNumber(in, value, scratch, &line);
      if (in.failed() || t == Token::OutOfRange) {
        CountReadError(platform, in.failed() ? std::string() : OutOfRangeText(line, scratch));
        return 0;
      }
      if (t == Token::End) return count;
      if (t == Token::NotNumber) break;
      if (++count > kCountCap) return count;
    }
  }
  platform.ShowMessage(MessageKind::Information, kAlphanumericNotice, "Alphanumeric data format");
  alphanumeric = true;
  return CountAlphanumericRecords(path, platform);
}

int CountAlphanumericRecords(const std::string& path, Platform& platform) {
  ByteReader in(path);
  if (!in.isOpen()) {
    CountOpenError(platform);
    return 0;
  }
  int count = 0;
  for (int c = in.get(); c >= 0; c = in.get()) {
    if (AlphanumericValue(c) >= 0 && ++count > kCountCap) break;
  }
  if (in.failed()) {
    CountReadError(platform);
    return 0;
  }
  return count;
}

bool ReadTextRecords(const std::string& path, float* values, int count, Platform& platform) {
  ByteReader in(path);
  if (!in.isOpen()) {
    ReadOpenError(platform);
    return false;
  }
  std::string scratch;
  int stored = 0;
  while (stored < count) {
    float value = 0;
    const Token t = ScanNumber(in, value, scratch);
    if (t != Token::Number || in.failed()) break;
    values[++stored] = value;
  }
  if (stored < count || in.failed()) {
    ReadReadError(platform);
    return false;
  }
  return true;
}

bool ReadAlphanumericRecords(const std::string& path, float* values, int count,
                             Platform& platform) {
  ByteReader in(path);
  if (!in.isOpen()) {
    ReadOpenError(platform);
    return false;
  }
  int stored = 0;
  for (int c = in.get(); c >= 0 && stored < count; c = in.get()) {
    const int v = AlphanumericValue(c);
    if (v >= 0) values[++stored] = static_cast<float>(v);
  }
  if (stored < count || in.failed()) {
    ReadReadError(platform);
    return false;
  }
  return true;
}

}  // namespace tesmar::input
