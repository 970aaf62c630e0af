#pragma once
// Text data files: a numeric list of numbers separated by white space, or, when a token is not
// a number, an alphanumeric text whose letters and digits become the samples (0..9, A/a..Z/z
// give 0..35). Each format has a counting pass and a reading pass.

#include <string>

#include "engine/platform/Platform.h"

namespace tesmar::input {

// The counting passes stop once the count exceeds this, returning at most kCountCap + 1.
inline constexpr int kCountCap = 1000000;

// Returns the number of numeric records (0 on failure); when a token is not a number it shows
// the alphanumeric notice, sets alphanumeric and returns CountAlphanumericRecords instead.
int CountTextRecords(const std::string& path, bool& alphanumeric, Platform& platform);
int CountAlphanumericRecords(const std::string& path, Platform& platform);

// Fill values[1..count]. Never store more than count values; a file that no longer holds count
// values of its kind (it changed after counting) is a read error.
bool ReadTextRecords(const std::string& path, float* values, int count, Platform& platform);
bool ReadAlphanumericRecords(const std::string& path, float* values, int count, Platform& platform);

// The sample value of an alphanumeric character, or -1 for a character that is skipped.
int AlphanumericValue(int byte);

}  // namespace tesmar::input
