// tesmar-batch plot: the recurrence plot raster of a series as a BMP file.

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "cli/Command.h"
#include "cli/InMemory.h"
#include "cli/PlotOptions.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/FileWrite.h"
#include "engine/plot/RecurrencePlot.h"
#include "render/ImageRaster.h"
#include "render/PlotPicture.h"

namespace tesmar::cli {

namespace {

// Brings v into [lo, hi], assuming lo <= hi: Clamp(150, 1, 100) gives 100 and Clamp(0, 2, 255)
// gives 2.
int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

// Each byte goes through unsigned char before std::tolower, because passing a negative char is
// undefined; bytes of multibyte characters are changed one at a time, not as letters.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compares names without regard to case and returns the first index that matches. When none
// matches, it throws a UsageError that lists every display name, separated by ", ". With an empty
// list, that part of the message is empty.
int FindMap(const ColorMapList& maps, const std::string& name) {
  for (std::size_t k = 0; k < maps.entries.size(); ++k)
    if (Lower(maps.entries[k].displayName) == Lower(name)) return static_cast<int>(k);
  std::string known;
  for (const auto& e : maps.entries) known += (known.empty() ? "" : ", ") + e.displayName;
  throw UsageError{"no colour map named '" + name + "' (there are: " + known + ")"};
}

// The 519 x 486 picture the main window saves.
Raster PictureOf(const Raster& raster, const PlotParameters& p, const ColorTable& table,
                 const RangeLabels& labels) {
  // Text needs a platform for its fonts; a batch run never shows anything.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's notes about the environment are no business of a batch run.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Only critical and fatal messages reach stderr; warnings, info and debug output are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "error: %s\n", qPrintable(text));
  });
  // Static, because QGuiApplication needs argc and argv to stay valid for as long as it exists.
  static int argc = 1;
  static char name[] = "tesmar-batch";
  static char* argv[] = {name, nullptr};
  // The application exists only during this call. Composing the picture and turning it back into a
  // Raster both happen before it is destroyed at return.
  QGuiApplication app(argc, argv);
  render::PlotPicture picture;
  picture.plot = render::RasterImage(raster);
  picture.scale = plot::ComputeAxisScale(p.xStart, p.yStart, p.size);
  picture.table = table;
  picture.colorCount = p.colorCount;
  picture.minText = QString::fromStdString(labels.min);
  picture.maxText = QString::fromStdString(labels.max);
  // The composed picture is turned back into a Raster, so the caller encodes and writes it exactly
  // as it would the bare plot.
  return render::PictureRaster(render::ComposePlotPicture(picture));
}

}  // namespace

// The order is fixed: list the maps, read and clamp every option, run checkOptions, then refuse an
// empty map list, load and length-check the series, compute distances and load the colour table.
// Returns kDone or kRefused. Usage errors are thrown before any file is read.
int LoadStartingPlot(const Arguments& args, StderrPlatform& platform, StartingPlot& out) {
  const std::string mapsDir = args.text("--maps-dir").value_or(FindShippedDirectory("maps"));
  out.maps = ListColorMaps(mapsDir);
  const ColorMapList& maps = out.maps;
  // Every option is checked before the file is read, so usage errors come first.
  const int mapIndex = args.has("--map") ? FindMap(maps, *args.text("--map")) : maps.defaultIndex;
  PlotParameters& p = out.params;
  p.dimension = Clamp(args.integer("--dimension", 1), 1, 100);
  // Dimension 1 ignores --delay: --dimension 1 --delay 5 gives delay 1.
  p.delay = p.dimension == 1 ? 1 : Clamp(args.integer("--delay", 1), 1, 100);
  p.colorMapIndex = mapIndex;
  // Out-of-range values are pulled in, not refused: --colors 1 becomes 2 and --colors 300 becomes
  // 255.
  p.colorCount = Clamp(args.integer("--colors", 255), 2, 255);
  p.norm = args.choice("--norm", {"euclidean", "min", "max"}, Euclidean);
  p.mappingMode = args.choice("--mapping", {"global", "local", "bounds"}, MapLocal);
  // The two steps are clamped independently, so nothing here keeps lower below upper.
  p.lowerStep = Clamp(args.integer("--lower", 0), 0, 20);
  p.upperStep = Clamp(args.integer("--upper", 20), 0, 20);
  p.boundsMode = args.choice("--bounds", {"global", "local"}, BoundsLocal);
  const int xStart = args.integer("--x-start", 1);
  const int yStart = args.integer("--y-start", 1);
  // This value is used only when --size was actually given; an absent option is replaced by the
  // series length below.
  const int size = args.integer("--size", 0);  // 0: the whole series
  // A command's own option checks run after the plot options are read but before any I/O, so their
  // usage errors still come first.
  if (out.checkOptions) out.checkOptions();

  if (maps.entries.empty()) {
    platform.ShowMessage(MessageKind::Error, kNoColorMapsText, kNoColorMapsCaption);
    return kRefused;
  }
  Signal& signal = out.signal;
  if (!LoadSeries(args, signal, platform)) return kRefused;
  if (!CanShowSeries(signal.count())) {
    platform.ShowMessage(MessageKind::Error, kSeriesTooShortText, "Tesmar");
    return kRefused;
  }

  RecurrencePlot& plot = out.plot;
  // An explicit --size 0 is passed as 0, not read as the whole series.
  ViewRequest view{xStart, yStart, args.has("--size") ? size : signal.count()};
  // On InvalidView every option, the colour map choice included, is replaced by the defaults for
  // this length. The second calculation's outcome is not checked.
  if (plot.CalculateDistances(signal, p, view) == DistanceOutcome::InvalidView) {
    // The window falls back to its defaults, silently, when a view cannot be shown.
    p = DefaultPlotParameters(signal.count(), maps.defaultIndex);
    view = {p.xStart, p.yStart, p.size};
    plot.CalculateDistances(signal, p, view);
  }
  // The table comes from whichever map index p holds now, which is the default one after a
  // fallback, and is built with p.colorCount colours.
  if (!LoadColorMap(maps.entries[static_cast<std::size_t>(p.colorMapIndex)].path, p.colorCount,
                    out.table, platform))
    return kRefused;
  return kDone;
}

// The help texts describe the options that LoadStartingPlot reads; the defaults shown in
// parentheses match the fallbacks given there.
std::vector<OptionSpec> PlotOptionSpecs() {
  return {
      {"--dimension", "M", "embedding dimension, 1..100 (1); dimension 1 forces delay 1"},
      {"--delay", "T", "time delay, 1..100 (1)"},
      {"--x-start", "X", "first time index on the horizontal axis (1)"},
      {"--y-start", "Y", "first time index on the vertical axis (1)"},
      {"--size", "S", "time indices the view spans (N, the whole series)"},
      {"--norm", "NAME", "euclidean|min|max (euclidean)"},
      {"--map", "NAME", "colour map by name, any case (Spectrum when present)"},
      {"--maps-dir", "DIR", "directory of the *.map files (the shipped colour maps)"},
      {"--colors", "C", "maximum number of colours, 2..255 (255)"},
      {"--mapping", "MODE", "global|local|bounds: range mapped onto the colours (local)"},
      {"--lower", "STEP", "lower threshold step, 0..20 in 5 % of the range (0)"},
      {"--upper", "STEP", "upper threshold step, 0..20 in 5 % of the range (20)"},
      {"--bounds", "MODE", "global|local: range the threshold steps refer to (local)"},
  };
}

namespace {

int RunPlot(const Arguments& args, StderrPlatform& platform) {
  const auto out = args.text("-o");
  MemoryRun* const memory = CurrentMemoryRun();
  // -o may be left out only when an in-memory run is active, because that run receives the result
  // instead of a file.
  if (!out && !memory) throw UsageError{"plot needs -o OUT.bmp"};
  StartingPlot start;
  if (const int status = LoadStartingPlot(args, platform, start); status != kDone) return status;
  const ColorMapList& maps = start.maps;
  const PlotParameters& p = start.params;
  const RecurrencePlot& plot = start.plot;
  const ColorTable& table = start.table;
  Raster raster(kPlotSide, kPlotSide);
  plot.DrawRecurrencePlot(p, table, raster);
  std::string reason;
  // --picture replaces the kPlotSide square raster with the larger composed picture. The fields
  // printed below are the same either way.
  if (args.has("--picture")) raster = PictureOf(raster, p, table, plot.labels());
  // In memory no file is written, even when -o is given: the BMP bytes and the raster are stored
  // for the caller.
  if (memory) {
    memory->products->resultFile.emplace();
    const std::vector<std::uint8_t> bmp = EncodeBmp(raster);
    memory->products->resultFile->assign(bmp.begin(), bmp.end());
    memory->products->raster = std::move(raster);
  } else if (!WriteBmp(raster, *out, &reason)) {
    platform.ShowMessage(MessageKind::Error, CouldntWriteFileText(*out, reason), "Tesmar");
    return kRefused;
  }

  // Printed only after the raster was stored or written. The values are those of the plot actually
  // computed, so they show the defaults when the view fell back.
  FieldPrinter fields(true);
  const auto& r = plot.ranges();
  fields.Print("x_start", p.xStart);
  fields.Print("y_start", p.yStart);
  fields.Print("size", p.size);
  fields.Print("dimension", p.dimension);
  fields.Print("delay", p.delay);
  fields.Print("colour_map", maps.entries[static_cast<std::size_t>(p.colorMapIndex)].displayName);
  fields.Print("label_min", plot.labels().min);
  fields.Print("label_mean", plot.labels().mean);
  fields.Print("label_max", plot.labels().max);
  fields.PrintFloat("local_min", r.localMin);
  fields.PrintFloat("local_max", r.localMax);
  fields.PrintFloat("global_min", r.globalMin);
  fields.PrintFloat("global_max", r.globalMax);
  fields.PrintFloat("lower_bound", r.lowerBound);
  fields.PrintFloat("upper_bound", r.upperBound);
  fields.PrintFloat("color_scale", r.colorScale);
  return kDone;
}

}  // namespace

Command PlotCommand() {
  Command c;
  c.name = "plot";
  c.summary = "the recurrence plot raster (423 x 423, 24-bit BMP)";
  c.usage = "[OPTIONS] -o OUT.bmp FILE";
  c.options = PlotOptionSpecs();
  // These two are appended after the shared plot options, so help lists them last, and movie,
  // which reuses PlotOptionSpecs, does not get them.
  c.options.insert(
      c.options.end(),
      {
          {"--picture", "", "write the 519 x 486 saved picture (scales, colour bar) instead"},
          {"-o", "OUT.bmp", "the BMP file to write (required)"},
      });
  c.details =
      "A view that cannot be shown falls back to the defaults, as in the main window.\n"
      "Fields (standard output): x_start, y_start, size, dimension, delay, colour_map,\n"
      "label_min, label_mean, label_max (the range-label texts), local_min, local_max,\n"
      "global_min, global_max, lower_bound, upper_bound, color_scale (9 significant digits).";
  c.run = RunPlot;
  c.mpiNote = "it takes well under a second even on 10^6 values";
  return c;
}

}  // namespace tesmar::cli
