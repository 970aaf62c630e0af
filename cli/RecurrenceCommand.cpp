// tesmar-batch recurrence: recurrence quantification as the literature defines it, on the full
// matrix of each window, with cross and joint recurrence and recurrence networks.

#include <array>
#include <cstdio>

#include "cli/AnalysisCommand.h"
#include "cli/InMemory.h"
#include "cli/Mpi.h"
#include "cli/SharedRun.h"
#include "engine/field/Recurrence.h"
#include "engine/platform/FileWrite.h"

namespace tesmar::cli {

namespace {

using field::RecurrenceAnalysis;
using field::RecurrenceKind;
using field::RecurrenceMeasures;
using field::RecurrenceResult;
using field::RecurrenceSettings;
using S = RecurrenceSettings;

// start and end plus sixteen measures. Pack, Unpack and the gather width all rely on this count.
constexpr int kRecordWidth = 18;

// Where --matrix writes, for the run on this thread.
thread_local std::optional<std::string> matrixFile;

// The order here must match Unpack's. start and end pass through double, which holds them exactly
// up to 2^53.
std::array<double, kRecordWidth> Pack(const RecurrenceMeasures& m) {
  return {static_cast<double>(m.start),
          static_cast<double>(m.end),
          m.radius,
          m.rr,
          m.det,
          m.l,
          m.lmax,
          m.div,
          m.entr,
          m.lam,
          m.tt,
          m.vmax,
          m.rtMean,
          m.rte,
          m.density,
          m.transitivity,
          m.clustering,
          m.pathLength};
}

RecurrenceMeasures Unpack(const double* v) {
  RecurrenceMeasures m;
  m.start = static_cast<long long>(v[0]);
  m.end = static_cast<long long>(v[1]);
  double* fields[] = {&m.radius,  &m.rr,           &m.det,        &m.l,         &m.lmax,   &m.div,
                      &m.entr,    &m.lam,          &m.tt,         &m.vmax,      &m.rtMean, &m.rte,
                      &m.density, &m.transitivity, &m.clustering, &m.pathLength};
  // Copies v[2] through v[17] into the sixteen double fields, in the order of the fields array
  // above.
  for (int k = 0; k < kRecordWidth - 2; ++k) *fields[k] = v[k + 2];
  return m;
}

// The windows shared among the processes of an MPI job: window w goes to rank w mod K, and is
// computed exactly as in one process (its own threshold), so the file has the same bytes.
Outcome<RecurrenceResult> SharedRun(const Signal& signal, const S& s, Feedback& feedback) {
  const long long windows = field::WindowsOf(signal, s).count;
  const auto part = [&]() -> std::optional<std::vector<RecurrenceMeasures>> {
    const WorkShare share = MyShare();
    const double work = field::RecurrenceWindowWork(signal, s);
    // Progress is started with the whole job's work, and window w reports from offset work * w.
    // With 4 windows and 2 ranks, rank 1 computes windows 1 and 3, starting at offsets work and 3
    // * work.
    feedback.Start(work * static_cast<double>(windows));
    std::vector<RecurrenceMeasures> mine;
    // Round-robin: window w belongs to the rank with w mod parts == part.
    for (long long w = share.part; w < windows; w += share.parts) {
      auto m =
          field::ComputeRecurrenceWindow(signal, s, w, feedback, work * static_cast<double>(w));
      // A cancelled window drops this process's whole part; ShareStopped then turns that into a
      // cancel on every process.
      if (!m) return std::nullopt;
      mine.push_back(*m);
    }
    return mine;
  };
  return SharedJob<RecurrenceAnalysis>(
      signal, s, feedback, messages::InvalidOptionsTitle, part,
      [&](const std::vector<RecurrenceMeasures>& mine) {
        // Rank 0 receives every window's record in window order, and the other processes get an
        // empty list.
        return GatherRecords(mine, static_cast<long>(windows), Pack, Unpack);
      },
      [](std::vector<RecurrenceMeasures> all) {
        return Outcome<RecurrenceResult>::Done({std::move(all)});
      });
}

// --cross and --joint name the second series; it is read like FILE, by rank 0 of a shared run.
bool LoadSecond(const Arguments& args, S& s, StderrPlatform& platform) {
  // Auto recurrence needs no second series.
  if (s.kind == RecurrenceKind::Auto) return true;
  const std::string option = s.kind == RecurrenceKind::Cross ? "--cross" : "--joint";
  Signal second;
  // Only the process that speaks reads the file; the others pass an empty series and false.
  // ShareSeries runs on every process, and a false result ends the load.
  const bool loaded = mpi::Speaks() && LoadOptionSeries(args, option, second, platform);
  if (!mpi::ShareSeries(second, loaded)) return false;
  // Copies count() values starting at values()[1], so s.other is indexed from 0.
  s.other = std::make_shared<std::vector<float>>(second.values() + 1,
                                                 second.values() + 1 + second.count());
  return true;
}

double Real(const Arguments& a, const std::string& name) {
  return ParseReal(a, name);
}

}  // namespace

Command RecurrenceCommand() {
  AnalysisCommandSpec<RecurrenceAnalysis> spec(AnalysisId::Recurrence);
  // Each option checks for the other: given both, whichever handler runs first throws.
  const auto second = [](RecurrenceKind kind, const char* other) {
    return [kind, other](const Arguments& a, S& s) {
      if (a.has(other)) throw UsageError{"--cross and --joint cannot be given together"};
      s.kind = kind;
    };
  };
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension (1)", &S::embedding,
                &Embedding::dimension),
      IntOption("--delay", "T", "time delay (1)", &S::embedding, &Embedding::delay),
      {{"--norm", "NAME", "euclidean|max|min (euclidean)"},
       [](const Arguments& a, S& s) {
         // The array order must match the name list: euclidean, max, min.
         constexpr Norm norms[] = {Norm::Euclidean, Norm::Maximum, Norm::Minimum};
         s.embedding.norm = norms[a.choice("--norm", {"euclidean", "max", "min"}, 0)];
       }},
      {{"--radius", "E", "recurrence threshold, an absolute distance"},
       [](const Arguments& a, S& s) {
         // --radius switches off rate mode. The two options cannot be combined, so the handler
         // refuses when --recurrence-rate is also present.
         if (a.has("--recurrence-rate"))
           throw UsageError{"--radius and --recurrence-rate cannot be given together"};
         s.byRate = false;
         s.radius = Real(a, "--radius");
       }},
      {{"--recurrence-rate", "P",
        "the radius that makes this fraction of the pairs recurrent (0.05 without --radius)"},
       [](const Arguments& a, S& s) { s.rate = Real(a, "--recurrence-rate"); }},
      IntOption("--theiler", "W",
                "pairs with |i - j| < W are left out (1: the line of identity; 0 for --cross)",
                &S::theiler),
      IntOption("--line", "L", "shortest diagonal line counted (2)", &S::minLine),
      IntOption("--vertical", "V", "shortest vertical line counted (2)", &S::minVertical),
      IntOption("--window", "W", "delay vectors per window (all)", &S::window),
      IntOption("--step", "S", "vectors between the starts of windows (the window)", &S::step),
      {{"--cross", "FILE2", "cross recurrence of FILE's vectors against FILE2's"},
       second(RecurrenceKind::Cross, "--joint")},
      {{"--joint", "FILE2", "joint recurrence of FILE and FILE2 (of the same length)"},
       second(RecurrenceKind::Joint, "--cross")},
      {{"--network", "", "add the recurrence-network measures (at most 50000 vectors a window)"},
       [](const Arguments&, S& s) { s.network = true; }},
      {{"--matrix", "OUT.npy", "write the matrix of the first window as a NumPy uint8 array"},
       [](const Arguments& a, S&) { matrixFile = *a.text("--matrix"); }},
  };
  spec.details =
      "Distances of delay vectors in double precision. The radius set by --recurrence-rate P is\n"
      "the k-th smallest distance of the admissible ordered pairs, k the nearest integer to P\n"
      "times their number (at least 1), found anew in each window; with --joint each series has\n"
      "its own. Pairs inside the Theiler window are never recurrent and in no denominator.\n"
      "Measures on the whole matrix (both triangles): RR, DET, L, Lmax, DIV, ENTR (natural\n"
      "logarithm), LAM, TT, Vmax, RTmean and RTE (white vertical lines between two recurrent\n"
      "points); -1 where a measure is undefined.\n"
      "Result file: 'start,end,radius,RR,DET,L,Lmax,DIV,ENTR,LAM,TT,Vmax,RTmean,RTE' (and\n"
      "',density,transitivity,clustering,path_length' with --network), one line per window,\n"
      "9 significant digits; CR LF line ends.\n"
      "Fields (one window): radius, recurrence_rate, determinism, mean_line, max_line,\n"
      "divergence, entropy, laminarity, trapping_time, max_vertical, mean_recurrence_time,\n"
      "recurrence_time_entropy (and density, transitivity, clustering, path_length).";
  spec.load = LoadSecond;
  spec.fields = [](FieldPrinter& p, const S& s, const RecurrenceResult& r) {
    // Fields are printed only for a single window; with several windows only the result file holds
    // the measures.
    if (r.windows.size() != 1) return;
    const RecurrenceMeasures& m = r.windows.front();
    const std::pair<const char*, double> fields[] = {{"radius", m.radius},
                                                     {"recurrence_rate", m.rr},
                                                     {"determinism", m.det},
                                                     {"mean_line", m.l},
                                                     {"max_line", m.lmax},
                                                     {"divergence", m.div},
                                                     {"entropy", m.entr},
                                                     {"laminarity", m.lam},
                                                     {"trapping_time", m.tt},
                                                     {"max_vertical", m.vmax},
                                                     {"mean_recurrence_time", m.rtMean},
                                                     {"recurrence_time_entropy", m.rte}};
    for (const auto& [name, value] : fields) p.Print(name, field::RecurrenceNumber(value));
    // The network measures are printed only when --network filled them in.
    if (!s.network) return;
    p.Print("density", field::RecurrenceNumber(m.density));
    p.Print("transitivity", field::RecurrenceNumber(m.transitivity));
    p.Print("clustering", field::RecurrenceNumber(m.clustering));
    p.Print("path_length", field::RecurrenceNumber(m.pathLength));
  };
  spec.run = [](const Signal& signal, const S& s, Feedback& feedback) {
    auto outcome = SharedRun(signal, s, feedback);
    // The matrix is written only after a successful result, only when --matrix was given, and only
    // by the process that speaks.
    if (outcome.result && matrixFile && mpi::Speaks()) {
      const field::RecurrenceWindows ws = field::WindowsOf(signal, s);
      // Cross recurrence without --window has as many columns as ws.cols. Otherwise the matrix is
      // square with ws.length sides.
      const long long cols = s.kind == RecurrenceKind::Cross && s.window == 0 ? ws.cols : ws.length;
      // Only window 0's matrix is computed again here and written.
      const auto bytes = field::NpyBytes(field::RecurrenceMatrix(signal, s, 0), ws.length, cols);
      // When the write fails, the computed result is dropped and replaced by a file-writing error,
      // so the run does not end as a success.
      if (const auto failure = WriteFileAtomically(*matrixFile, bytes)) {
        outcome.error =
            Message{MessageKind::Error, CouldntWriteFileText(*matrixFile, failure->reason),
                    "File writing error"};
        outcome.result.reset();
      }
    }
    return outcome;
  };
  spec.mpiNote = "its windows";
  Command c = MakeAnalysisCommand(std::move(spec));
  c.run = [run = c.run](const Arguments& args, StderrPlatform& platform) {
    // matrixFile is set only when --matrix is given, so it must be cleared before each run on this
    // thread.
    matrixFile.reset();  // a run in memory must not write the previous run's matrix
    return run(args, platform);
  };
  return c;
}

}  // namespace tesmar::cli
