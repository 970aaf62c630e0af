// Biomedical recordings (EDF, EDF+, BDF, GDF and the other formats BioSig reads): one signal,
// by label or number (--signal), in physical units at its own sampling rate. BioSig hands
// channels of a lower rate back repeated up to the record's rate; taking every step-th sample
// undoes that, so the series holds the samples as recorded.

#include <biosig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/input/Import.h"
#include "engine/input/RecordingLayout.h"

namespace tesmar::input {

namespace {

struct Recording {
  explicit Recording(const std::string& path) {
    CheckRecordingLayout(path);
    hdr = sopen(path.c_str(), "r", nullptr);
    // sopen can hand back a header that carries an error, so both a null header and a flagged one
    // are refused. A flagged one is closed and freed here, because the destructor never runs when
    // the constructor throws.
    if (!hdr || biosig_check_error(hdr)) {
      std::string why;
      if (hdr) {
        // The message is copied into why before it is released with std::free.
        if (char* msg = biosig_get_errormsg(hdr)) {
          why = std::string(": ") + msg;
          std::free(msg);
        }
        sclose(hdr);
        destructHDR(hdr);
      }
      throw ImportError{path + " is not a recording Tesmar can read" + why + "."};
    }
  }
  // The header was opened by the constructor and copies are deleted, so each Recording closes and
  // frees one header exactly once.
  ~Recording() {
    sclose(hdr);
    destructHDR(hdr);
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  HDRTYPE* hdr;
};

// Labels may carry trailing whitespace, which is dropped so they compare and print as written:
// "EEG Fz   " becomes "EEG Fz".
std::string LabelOf(const CHANNEL_TYPE& c) {
  std::string label = c.Label;
  while (!label.empty() && std::isspace(static_cast<unsigned char>(label.back()))) label.pop_back();
  return label;
}

// Compares without regard to case, so --signal eeg fz finds "EEG Fz". The sizes are checked first
// because std::equal reads only a's length from b.
bool SameLabel(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads one BioSig channel. The constructor opens the recording only to choose the channel and
// derive the stride, rate and counts, then closes it again. Read reopens the recording, so the two
// passes share only these fields.
class BiosigReader : public ImportReader {
 public:
  BiosigReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options) {
    Recording rec(path_);
    HDRTYPE* h = rec.hdr;
    channel_ = Choose(h);
    const CHANNEL_TYPE& c = h->CHANNEL[channel_];
    label_ = LabelOf(c);
    const std::uint32_t spr = c.SPR;
    // A channel with no samples, an empty record or a negative record count leaves no series to
    // read.
    if (spr == 0 || h->SPR == 0 || h->NRec < 0)
      throw ImportError{"The signal " + std::to_string(channel_ + 1) + " (" + label_ + ") of " +
                        path_ + " has no regular samples."};
    // Example: a record of 256 samples and a channel of 64 give step 4. At 256 Hz the rate is then
    // 64 Hz, with 64 samples kept per record. When the ratio is not whole, step stays 1 and every
    // sample is kept at the record's rate.
    step_ = h->SPR % spr == 0 ? h->SPR / spr : 1;
    rate_ = h->SampleRate / static_cast<double>(step_);
    records_ = h->NRec;
    perRecord_ = h->SPR / step_;
  }

  // Derived from the header alone, so counting reads no samples.
  std::int64_t Count() override { return records_ * perRecord_; }

  void Read(float* values, std::int64_t count) override {
    // A fresh open, since the constructor's Recording was closed when the constructor returned.
    Recording rec(path_);
    HDRTYPE* h = rec.hdr;
    // Only the chosen channel is switched on, so each block holds that channel's samples in order.
    // UCAL 0 keeps the scaling to physical units.
    for (int k = 0; k < h->NS; ++k) h->CHANNEL[k].OnOff = k == channel_ ? 1 : 0;
    h->FLAG.UCAL = 0;
    h->FLAG.ROW_BASED_CHANNELS = 0;
    // The number of records per sread, so that a block holds about 65536 samples. A record of 256
    // samples gives 256 records a call, and a record above 65536 samples still gives 1.
    const std::int64_t chunk = std::max<std::int64_t>(1, 65536 / h->SPR);
    std::int64_t n = 0;
    for (std::int64_t r = 0; r < records_ && n < count; r += chunk) {
      const std::size_t want = static_cast<std::size_t>(std::min(chunk, records_ - r));
      // Reads from record r into BioSig's own block, which is taken from h->data.block below.
      const std::size_t got = sread(nullptr, static_cast<std::size_t>(r), want, h);
      if (got == 0 || biosig_check_error(h))
        throw ImportError{path_ + " ended before its " + std::to_string(records_) + " records."};
      const biosig_data_type* block = h->data.block;
      const std::size_t samples = got * h->SPR;
      // Taking every step_-th sample (k = 0, 4, 8 for step 4) drops the repeats. The loop stops as
      // soon as count values are filled.
      for (std::size_t k = 0; k < samples && n < count; k += step_) {
        const double v = block[k];
        // The quick test passes ordinary values but fails for NaN, infinity or anything beyond
        // 1e9. CheckedValue is therefore called only for values it refuses, and it throws naming
        // the sample, signal and label.
        if (!(std::fabs(v) <= 1e9))
          CheckedValue(v, "Sample " + std::to_string(n + 1) + " of signal " +
                              std::to_string(channel_ + 1) + " (" + label_ + ")");
        values[n++] = static_cast<float>(v);
      }
    }
    // Reached when the records ran out before count samples were filled.
    if (n < count)
      throw ImportError{path_ + " ended before its " + std::to_string(count) + " samples."};
  }

  double Rate() const override { return rate_; }
  std::string What() const override {
    return "signal " + std::to_string(channel_ + 1) + " (" + label_ + ")";
  }

 private:
  // Without --signal, the first channel BioSig has switched on is taken. Given text is matched
  // first as a label, ignoring case, and only then as a number from 1. A label such as "2"
  // therefore wins over signal 2, and anything else throws with the list of labels.
  int Choose(HDRTYPE* h) const {
    const std::string& s = options_.signal;
    if (s.empty()) {
      for (int k = 0; k < h->NS; ++k)
        if (h->CHANNEL[k].OnOff) return k;
      throw ImportError{path_ + " holds no signal."};
    }
    for (int k = 0; k < h->NS; ++k)
      if (SameLabel(LabelOf(h->CHANNEL[k]), s)) return k;
    // PositiveNumber gives 0 for text that is not a number, and the range test also rejects
    // numbers past the last channel.
    if (const std::int64_t n = PositiveNumber(s); n >= 1 && n <= h->NS)
      return static_cast<int>(n - 1);
    std::string known;
    for (int k = 0; k < h->NS; ++k) known += (k ? ", " : "") + LabelOf(h->CHANNEL[k]);
    throw ImportError{"There is no signal \"" + s + "\" in " + path_ +
                      ". Its signals are: " + known + "."};
  }

  std::string path_;
  ImportOptions options_;
  int channel_ = 0;
  std::string label_;
  // step_ is the stride through each record's samples, and perRecord_ is the number of samples
  // kept from one record.
  std::uint32_t step_ = 1, perRecord_ = 0;
  std::int64_t records_ = 0;
  double rate_ = 0;
};

}  // namespace

std::unique_ptr<ImportReader> MakeBiosigReader(const std::string& path,
                                               const ImportOptions& options) {
  return std::make_unique<BiosigReader>(path, options);
}

// Gives one row per channel, whether or not it is switched on. The rate is the record rate times
// channel samples over record samples: 256 Hz * 64 / 256 = 64 Hz. It is 0 when the record has no
// samples, which avoids dividing by zero.
ImportPreview PreviewBiosig(const std::string& path) {
  Recording rec(path);
  HDRTYPE* h = rec.hdr;
  ImportPreview preview;
  preview.header = {"Signal", "Label", "Unit", "Rate (Hz)", "Samples"};
  for (int k = 0; k < h->NS; ++k) {
    CHANNEL_TYPE& c = h->CHANNEL[k];
    const double rate = h->SPR ? h->SampleRate * c.SPR / h->SPR : 0;
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%g", rate);
    const char* unit = biosig_channel_get_physdim(&c);
    preview.rows.push_back({std::to_string(k + 1), LabelOf(c), unit ? unit : "", rateText,
                            std::to_string(static_cast<long long>(h->NRec) * c.SPR)});
  }
  return preview;
}

}  // namespace tesmar::input
