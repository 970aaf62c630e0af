// Sound files through libsndfile: WAV of every encoding, FLAC, Ogg/Vorbis, AIFF, AU, CAF and
// whatever else the installed library reads. One channel is kept (--channel N, else the last,
// as the plain WAV reader takes it) at the file's sampling rate. Normalisation is off, so
// integer encodings give their integer sample values, as plain WAV reading does.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Import.h"

namespace tesmar::input {

namespace {

// One block holds 65536 frames of every channel, read as doubles.
constexpr sf_count_t kFramesPerBlock = 1 << 16;

class SoundFile {
 public:
  explicit SoundFile(const std::string& path) {
    // On failure, sf_strerror(nullptr) reports why the last open failed.
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_)
      throw ImportError{path + " is not a sound file Tesmar can read: " + sf_strerror(nullptr) +
                        "."};
    // Turns off scaling to [-1, 1], so integer samples keep their integer values.
    sf_command(file_, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
  }
  ~SoundFile() { sf_close(file_); }
  // Copies are deleted because the destructor closes the handle, and a copy would close it a
  // second time.
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  SNDFILE* get() const { return file_; }
  const SF_INFO& info() const { return info_; }

 private:
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

class SoundReader : public ImportReader {
 public:
  SoundReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options) {
    // The file is opened here only to read its header and check the channel. Read opens it again
    // from the start.
    SoundFile file(path_);
    info_ = file.info();
    // A channel of 0 or less selects the last channel.
    channel_ = options_.channel > 0 ? options_.channel : info_.channels;
    if (channel_ > info_.channels)
      throw ImportError{"There is no channel " + std::to_string(channel_) + " in " + path_ +
                        ": it has " + std::to_string(info_.channels) + "."};
  }

  // The count is the frame count the header declares.
  std::int64_t Count() override { return info_.frames; }

  void Read(float* values, std::int64_t count) override {
    SoundFile file(path_);
    std::vector<double> block(static_cast<std::size_t>(kFramesPerBlock * info_.channels));
    std::int64_t n = 0;
    while (n < count) {
      const sf_count_t want = std::min<sf_count_t>(kFramesPerBlock, count - n);
      // Frames come interleaved; a result of 0 or less before count is reached means the file
      // ended early.
      const sf_count_t got = sf_readf_double(file.get(), block.data(), want);
      if (got <= 0)
        throw ImportError{path_ + " ended before its " + std::to_string(count) +
                          " frames: " + sf_strerror(file.get())};
      for (sf_count_t k = 0; k < got; ++k) {
        // Frame k, channel c sits at k * channels + c - 1. With 2 channels, channel 2 of the third
        // frame (k = 2) is index 5.
        const double v = block[static_cast<std::size_t>(k * info_.channels + channel_ - 1)];
        if (!(std::fabs(v) <= 1e9)) CheckedValue(v, "Frame " + std::to_string(n + 1));
        values[n++] = static_cast<float>(v);
      }
    }
  }

  double Rate() const override { return info_.samplerate; }
  std::string What() const override { return "channel " + std::to_string(channel_); }

 private:
  std::string path_;
  ImportOptions options_;
  SF_INFO info_{};
  int channel_ = 1;
};

}  // namespace

std::unique_ptr<ImportReader> MakeSoundReader(const std::string& path,
                                              const ImportOptions& options) {
  return std::make_unique<SoundReader>(path, options);
}

ImportPreview PreviewSound(const std::string& path) {
  SoundFile file(path);
  SF_FORMAT_INFO format{};
  // Only the major type is described, not the encoding; a null name is shown as empty text.
  format.format = file.info().format & SF_FORMAT_TYPEMASK;
  sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format);
  ImportPreview preview;
  preview.header = {"Channel", "Frames", "Rate (Hz)", "Format"};
  // Every channel gets one row, and all rows repeat the same frames, rate and format.
  for (int c = 1; c <= file.info().channels; ++c) {
    preview.rows.push_back({std::to_string(c), std::to_string(file.info().frames),
                            std::to_string(file.info().samplerate),
                            format.name ? format.name : ""});
  }
  return preview;
}

}  // namespace tesmar::input
