#pragma once
// RIFF "WAVE" sound files: a counting pass and a reading pass like the text readers, and the
// writer that turns a series into an 8-bit mono file for playback.
//
// Readable sample formats: PCM of 8 (unsigned), 16, 24 and 32 bits (signed), 32-bit IEEE float,
// and WAVE_FORMAT_EXTENSIBLE whose sub-format is one of those. Samples keep their raw values and
// each frame gives its last channel (the right one of a stereo file).
//
// Rules for damaged files, decided here: a chunk that runs past its parent is refused ("Bad .wav
// file."), but a "data" chunk cut off by the end of the file gives its whole frames after a
// warning; the count is never more than the frames the "data" chunk holds, whatever "fact" or
// the block alignment promise; a block alignment of 0 or one smaller than a frame's samples
// counts frames of channels x sample size. So the reading pass is never short of data.

#include <string>

#include "engine/platform/Platform.h"

namespace tesmar::input {

// Number of frames (0 after a message, or for an empty "data" chunk without one).
int CountWaveSamples(const std::string& path, Platform& platform);

// Fills values[1..count] with the first count frames; false after a message.
bool ReadWaveSamples(const std::string& path, float* values, int count, Platform& platform);

// Writes values[1..count] as 8-bit mono PCM at samplesPerSecond to path: the smallest value
// becomes 0, the largest 255, a constant series 128 (silence). 1 on success, 0 after a message.
int SaveSeriesAsWave(const float* values, int count, int samplesPerSecond, const std::string& path,
                     Platform& platform);

// The name the sound command writes a series under (inside a private folder of the program).
inline constexpr const char* kTemporaryWaveName = "_temp_.wav";

}  // namespace tesmar::input
