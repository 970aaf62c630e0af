#pragma once
// Recurrence quantification as the literature defines it (Marwan, Romano, Thiel & Kurths,
// Physics Reports 438, 2007), on the full recurrence matrix of each window: auto, cross or joint
// recurrence, a threshold given or set by a fixed recurrence rate, a Theiler window, and the
// recurrence-network measures of Donner et al. (2010). The matrix is never held: each window's
// recurrent pairs come row by row (RecurrencePairs.h) and their lines are counted as they pass
// (RecurrenceLines.h), so memory stays O(n) except for the network's bit matrix and the bits a
// fixed rate's pass over every pair keeps of a dense plot (RecurrenceBits.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/Embedding.h"
#include "engine/input/Signal.h"

namespace tesmar::field {

enum class RecurrenceKind { Auto = 0, Cross = 1, Joint = 2 };

struct RecurrenceSettings {
  Embedding embedding;  // dimension 1, delay 1, Euclidean
  bool byRate = true;   // the radius is the distance that gives `rate`
  double rate = 0.05;   // a fraction of the admissible pairs
  double radius = 0;    // used when !byRate
  int theiler = -1;     // pairs with |i - j| < theiler are left out; -1: 1, or 0 for cross
  int minLine = 2, minVertical = 2;
  int window = 0, step = 0;  // vectors per window (0: all) and between starts (0: window)
  RecurrenceKind kind = RecurrenceKind::Auto;
  // The second series of cross and joint recurrence, its samples from index 0.
  std::shared_ptr<const std::vector<float>> other;
  bool network = false;
};

// The measures of one window; -1 where a measure is undefined for it.
struct RecurrenceMeasures {
  long long start = 0, end = 0;  // its first and last vector, 1-based
  double radius = 0;
  double rr = -1, det = -1, l = -1, lmax = -1, div = -1, entr = -1;
  double lam = -1, tt = -1, vmax = -1, rtMean = -1, rte = -1;
  double density = -1, transitivity = -1, clustering = -1, pathLength = -1;
};

struct RecurrenceResult {
  std::vector<RecurrenceMeasures> windows;
};

// A window's measures reported as soon as they are known.
using RecurrenceStep = RecurrenceMeasures;

// The largest window a network is computed for: its bit matrix takes n^2 / 8 bytes.
inline constexpr long long kMaxNetworkVectors = 50000;

// The Theiler window in use: the setting, or its default for the kind.
int TheilerOf(const RecurrenceSettings& s);
// Delay vectors of the series (and of the second series, which windows and joint recurrence
// cut to the same length) and the windows over them.
long long RecurrenceVectors(long long samples, const Embedding& e);
struct RecurrenceWindows {
  long long rows = 0, cols = 0;  // vectors of the first and the second series in use
  long long length = 0, step = 0, count = 0;
};
RecurrenceWindows WindowsOf(const Signal& signal, const RecurrenceSettings& s);

// The measures of window w, computed exactly as in a whole run; nullopt when cancelled.
// progressBase is where this window's progress starts (of a total the caller announced).
std::optional<RecurrenceMeasures> ComputeRecurrenceWindow(const Signal& signal,
                                                          const RecurrenceSettings& s, long long w,
                                                          Feedback& feedback,
                                                          double progressBase = 0);
// The work of one window, in units of the progress reported.
double RecurrenceWindowWork(const Signal& signal, const RecurrenceSettings& s);

// The recurrence (cross, joint) matrix of window w, row-major, 1 for a recurrent pair.
std::vector<unsigned char> RecurrenceMatrix(const Signal& signal, const RecurrenceSettings& s,
                                            long long w);
// The same as a NumPy .npy file (uint8, C order, rows x cols).
std::string NpyBytes(const std::vector<unsigned char>& matrix, long long rows, long long cols);

// The radius of window w: the given one, or the one the recurrence rate selects (of the first
// series; second = true gives the second series' own radius for joint recurrence).
double RecurrenceRadius(const Signal& signal, const RecurrenceSettings& s, long long w,
                        bool second = false);

// A measure as the result file and the fields write it: up to 9 significant digits.
std::string RecurrenceNumber(double v);

// The result file: a header line and one line per window, CR LF line ends.
std::string RecurrenceResultFile(const RecurrenceSettings& s, const RecurrenceResult& r);

struct RecurrenceAnalysis {
  using Settings = RecurrenceSettings;
  using Result = RecurrenceResult;
  using Step = RecurrenceStep;
  static Settings Defaults(const Signal&) { return {}; }
  // Brings numbers into their ranges: dimension and delay at least 1, lines at least 1, the
  // window at most the vectors there are.
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r) {
    return RecurrenceResultFile(s, r);
  }
};

}  // namespace tesmar::field
