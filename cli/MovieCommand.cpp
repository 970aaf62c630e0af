// tesmar-batch movie: the frames of one movie sweep as BMP files.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cli/AnalysisCommand.h"
#include "cli/Command.h"
#include "cli/PlotOptions.h"
#include "engine/platform/FileWrite.h"
#include "engine/plot/Movie.h"

namespace tesmar::cli {

namespace {

// choice() returns a word's position, and RunMovie casts position + 1 to MovieType. This order
// must therefore follow MovieType's values counted from 1.
const std::vector<std::string> kTypeWords = {"palette",    "dimension",   "delay",
                                             "time-index", "matrix-size", "corridor"};

// Loads the starting plot, picks the sweep, and refuses bad ranges or an over-long sweep before
// writing anything. It then writes one BMP per frame into the -o folder and prints each frame's
// value on standard output.
int RunMovie(const Arguments& args, StderrPlatform& platform) {
  const auto out = args.text("-o");
  if (!out) throw UsageError{"movie needs -o DIR"};
  StartingPlot start;
  MovieType type = MovieType::Palette;
  int speed = kMovieSpeedDefault;
  int maxFrames = 0;  // no limit
  // The checks run inside a callback handed to LoadStartingPlot. Through the references it
  // captures, it sets type, speed and maxFrames, which keep their defaults until it runs.
  start.checkOptions = [&] {
    type = static_cast<MovieType>(args.choice("--type", kTypeWords, 0) + 1);
    // Out-of-range speeds are clamped, not refused: --speed 0 becomes kMovieSpeedMin.
    speed = std::min(std::max(args.integer("--speed", kMovieSpeedDefault), kMovieSpeedMin),
                     kMovieSpeedMax);
    // --from and --to are only checked for being finite here; their order is checked after
    // SetValues.
    for (const char* name : {"--from", "--to"})
      if (args.has(name) && !std::isfinite(ParseReal(args, name)))
        throw UsageError{std::string("option '") + name + "' needs a finite number"};
    maxFrames = args.integer("--max-frames", 0);
    // An explicit --max-frames 0 is refused, while leaving the option out keeps 0, meaning no
    // limit.
    if (args.has("--max-frames") && maxFrames < 1)
      throw UsageError{"option '--max-frames' needs a whole number of at least 1"};
  };
  // Any status other than kDone, such as a usage or load failure, is passed back unchanged.
  if (const int status = LoadStartingPlot(args, platform, start); status != kDone) return status;

  const MovieOrigin origin =
      MakeMovieOrigin(start.signal.count(), start.params, start.plot.ranges());
  if (!MovieTypeEnabled(type, origin)) {
    const auto note = MovieOpeningNote(origin);
    platform.ShowMessage(MessageKind::Error, note->text, note->caption);
    return kRefused;
  }
  MovieSequence movie;
  movie.Choose(type, origin);
  // A missing --from or --to keeps the value Choose set for that end.
  movie.SetValues(
      args.has("--from") ? static_cast<float>(ParseReal(args, "--from")) : movie.fromValue(),
      args.has("--to") ? static_cast<float>(ParseReal(args, "--to")) : movie.toValue());

  // An equal or reversed range is refused before the frame count is taken.
  if (movie.fromValue() >= movie.toValue()) {
    platform.ShowMessage(MessageKind::Error, kMovieInvalidRangeText, kMovieInvalidRangeCaption);
    return kRefused;
  }
  // A sweep can run to thousands of frames of half a megabyte each: say so before writing any,
  // and let a script set a limit.
  const int frames = MovieSweepFrameCount(movie, speed);
  if (maxFrames > 0 && frames > maxFrames) {
    platform.ShowMessage(MessageKind::Error,
                         "The sweep has " + std::to_string(frames) +
                             " frames, more than --max-frames " + std::to_string(maxFrames) +
                             "; narrow --from and --to or raise --speed.",
                         "Tesmar");
    return kRefused;
  }
  // The size is an estimate: the frame count times the encoded size of one blank kPlotSide square
  // raster.
  platform.ShowMessage(MessageKind::Information,
                       std::to_string(frames) + " frames, " +
                           MovieSizeText(static_cast<double>(frames) *
                                         EncodeBmp(Raster(kPlotSide, kPlotSide)).size()),
                       "Tesmar");
  std::error_code ec;
  // A directory that cannot be made is not reported here; it shows up as a failed write of the
  // first frame.
  std::filesystem::create_directories(*out, ec);
  bool written = true;
  std::string failed, reason;
  // Returning false from the callback stops the sweep; failed and reason keep the path and cause
  // of that write.
  const bool played =
      PlayMovieSweep(movie, start.signal, start.plot, start.params, start.table, speed,
                     [&](int k, double value, const Raster& raster) {
                       char name[32];
                       // Frame 7 is written as frame-0007.bmp; indices above 9999 take more
                       // digits.
                       std::snprintf(name, sizeof name, "frame-%04d.bmp", k);
                       const std::string path = (std::filesystem::path(*out) / name).string();
                       if (!WriteBmp(raster, path, &reason)) {
                         written = false;
                         failed = path;
                         return false;
                       }
                       // The corridor's value is a real and is printed with nine significant
                       // digits; other types are truncated to int.
                       if (type == MovieType::Corridor)
                         std::printf("frame: %d value: %.9g\n", k, value);
                       else
                         std::printf("frame: %d value: %d\n", k, static_cast<int>(value));
                       return true;
                     });
  if (!played || !written) {
    platform.ShowMessage(MessageKind::Error, CouldntWriteFileText(failed, reason), "Tesmar");
    return kRefused;
  }
  return kDone;
}

}  // namespace

Command MovieCommand() {
  Command c;
  c.name = "movie";
  c.summary = "the frames of one movie sweep (423 x 423 BMP files)";
  c.usage = "[OPTIONS] -o DIR FILE";
  c.options = {
      {"--type", "TYPE", "palette|dimension|delay|time-index|matrix-size|corridor (palette)"},
  };
  // The plot options sit between --type and the sweep options, and help lists them in that order.
  const auto plot = PlotOptionSpecs();
  c.options.insert(c.options.end(), plot.begin(), plot.end());
  c.options.insert(c.options.end(),
                   {
                       {"--from", "V", "first value of the cycled parameter (the range's start)"},
                       {"--to", "V", "last value of the cycled parameter (the range's end)"},
                       {"--speed", "S", "step size as the speed track bar sets it, 1..20 (3)"},
                       {"--max-frames", "N", "refuse a sweep of more than N frames (no limit)"},
                       {"-o", "DIR", "folder of the frames, made if missing (required)"},
                   });
  c.details =
      "The plot options give the plot the movie starts from, as `plot` draws it. --from and\n"
      "--to are in the type's own units and are brought into its range. The sweep is the one\n"
      "the movie screen plays with \"Continuous play\" off: DIR/frame-0000.bmp shows the start\n"
      "value, then every step up to and including the frame at To. Before writing, standard\n"
      "error says \"info: N frames, SIZE\"; with --max-frames a longer sweep is refused (exit\n"
      "status 1) and nothing is written.\n"
      "Standard output: one \"frame: K value: V\" line per frame, V the cycled parameter\n"
      "(the palette offset, dimension, delay, first time index, matrix size or upper bound).";
  c.run = RunMovie;
  return c;
}

}  // namespace tesmar::cli
