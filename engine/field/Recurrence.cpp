/*
 * Computes recurrence quantification measures window by window, and can also give a window's full
 * recurrence matrix or its .npy form. For window w, RuleOf builds the PairRule of rows and
 * columns, and RadiusOf sets the radius, either given or chosen for the rate.
 * ComputeRecurrenceWindow then feeds the recurrent pairs to a LineCounter, and to a network bit
 * matrix when asked. The pairs come from the rate pass's bits when no network is built, otherwise
 * band by band. RecurrenceAnalysis::Run repeats this for every window WindowsOf yields, after
 * Validate has refused settings the computation cannot take.
 */
#include "engine/field/Recurrence.h"

#include <cmath>
#include <cstdio>

#include "engine/field/RecurrenceLines.h"
#include "engine/field/RecurrenceNetwork.h"
#include "engine/field/RecurrencePairs.h"

namespace tesmar::field {

namespace {

constexpr const char* kCaption = "Recurrence Measures";

Message Refused(std::string text) {
  return {MessageKind::Error, std::move(text), kCaption};
}

bool Paired(const RecurrenceSettings& s) {
  return s.kind != RecurrenceKind::Auto;
}

// Gives 0 when no second series is set, so the length checks in Validate refuse it instead of
// reading through a null pointer.
long long OtherSamples(const RecurrenceSettings& s) {
  return s.other ? static_cast<long long>(s.other->size()) : 0;
}

// The rows and columns of window w, and the rule that finds its recurrent pairs.
PairRule RuleOf(const Signal& signal, const RecurrenceSettings& s, long long w) {
  // The windows are recomputed from the settings on every call, so a window's rule needs only w.
  const RecurrenceWindows ws = WindowsOf(signal, s);
  const long long start = w * ws.step;
  PairRule rule;
  rule.embedding = s.embedding;
  rule.kind = s.kind;
  rule.theiler = TheilerOf(s);
  // Window w starts at vector w step; the first series' samples begin at slot 1 of values(), while
  // the second series starts at index 0.
  rule.rows = {signal.values() + 1 + start, ws.length};
  if (Paired(s)) {
    // A cross plot without windows keeps every vector of the second series as a column, so its
    // matrix can be rectangular; windowed plots use the window length on both sides.
    const bool whole = s.kind == RecurrenceKind::Cross && s.window == 0;
    rule.cols = {s.other->data() + start, whole ? ws.cols : ws.length};
  } else {
    rule.cols = rule.rows;
  }
  return rule;
}

// `bits` receives the recurrent pairs when the selection could form them (not for joint
// recurrence, whose pairs must be within both radii).
double RadiusOf(const PairRule& rule, const RecurrenceSettings& s, bool second,
                RecurrenceBits* bits = nullptr) {
  if (!s.byRate) return s.radius;
  // A cross plot's rate ranks the pairs between the two series (not symmetric), and its bits serve
  // the cross plot itself.
  if (rule.kind == RecurrenceKind::Cross)
    return RateRadius(rule.rows, rule.cols, false, rule.embedding, rule.theiler, s.rate, bits);
  // Joint recurrence ranks each series against itself, second picking the columns, and only auto
  // recurrence hands on the bits.
  const VectorSet& v = second ? rule.cols : rule.rows;
  return RateRadius(v, v, true, rule.embedding, rule.theiler, s.rate,
                    rule.kind == RecurrenceKind::Auto ? bits : nullptr);
}

void AddLineMeasures(const LineHistograms& h, const RecurrenceSettings& s, RecurrenceMeasures& m) {
  // rr stays -1 when no pair is admissible.
  if (h.admissible > 0) m.rr = static_cast<double>(h.recurrent) / static_cast<double>(h.admissible);
  const LineMeasures d = MeasureLines(h.diagonal, s.minLine, h.recurrent);
  m.det = d.share;
  m.l = d.mean;
  m.lmax = d.longest;
  // DIV is the inverse of the longest diagonal line, -1 when there is none.
  m.div = d.longest > 0 ? 1.0 / d.longest : -1;
  m.entr = d.entropy;
  const LineMeasures v = MeasureLines(h.vertical, s.minVertical, h.recurrent);
  m.lam = v.share;
  m.tt = v.mean;
  m.vmax = v.longest;
  // White lines of any length from 1 give the mean recurrence time and its entropy.
  const LineMeasures t = MeasureLines(h.white, 1, 0);
  m.rtMean = t.mean;
  m.rte = t.entropy;
}

}  // namespace

// Unlike FieldNumber, non-finite values keep snprintf's spelling instead of becoming -1.
std::string RecurrenceNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

int TheilerOf(const RecurrenceSettings& s) {
  // A nonnegative setting wins. The default of 1 leaves out each vector's pair with itself (|i -
  // j| < 1 means i = j); a cross plot keeps its diagonal, which compares two series.
  if (s.theiler >= 0) return s.theiler;
  return s.kind == RecurrenceKind::Cross ? 0 : 1;
}

long long RecurrenceVectors(long long samples, const Embedding& e) {
  // Clamped at 0: a series no longer than the embedding's span has no vector.
  return std::max(0LL, samples - EmbeddingSpan(e));
}

RecurrenceWindows WindowsOf(const Signal& signal, const RecurrenceSettings& s) {
  RecurrenceWindows w;
  w.rows = RecurrenceVectors(signal.count(), s.embedding);
  w.cols = Paired(s) ? RecurrenceVectors(OtherSamples(s), s.embedding) : w.rows;
  // Windows of a cross plot run along both series: both are cut to the shorter one.
  const long long usable = s.window > 0 ? std::min(w.rows, w.cols) : w.rows;
  // Window 0 takes every usable vector, and a longer window is cut to them.
  w.length = s.window > 0 ? std::min<long long>(s.window, usable) : usable;
  // Step 0 makes windows abut, and step is at least 1 even when length is 0.
  w.step = s.step > 0 ? s.step : std::max(1LL, w.length);
  // Example: 1000 usable vectors, window 300 and step 100 give (1000 - 300) / 100 + 1 = 8 windows,
  // starting at 0, 100, ..., 700.
  w.count = w.length > 0 ? (usable - w.length) / w.step + 1 : 0;
  return w;
}

double RecurrenceWindowWork(const Signal& signal, const RecurrenceSettings& s) {
  // Each window reports progress once per row, so its work is its length.
  return static_cast<double>(WindowsOf(signal, s).length);
}

double RecurrenceRadius(const Signal& signal, const RecurrenceSettings& s, long long w,
                        bool second) {
  return RadiusOf(RuleOf(signal, s, w), s, second);
}

std::optional<RecurrenceMeasures> ComputeRecurrenceWindow(const Signal& signal,
                                                          const RecurrenceSettings& s, long long w,
                                                          Feedback& feedback, double progressBase) {
  PairRule rule = RuleOf(signal, s, w);
  RecurrenceMeasures m;
  // Both numbers are 1-based: window 2 at step 100 covers vectors 201 to 200 + length.
  m.start = w * WindowsOf(signal, s).step + 1;
  m.end = m.start + rule.rows.n - 1;
  RecurrenceBits bits;
  // The first radius may fill bits with pairs the rate pass already found; the joint plot's second
  // radius is found without bits.
  rule.radius = RadiusOf(rule, s, false, &bits);
  if (s.kind == RecurrenceKind::Joint) rule.otherRadius = RadiusOf(rule, s, true);
  m.radius = rule.radius;

  LineCounter lines(rule.Rows(), rule.Cols(), rule.theiler, rule.Symmetric());
  std::optional<BitMatrix> network;
  if (s.network) network.emplace(rule.Rows());
  // Progress counts finished rows on top of this window's base, and the callback returns false
  // once cancelled.
  const auto progress = [&](long long rowsDone) {
    feedback.SetProgress(progressBase + static_cast<double>(rowsDone));
    return !feedback.Canceled();
  };
  // Without a network, the lines are counted from the selection's bits straight away.
  const bool finished = !network && BitsServe(rule, &bits)
                            ? lines.CountBits(bits, progress)
                            : ForEachRowBand(
                                  rule, PairMethod::Auto,
                                  [&](long long first, const std::vector<std::vector<int>>& band) {
                                    lines.Band(first, band);
                                    if (network)
                                      for (std::size_t r = 0; r < band.size(); ++r) {
                                        const long long row = first + static_cast<long long>(r);
                                        for (int j : band[r])
                                          if (j != row) {
                                            network->Set(row, j);
                                            network->Set(j, row);
                                          }
                                      }
                                  },
                                  progress, &bits);
  // A cancelled window yields nothing, even when some lines were counted.
  if (!finished) return std::nullopt;
  AddLineMeasures(lines.Finish(), s, m);
  if (network) {
    NetworkMeasures net;
    // A lambda without captures converts to a plain function pointer, and the feedback travels
    // through the void pointer.
    const auto cancelled = [](void* f) { return static_cast<Feedback*>(f)->Canceled(); };
    if (!MeasureNetwork(*network, net, cancelled, &feedback)) return std::nullopt;
    m.density = net.density;
    m.transitivity = net.transitivity;
    m.clustering = net.clustering;
    m.pathLength = net.pathLength;
  }
  return m;
}

std::vector<unsigned char> RecurrenceMatrix(const Signal& signal, const RecurrenceSettings& s,
                                            long long w) {
  PairRule rule = RuleOf(signal, s, w);
  // The radii are found as in ComputeRecurrenceWindow but without bits, so the matrix is always
  // filled from the row bands.
  rule.radius = RadiusOf(rule, s, false);
  if (s.kind == RecurrenceKind::Joint) rule.otherRadius = RadiusOf(rule, s, true);
  const long long cols = rule.Cols();
  std::vector<unsigned char> matrix(static_cast<std::size_t>(rule.Rows() * cols), 0);
  ForEachRowBand(
      rule, PairMethod::Auto,
      [&](long long first, const std::vector<std::vector<int>>& band) {
        for (std::size_t r = 0; r < band.size(); ++r) {
          const long long row = first + static_cast<long long>(r);
          for (int j : band[r]) {
            matrix[static_cast<std::size_t>(row * cols + j)] = 1;
            if (rule.Symmetric()) matrix[static_cast<std::size_t>(j * cols + row)] = 1;
          }
        }
      },
      [](long long) { return true; });
  return matrix;
}

std::string NpyBytes(const std::vector<unsigned char>& matrix, long long rows, long long cols) {
  std::string header = "{'descr': '|u1', 'fortran_order': False, 'shape': (" +
                       std::to_string(rows) + ", " + std::to_string(cols) + "), }";
  // Magic, version 1.0, a 16-bit length; the header padded so the data start on 64 bytes.
  const std::size_t total = 10 + header.size() + 1;
  header.append((64 - total % 64) % 64, ' ');
  header += '\n';
  // The explicit length keeps the trailing zero byte that a C string would drop.
  std::string out("\x93NUMPY\x01\x00", 8);
  // The 16-bit header length is written low byte first.
  out += static_cast<char>(header.size() & 0xff);
  out += static_cast<char>(header.size() >> 8);
  out += header;
  out.append(reinterpret_cast<const char*>(matrix.data()), matrix.size());
  return out;
}

std::string RecurrenceResultFile(const RecurrenceSettings& s, const RecurrenceResult& r) {
  std::string out = "start,end,radius,RR,DET,L,Lmax,DIV,ENTR,LAM,TT,Vmax,RTmean,RTE";
  // The network columns appear only when the settings ask for a network, matching the rows written
  // below.
  if (s.network) out += ",density,transitivity,clustering,path_length";
  out += "\r\n";
  for (const RecurrenceMeasures& m : r.windows) {
    out += std::to_string(m.start) + "," + std::to_string(m.end);
    // The order of these values must match the header line.
    for (double v : {m.radius, m.rr, m.det, m.l, m.lmax, m.div, m.entr, m.lam, m.tt, m.vmax,
                     m.rtMean, m.rte}) {
      out += ',';
      out += RecurrenceNumber(v);
    }
    if (s.network)
      for (double v : {m.density, m.transitivity, m.clustering, m.pathLength}) {
        out += ',';
        out += RecurrenceNumber(v);
      }
    out += "\r\n";
  }
  return out;
}

RecurrenceSettings RecurrenceAnalysis::Clamp(Settings s, const Signal&) {
  s.embedding.dimension = std::max(1, s.embedding.dimension);
  s.embedding.delay = std::max(1, s.embedding.delay);
  s.minLine = std::max(1, s.minLine);
  s.minVertical = std::max(1, s.minVertical);
  // A negative window or step becomes 0: all vectors, or windows that abut.
  s.window = std::max(0, s.window);
  s.step = std::max(0, s.step);
  // The Theiler default is written into the settings, so later TheilerOf calls see an explicit
  // value.
  if (s.theiler < 0) s.theiler = TheilerOf(s);
  return s;
}

std::optional<Message> RecurrenceAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (Paired(s) && !s.other) return Refused("Cross and joint recurrence need a second series.");
  // Negated so that a NaN rate is refused too.
  if (s.byRate && !(s.rate > 0 && s.rate <= 1))
    return Refused("The recurrence rate must be a fraction above 0 and at most 1.");
  // Only NaN is refused here; a negative or infinite radius passes.
  if (!s.byRate && std::isnan(s.radius)) return Refused("The radius is not a number.");
  const long long n = RecurrenceVectors(signal.count(), s.embedding);
  if (n < 1 || (Paired(s) && RecurrenceVectors(OtherSamples(s), s.embedding) < 1))
    return Refused("The series is shorter than one delay vector of the embedding.");
  // A joint pair uses the same start in both series, so their lengths must agree.
  if (s.kind == RecurrenceKind::Joint && OtherSamples(s) != signal.count())
    return Refused("Joint recurrence needs two series of the same length; they have " +
                   std::to_string(signal.count()) + " and " + std::to_string(OtherSamples(s)) +
                   " values.");
  if (s.network && s.kind == RecurrenceKind::Cross)
    return Refused(
        "Recurrence-network measures need an auto- or joint-recurrence matrix, not a "
        "cross-recurrence matrix.");
  const RecurrenceWindows ws = WindowsOf(signal, s);
  const long long length = ws.length;
  // Example: 50001 vectors report 50001^2 / 8 / 1000000 = 312 MB.
  if (s.network && length > kMaxNetworkVectors)
    return Refused("A recurrence network of " + std::to_string(length) +
                   " vectors would need a bit matrix of " +
                   std::to_string(length * length / 8 / 1000000) + " MB; at most " +
                   std::to_string(kMaxNetworkVectors) +
                   " vectors per window are allowed. Choose a window.");
  // Column indices travel as int in the row bands, so neither side may exceed INT_MAX vectors.
  if (std::max(ws.rows, ws.cols) > 2147483647LL)
    return Refused("The series is too long for a recurrence matrix.");
  return std::nullopt;
}

Outcome<RecurrenceResult> RecurrenceAnalysis::Run(const Signal& signal, const Settings& s,
                                                  Feedback& feedback, const OnStep<Step>& onStep) {
  return GuardedRun<RecurrenceAnalysis>(signal, s, [&]() -> std::optional<RecurrenceResult> {
    const RecurrenceWindows ws = WindowsOf(signal, s);
    const double work = RecurrenceWindowWork(signal, s);
    // Each window's progress is its length, and window w starts at w times that.
    feedback.Start(work * static_cast<double>(ws.count));
    RecurrenceResult result;
    for (long long w = 0; w < ws.count; ++w) {
      auto m = ComputeRecurrenceWindow(signal, s, w, feedback, work * static_cast<double>(w));
      // A cancelled window ends the run with no result, although earlier windows have already gone
      // to onStep.
      if (!m) return std::nullopt;
      if (onStep) onStep(*m);
      result.windows.push_back(*m);
    }
    return result;
  });
}

}  // namespace tesmar::field
