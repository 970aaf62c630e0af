// tesmar-batch ami: the average mutual information curve of a series, its first minimum and the
// window's result file.

#include "cli/AnalysisCommand.h"
#include "engine/diagnostics/MutualInformation.h"

namespace tesmar::cli {

// Builds the ami command as a table. MakeAnalysisCommand turns it into a Command whose run goes
// through RunAnalysisCommand.
Command AmiCommand() {
  using diagnostics::AmiAnalysis;
  using S = AmiAnalysis::Settings;
  AnalysisCommandSpec<AmiAnalysis> spec(AnalysisId::Ami);
  // Each option writes its field of the settings only when given. Otherwise the field keeps its
  // default, and Clamp then brings the values into range.
  spec.options = {
      IntOption("--first", "F", "first data point, 1..N (1)", &S::first),
      IntOption("--last", "L", "last data point, 1..N (N)", &S::last),
      IntOption("--max-lag", "M", "largest time lag, 1..200 (100)", &S::maxLag),
      IntOption("--detail", "D", "histogram detail, 0 (less) .. 30 (more) (15)", &S::detail),
  };
  spec.details =
      "Values outside the ranges are brought into them. The reference points are\n"
      "first..last - (max-lag + 1); at least two are needed, and not all of the same value.\n"
      "Field: first_minimum, the last lag of the initial strictly falling run of the curve.\n"
      "Result file: the parameters, then 'Time Lag,AMI' and one line per lag 0..max-lag\n"
      "with two decimals; CR LF line ends.";
  // The settings are not used; only the first minimum is printed.
  spec.fields = [](FieldPrinter& p, const S&, const AmiAnalysis::Result& r) {
    p.Print("first_minimum", r.firstMinimum);
  };
  // No run is set, so sharesWork is false. The help then says that under mpirun one FILE is the
  // work of rank 0 alone, followed by this note.
  spec.mpiNote =
      "on 10^6 values it takes about half a second, most of it reading the file, little more "
      "than starting the processes";
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
