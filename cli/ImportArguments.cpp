/*
 * Turns the import options of the parsed arguments into input::ImportOptions, checking each given
 * value and throwing UsageError on one it cannot take. ImportOptionSpecs lists the same options
 * for the help, and ImportHelp adds a note on which path reads which file. Options that are not
 * given keep the ImportOptions defaults, except decimalComma and skipMissing, which are always
 * set.
 */
#include "cli/ImportArguments.h"

#include <charconv>

namespace tesmar::cli {

const std::vector<OptionSpec>& ImportOptionSpecs() {
  // Built once and returned by reference, so callers may hold on to it.
  static const std::vector<OptionSpec> specs = {
      {"--column", "C", "the column: number (1 = first), header name, or sheet letter (first)"},
      {"--sheet", "S", "a workbook's sheet by name or number (the first)"},
      {"--skip-rows", "K", "lines or rows before the data (a header line is detected)"},
      {"--separator", "SEP", "comma|tab|semicolon|space between columns (detected)"},
      {"--decimal-comma", "", "numbers are written 3,14"},
      {"--missing", "WHAT", "refuse|skip an empty or non-numeric cell (refuse)"},
      {"--channel", "N", "a sound file's channel, 1 = first (the last)"},
      {"--variable", "NAME", "a MATLAB file's variable (the first numeric one)"},
      {"--signal", "S", "a recording's signal by label or number (the first)"},
      {"--rate", "HZ", "samples per second, where the file does not say"},
      {"--max-points", "N", "read at most N values (all)"},
  };
  return specs;
}

input::ImportOptions ImportOptionsOf(const Arguments& args) {
  input::ImportOptions o;
  if (const auto v = args.text("--column")) {
    // An empty value is refused; any other text is passed on unchecked as a number, header name or
    // letter.
    if (v->empty()) throw UsageError{"option '--column' needs a column"};
    o.column = *v;
  }
  if (const auto v = args.text("--sheet")) o.sheet = *v;
  if (args.has("--skip-rows")) {
    o.skipRows = args.integer("--skip-rows", 0);
    // Negative counts are refused; 0 is accepted.
    if (o.skipRows < 0) throw UsageError{"option '--skip-rows' needs 0 or more"};
  }
  if (args.has("--separator")) {
    static const char seps[] = {',', '\t', ';', ' '};
    // The index of the chosen name selects the character, so seps must keep the order of the
    // names: 'tab' is index 1 and gives '\t'.
    o.separator = seps[args.choice("--separator", {"comma", "tab", "semicolon", "space"}, 0)];
  }
  o.decimalComma = args.has("--decimal-comma");
  // Only 'skip', index 1, sets skipMissing; 'refuse' or the default index 0 leave it false.
  o.skipMissing = args.choice("--missing", {"refuse", "skip"}, 0) == 1;
  if (args.has("--channel")) {
    o.channel = args.integer("--channel", 0);
    if (o.channel < 1) throw UsageError{"option '--channel' needs 1 or more"};
  }
  if (const auto v = args.text("--variable")) o.variable = *v;
  if (const auto v = args.text("--signal")) o.signal = *v;
  if (const auto v = args.text("--rate")) {
    // The whole text must parse and the value must be above zero; !(rate > 0) also rejects a NaN
    // that from_chars accepted.
    const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), o.rate);
    if (ec != std::errc() || ptr != v->data() + v->size() || !(o.rate > 0))
      throw UsageError{"option '--rate' needs a positive number, not '" + *v + "'"};
  }
  if (const auto v = args.text("--max-points")) {
    const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), o.maxPoints);
    // The whole text must be read, so '10k' is refused, and values below 1 are refused too.
    if (ec != std::errc() || ptr != v->data() + v->size() || o.maxPoints < 1)
      throw UsageError{"option '--max-points' needs a whole number of 1 or more, not '" + *v + "'"};
  }
  return o;
}

std::string ImportHelp() {
  return "\nChoosing what to read (every command):\n" + FormatOptionHelp(ImportOptionSpecs()) +
         "\nA .dat, .txt, .prn, .wav or workbook FILE given none of these is read as the desktop\n"
         "program opens it. With any of them, and for .csv .tsv .npy .mat .edf .bdf .gdf .flac\n"
         ".ogg .aif(f) .au .caf files always, the import path reads it: every value, no\n"
         "1000000-value limit, the sampling rate kept where the file states it.\n";
}

}  // namespace tesmar::cli
