/*
 * Tests the WAV reader through the open-signal command and directly through its count and read
 * passes, on files built byte by byte in memory. The helpers compose a RIFF file from
 * little-endian fields and chunks, so each case can put one field out of line. The reader keeps
 * the last channel of each frame as one float sample. The tests cover the accepted sample formats,
 * the refusals and their boxes, files cut short, reading-pass failures, reads longer than one
 * block, and the 8-bit writer, whose output reads back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"
#include "engine/input/WaveReader.h"

namespace tesmar::input {
namespace {

using testing::RecordingPlatform;
using testing::TempDir;

// Writes the low bytes of v, least significant first, as RIFF fields are stored: Le(1000, 2) is
// 0xE8 0x03. A negative int converts to its two's-complement uint64, so Le(-1000, 2) gives the
// 16-bit pattern of -1000.
std::string Le(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Chunk(const std::string& id, const std::string& body) {
  // A chunk is its id, the body size in four bytes, then the body. One zero byte follows an odd
  // body so the next chunk starts on an even offset, and the size field leaves that pad byte out.
  return id + Le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// A "fmt " chunk; blockAlign < 0 means channels x bytes, as a sound writer sets it.
std::string Fmt(int tag, int channels, int bits, int blockAlign = -1, std::string extra = "") {
  // Mono 16-bit gives a block alignment of 2 and a byte rate of 16000 at the fixed 8000 Hz. The
  // cbSize field is always written, so the body is 18 bytes plus extra.
  if (blockAlign < 0) blockAlign = channels * bits / 8;
  return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(8000, 4) + Le(8000 * blockAlign, 4) +
                           Le(blockAlign, 2) + Le(bits, 2) + Le(extra.size(), 2) + extra);
}
// The extension of WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask, sub-format GUID.
std::string Extensible(int validBits, int code) {
  const char tail[] = "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  // The sub-format code fills the first four bytes of the GUID and the fixed tail completes it;
  // the cases use 1 for PCM and 3 for float.
  return Le(validBits, 2) + Le(0, 4) + Le(code, 4) + std::string(tail, 12);
}
std::string Riff(const std::string& chunks) {
  // The RIFF size counts the "WAVE" tag and the chunks, not the eight bytes of its own header.
  return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks;
}
std::string Float(float f) {
  std::uint32_t u;
  // memcpy takes the float's bit pattern without aliasing it as an integer, and Le writes that
  // pattern little-endian.
  std::memcpy(&u, &f, 4);
  return Le(u, 4);
}

struct Loaded {
  OpenOutcome outcome;
  std::vector<float> values;
};

Loaded Open(const std::string& path, RecordingPlatform& platform) {
  Signal signal;
  const OpenOutcome outcome = OpenSignalFile(path, signal, platform, {});
  std::vector<float> values;
  // Signals are 1-based, so the samples are signal[1] to signal[count].
  for (int k = 1; k <= signal.count(); ++k) values.push_back(signal[k]);
  if (outcome == OpenOutcome::Loaded) {
    EXPECT_EQ(signal.source(), SignalSource::WaveFile);
  }
  return {outcome, values};
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WaveReader, DecodesEverySampleFormatToTheLastChannel) {
  // Each frame yields its last channel. In the 24-bit stereo case the second three bytes,
  // 0x800000, sign-extend to -8388608. The extensible 24-in-32 case stores each sample shifted
  // left by 8, so the top 24 valid bits give back -1000 and 1000.
  const struct {
    const char* what;
    std::string file;
    std::vector<float> values;
  } cases[] = {
      {"16-bit mono",
       Riff(Fmt(1, 1, 16) + Chunk("data", Le(0, 2) + Le(1000, 2) + Le(-1000, 2))),
       {0, 1000, -1000}},
      {"8-bit stereo", Riff(Fmt(1, 2, 8) + Chunk("data", "\x0A\xC8\x14\xD2")), {200, 210}},
      {"24-bit stereo",
       Riff(Fmt(1, 2, 24) + Chunk("data", Le(1, 3) + Le(0x800000, 3) + Le(5, 3) + Le(0x7FFFFF, 3))),
       {-8388608, 8388607}},
      {"32-bit integer",
       Riff(Fmt(1, 1, 32) + Chunk("data", Le(0x80000000u, 4) + Le(123456, 4) + Le(-7, 4))),
       {-2147483648.0f, 123456, -7}},
      {"32-bit float",
       Riff(Fmt(3, 1, 32) + Chunk("data", Float(1.5f) + Float(-0.25f))),
       {1.5f, -0.25f}},
      {"extensible PCM, 24 valid bits in 32",
       Riff(Fmt(0xFFFE, 1, 32, -1, Extensible(24, 1)) +
            Chunk("data", Le(std::uint32_t(-1000) << 8, 4) + Le(1000 << 8, 4))),
       {-1000, 1000}},
      {"extensible float stereo",
       Riff(Fmt(0xFFFE, 2, 32, -1, Extensible(32, 3)) +
            Chunk("data", Float(9) + Float(2.5f) + Float(9) + Float(-3))),
       {2.5f, -3}},
      // LIST before "fmt ", and a "fact" count smaller than the data: the count wins.
      {"LIST first, fact",
       Riff(Chunk("LIST", "INFOjunk") + Fmt(1, 1, 16) + Chunk("fact", Le(2, 4)) +
            Chunk("data", Le(1, 2) + Le(2, 2) + Le(3, 2))),
       {1, 2}},
      // A block alignment of 0 counts frames of channels x sample size.
      {"block alignment 0", Riff(Fmt(1, 1, 16, 0) + Chunk("data", Le(7, 2) + Le(8, 2))), {7, 8}},
      // A block alignment wider than the samples is the frame's stride.
      {"padded frames",
       Riff(Fmt(1, 1, 16, 4) + Chunk("data", Le(7, 4) + Le(8, 4) + Le(9, 3))),
       {7, 8}},
      // "fact" promising more than the data: only the frames that are there.
      {"fact beyond data",
       Riff(Fmt(1, 1, 16) + Chunk("fact", Le(1000, 4)) + Chunk("data", Le(4, 2) + Le(5, 2) + "x")),
       {4, 5}},
      // A RIFF size past the end of the file (cut after the data) is no reason to refuse.
      {"RIFF size too large",
       "RIFF" + Le(100000, 4) + "WAVE" + Fmt(1, 1, 16) + Chunk("data", Le(-5, 2)),
       {-5}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RecordingPlatform platform;
    // Every successful load raises the size warning with the number of samples loaded.
    platform.Expect(MessageKind::Warning, SizeWarning(int(c.values.size())), "Tesmar");
    const Loaded loaded = Open(dir.Write("x.wav", c.file), platform);
    EXPECT_EQ(loaded.outcome, OpenOutcome::Loaded) << c.what;
    EXPECT_EQ(loaded.values, c.values) << c.what;
  }
}

TEST(WaveReader, RefusesWithItsMessagesAndKeepsNothing) {
  const std::string samples = Chunk("data", Le(1, 2) + Le(2, 2));
  using Box = std::pair<std::string, std::string>;
  const Box couldntOpen{"Couldn't open WAV file.", "Internal error."};
  const Box structure{"Incorrect .wav file structure.", "Error."};
  const Box bad{"Bad .wav file.", "Error."};
  const Box compressed{"This WAV file is of a compressed format. Tesmar can't read it.", "Error."};
  const auto bits = [](int n) -> Box {
    return {"The samples of this WAV file are " + std::to_string(n) +
                " bits in size, which Tesmar does not support. Tesmar reads PCM samples of 8, 16, "
                "24 or 32 bits and floating-point samples of 32 bits.",
            "Error."};
  };
  // A valid mono 16-bit file; the "not RIFF" case changes only its first four bytes.
  const std::string full = Riff(Fmt(1, 1, 16) + samples);
  // In "chunk past RIFF" the declared size 40 covers "WAVE" and the 26-byte fmt chunk, but only 10
  // of the 12 bytes of the data chunk. In "chunk size past the file" the RIFF size covers only the
  // bytes present, so the huge data size overruns it. A file whose RIFF and data sizes agree but
  // that is cut short is accepted instead, as the next test shows.
  const struct {
    const char* what;
    std::string file;
    std::vector<Box> boxes;
  } cases[] = {
      {"not RIFF",
       "RIFX" + full.substr(4),
       {{"Incorrect WAVE file structure.", "Incorrect structure."}, couldntOpen}},
      {"no fmt", Riff(samples), {structure, couldntOpen}},
      {"short fmt", Riff(Chunk("fmt ", Le(1, 2))), {structure, couldntOpen}},
      {"no channels", Riff(Fmt(1, 0, 16, 2) + samples), {structure, couldntOpen}},
      {"ADPCM with fact", Riff(Fmt(2, 1, 4) + Chunk("fact", Le(2, 4)) + samples), {compressed}},
      {"ADPCM without fact", Riff(Fmt(2, 1, 4) + samples), {structure, couldntOpen}},
      {"12-bit PCM", Riff(Fmt(1, 1, 12, 2) + samples), {bits(12)}},
      {"64-bit PCM", Riff(Fmt(1, 1, 64) + Chunk("data", Le(1, 8))), {bits(64)}},
      {"64-bit float", Riff(Fmt(3, 1, 64) + Chunk("data", Float(1) + Float(1))), {bits(64)}},
      {"extensible, other GUID",
       Riff(Fmt(0xFFFE, 1, 16, -1, Extensible(16, 2)) + Chunk("fact", Le(2, 4)) + samples),
       {compressed}},
      {"chunk past RIFF",
       "RIFF" + Le(4 + 26 + 10, 4) + "WAVE" + Fmt(1, 1, 16) + samples,
       {bad, couldntOpen}},
      {"chunk size past the file",
       Riff(Fmt(1, 1, 16) + "data" + Le(0xFFFFFFF0u, 4) + "ab"),
       {bad, couldntOpen}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RecordingPlatform platform;
    for (const auto& [text, caption] : c.boxes) platform.Expect(MessageKind::Error, text, caption);
    EXPECT_EQ(Open(dir.Write("x.wav", c.file), platform).outcome, OpenOutcome::NothingRead)
        << c.what;
  }

  // An empty "data" chunk is nothing to load, without a message; a missing file two boxes.
  RecordingPlatform platform;
  // A data chunk of zero bytes counts no samples, and the command loads nothing without raising
  // any box.
  EXPECT_EQ(Open(dir.Write("e.wav", Riff(Fmt(1, 1, 16) + Chunk("data", ""))), platform).outcome,
            OpenOutcome::NothingRead);
  platform.Expect(MessageKind::Error, "Internal Error, couln't open .wav file.", "Internal Error.");
  platform.Expect(MessageKind::Error, couldntOpen.first, couldntOpen.second);
  // Counting a missing file directly raises two boxes; the second is the same box that follows the
  // structural refusals above.
  EXPECT_EQ(CountWaveSamples((dir.path() / "none.wav").string(), platform), 0);
}

// A file cut off in its "data" chunk (its RIFF and "data" sizes promise more than the file holds)
// loads the whole frames before the cut, after a warning that counts the missing bytes.
TEST(WaveReader, ACutFileKeepsItsWholeFrames) {
  // These are three 16-bit stereo frames in 12 data bytes. Keeping all but 1 byte leaves two whole
  // frames. Keeping all but 6 leaves 6 bytes, 1.5 frames, so one whole frame. The second channel
  // gives 10, 20 or just 10.
  const std::string cut = Riff(Fmt(1, 2, 16) + Chunk("data", Le(1, 2) + Le(10, 2) + Le(2, 2) +
                                                                 Le(20, 2) + Le(3, 2) + Le(30, 2)));
  const struct {
    std::size_t kept;  // bytes of the file
    std::string missing;
    std::vector<float> values;
  } cases[] = {
      {cut.size() - 1, "1 byte of its sound data is", {10, 20}},
      {cut.size() - 6, "6 bytes of its sound data are", {10}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RecordingPlatform platform;
    // The warning counts the missing bytes, with the verb agreeing with that count, and names how
    // many whole samples are read.
    platform.Expect(MessageKind::Warning,
                    "This WAV file is cut short: " + c.missing + " missing. Tesmar reads the " +
                        std::to_string(c.values.size()) + " whole samples that are there.",
                    "Tesmar");
    platform.Expect(MessageKind::Warning, SizeWarning(int(c.values.size())), "Tesmar");
    const Loaded loaded = Open(dir.Write("cut.wav", cut.substr(0, c.kept)), platform);
    EXPECT_EQ(loaded.outcome, OpenOutcome::Loaded) << c.missing;
    EXPECT_EQ(loaded.values, c.values) << c.missing;
  }
}

TEST(WaveReader, ReadingPassFailuresLeaveNoSlotUnfilled) {
  TempDir dir;
  RecordingPlatform platform;
  std::vector<float> slots(4, -1);
  // More frames asked for than the file holds now (it changed after counting).
  const auto two = dir.Write("two.wav", Riff(Fmt(1, 1, 16) + Chunk("data", Le(1, 2) + Le(2, 2))));
  platform.Expect(MessageKind::Error, "Couldn't read WAV file.", "Error.");
  // The file holds two frames but three are asked for, so the read fails with a box.
  EXPECT_FALSE(ReadWaveSamples(two, slots.data(), 3, platform));
  // A float file with a sample that is not a number.
  const auto nan = dir.Write(
      "nan.wav", Riff(Fmt(3, 1, 32) +
                      Chunk("data", Float(1) + Float(std::numeric_limits<float>::quiet_NaN()))));
  platform.Expect(MessageKind::Error,
                  "This WAV file holds a sample that is not a finite number. Tesmar can't read it.",
                  "Error.");
  // A NaN sample in a float file is refused in the reading pass.
  EXPECT_FALSE(ReadWaveSamples(nan, slots.data(), 2, platform));
  // Never more stored than asked for.
  std::vector<float> one(3, -1);
  // Asking for one sample writes slot 1 only; slots 0 and 2 keep their -1.
  EXPECT_TRUE(ReadWaveSamples(two, one.data(), 1, platform));
  EXPECT_EQ(one, (std::vector<float>{-1, 1, -1}));
}

TEST(WaveReader, ReadsAcrossBlocks) {
  // More than one read block (1 MiB) of 16-bit stereo frames.
  const int frames = 300000;
  std::string data;
  for (int n = 0; n < frames; ++n) data += Le(n % 7, 2) + Le((n * 13) % 30011 - 15000, 2);
  TempDir dir;
  RecordingPlatform platform;
  const auto path = dir.Write("long.wav", Riff(Fmt(1, 2, 16) + Chunk("data", data)));
  // One sample is counted per frame, whatever the channel count.
  ASSERT_EQ(CountWaveSamples(path, platform), frames);
  std::vector<float> values(frames + 1);
  ASSERT_TRUE(ReadWaveSamples(path, values.data(), frames, platform));
  for (int n = 0; n < frames; ++n) ASSERT_EQ(values[n + 1], (n * 13) % 30011 - 15000) << n;
}

TEST(WaveWriter, WritesTheHeaderAndScaledBytes) {
  TempDir dir;
  RecordingPlatform platform;
  const auto path = (dir.path() / kTemporaryWaveName).string();
  const float series[] = {0, 2, 4, 6};  // slot 0 is not a sample
  ASSERT_EQ(SaveSeriesAsWave(series, 3, 32000, path, platform), 1);
  // The writer scales the series onto unsigned 8-bit mono samples, the smallest value to 0 and the
  // largest to 255, so 2, 4 and 6 become 0, 127 and 255. The header is 46 bytes. The RIFF size is
  // 41 = 4 + 26 + 8 + 3 data bytes. The fmt body is 18 bytes with cbSize 0, and the byte rate
  // equals the sample rate because each frame is one byte.
  const std::string expected = "RIFF" + Le(41, 4) + "WAVEfmt " + Le(18, 4) + Le(1, 2) + Le(1, 2) +
                               Le(32000, 4) + Le(32000, 4) + Le(1, 2) + Le(8, 2) + Le(0, 2) +
                               "data" + Le(3, 4) + std::string("\x00\x7F\xFF", 3);
  EXPECT_EQ(ReadAll(path), expected);

  // A constant series is silence; the file reads back as what was written.
  const float flat[] = {0, -3, -3, -3, -3, -3};
  ASSERT_EQ(SaveSeriesAsWave(flat, 5, 8000, path, platform), 1);
  // Sample bytes start after the 46-byte header. A constant series has no spread to scale and is
  // written as the byte 0x80.
  EXPECT_EQ(ReadAll(path).substr(46), std::string(5, '\x80'));
  std::vector<float> back(6);
  ASSERT_EQ(CountWaveSamples(path, platform), 5);
  ASSERT_TRUE(ReadWaveSamples(path, back.data(), 5, platform));
  // The 0x80 bytes read back as 128, since 8-bit samples are not re-centred. Slot 0 keeps its
  // initial 0.
  EXPECT_EQ(back, (std::vector<float>{0, 128, 128, 128, 128, 128}));

  // Values spread wider than a float range still reach both ends.
  const float wide[] = {0, -3e38f, 0, 3e38f};
  // The span from -3e38 to 3e38 exceeds the largest float, yet the ends still map to 0 and 255 and
  // zero maps to 127.
  ASSERT_EQ(SaveSeriesAsWave(wide, 3, 8000, path, platform), 1);
  EXPECT_EQ(ReadAll(path).substr(46), std::string("\x00\x7F\xFF", 3));
}

TEST(WaveWriter, ReportsAFileItCannotCreate) {
  TempDir dir;
  RecordingPlatform platform;
  platform.Expect(MessageKind::Error, "Internal error: couldn't create new .wav file.",
                  "Internal error.");
  platform.Expect(MessageKind::Error, "Can't open WAV file for writing.", "Internal error.");
  const float series[] = {0, 1, 2};
  // A path inside a directory that does not exist makes the writer raise both boxes and return 0
  // instead of 1.
  EXPECT_EQ(SaveSeriesAsWave(series, 2, 32000, (dir.path() / "no" / "x.wav").string(), platform),
            0);
}

}  // namespace
}  // namespace tesmar::input
