/*
 * Runs the batch program's plot command and shared option handling end to end. It compares a
 * written BMP byte for byte with the raster the engine draws for the same settings and maps plot
 * pixels into the composed picture. It also checks clamping, the warnings for adjusted values,
 * exit statuses, error prefixes, and the help and version text.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"
#include "engine/platform/Platform.h"
#include "engine/plot/RecurrencePlot.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Batch(const std::string& args) {
  return testing::RunBatch(args);
}

TEST(BatchPlot, WritesTheRasterOfASample) {
  TempDir dir;
  const std::string bmp = (dir.path() / "plot.bmp").string();
  const std::string sample = SourceFile("samples/henon_x.dat");
  const BatchOutcome r =
      Batch("plot --dimension 2 --delay 1 --size 800 -o " + Quote(bmp) + " " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Fields reads the "name: value" lines printed to stdout into a map, so a missing key reads as
  // an empty string.
  auto f = Fields(r.out);
  EXPECT_EQ(f["size"], "800");
  EXPECT_EQ(f["x_start"], "1");
  EXPECT_EQ(f["colour_map"], "Spectrum");
  EXPECT_EQ(f["global_min"], "0");

  std::ifstream in(bmp, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // 54 header bytes plus 423 rows of 423 × 3 = 1269 bytes, each padded to 1272, a multiple of
  // four.
  ASSERT_EQ(bytes.size(), 54u + 423u * 1272u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");

  // The same plot through the engine: pixels and printed ranges must agree.
  SilentPlatform quiet;
  Signal signal;
  // The engine side reads the same file, loads the default map with 255 colours, and uses view 1,
  // 1, 800 to match the printed x_start and size.
  ASSERT_EQ(OpenSignalFile(sample, signal, quiet, {}), OpenOutcome::Loaded);
  const ColorMapList maps = ListColorMaps(SourceFile("data/maps"));
  ColorTable table{};
  // The map path comes from the list's defaultIndex, the map the batch run reports as Spectrum.
  ASSERT_TRUE(LoadColorMap(maps.entries[maps.defaultIndex].path, 255, table, quiet));
  PlotParameters p;
  p.dimension = 2;
  RecurrencePlot plot;
  ASSERT_EQ(plot.CalculateDistances(signal, p, {1, 1, 800}), DistanceOutcome::Done);
  Raster raster(kPlotSide, kPlotSide);
  plot.DrawRecurrencePlot(p, table, raster);
  // Everything after the header must equal the raster's bytes, so the raster's layout is the
  // file's pixel layout.
  EXPECT_EQ(0, bytes.compare(54, std::string::npos, reinterpret_cast<const char*>(raster.data()),
                             raster.byteCount()));
  // The exact compare requires the printed local_max to read back to the very same float.
  EXPECT_EQ(std::stof(f["local_max"]), plot.ranges().localMax);
  EXPECT_EQ(f["label_max"], plot.labels().max);
  // Bottom-left pixel: the diagonal, entry 0 of the map.
  EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 2]), table[0].r);
}

TEST(BatchPlot, WritesTheSavedPicture) {
  TempDir dir;
  const std::string raster = (dir.path() / "r.bmp").string();
  const std::string picture = (dir.path() / "p.bmp").string();
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // Both runs use the same sample and settings; only --picture differs, so the plot pixels must
  // match.
  ASSERT_EQ(Batch("plot --dimension 2 -o " + Quote(raster) + " " + sample).status, 0);
  const BatchOutcome r = Batch("plot --dimension 2 --picture -o " + Quote(picture) + " " + sample);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string plot = ReadBytes(raster), pic = ReadBytes(picture);
  // 758214 = 54 + 486 rows × 1560: 519 × 3 = 1557 bytes, padded to 1560.
  ASSERT_EQ(pic.size(), 758214u);
  // Plot pixel (i, j) is picture pixel (52 + i, 31 + 422 - j) from the top: rows are bottom-up,
  // so picture row 485 - (31 + 422 - j) from the bottom, 1560 bytes each.
  for (int j : {0, 100, 422})
    for (int i : {0, 211, 422}) {
      const std::size_t p = 54 + static_cast<std::size_t>(1272 * j + 3 * i);
      // For i = 0 and j = 0, p is 54 and q is 54 + 1560 × 32 + 156 = 50130. Column 52 is the
      // panel's image left, 50, plus the 2-pixel shift.
      const std::size_t q =
          54 + static_cast<std::size_t>(1560 * (485 - (31 + 422 - j)) + 3 * (52 + i));
      EXPECT_EQ(plot.substr(p, 3), pic.substr(q, 3)) << i << "," << j;
    }
}

TEST(BatchPlot, OutOfRangeValuesAreBroughtIntoRange) {
  TempDir dir;
  const std::string bmp = (dir.path() / "p.bmp").string();
  const BatchOutcome r =
      Batch("plot --dimension 1 --delay 40 --colors 900 --upper 99 --size 2 -o " + Quote(bmp) +
            " " + Quote(SourceFile("samples/logistic.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  auto f = Fields(r.out);
  // The delay given is 40, so the output shows dimension 1 replaces it.
  EXPECT_EQ(f["delay"], "1");    // dimension 1 forces delay 1
  EXPECT_EQ(f["size"], "1999");  // a view of 2 falls back to the defaults
}

TEST(BatchPlot, ErrorsAndUsage) {
  TempDir dir;
  const std::string bmp = (dir.path() / "p.bmp").string();
  // Write creates the file in the temporary directory and returns its path.
  const std::string few = dir.Write("few.dat", "1 2 3 4 5\n");
  const std::string words = dir.Write("words.txt", "Ab9");
  const struct {
    std::string args;
    int status;
    std::string errStart;
  } cases[] = {
      {"plot -o " + Quote(bmp) + " " + Quote((dir.path() / "none.dat").string()), 1,
       "error: Couldn't open file."},
      {"plot -o " + Quote(bmp) + " " + Quote(few), 0, "warning: Too few (5) data points"},
      {"plot -o " + Quote(bmp) + " " + Quote(words), 1,
       "info: Alphanumeric data format has been detected."},
      {"plot " + Quote(few), 2, "error: plot needs -o OUT.bmp"},
      {"plot --norm taxi -o x.bmp " + Quote(few), 2, "error: option '--norm' takes"},
      {"plot --dimension two -o x.bmp " + Quote(few), 2, "error: option '--dimension' needs"},
      {"plot --map nosuch -o x.bmp " + Quote(few), 2, "error: no colour map named 'nosuch'"},
      {"frobnicate x", 2, "error: unknown command"},
      {"", 2, "error: no COMMAND given"},
  };
  // Five points warn yet still plot with status 0; failures start stderr with an error or info
  // line.
  for (const auto& c : cases) {
    const BatchOutcome r = Batch(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.args;
  }
  // Three values cannot make a plot: refused after the warning, not drawn.
  const BatchOutcome tiny =
      Batch("plot -o " + Quote(bmp) + " " + Quote(dir.Write("t.dat", "1 2 3")));
  EXPECT_EQ(tiny.status, 1);
  // The expected error text is the engine's own kSeriesTooShortText.
  EXPECT_NE(tiny.err.find("error: " + std::string(kSeriesTooShortText)), std::string::npos);
}

// An option without its value never takes the next word; a value the ranges change, or a radius
// nothing can meet, is said before the run goes on.
TEST(BatchOptions, MissingAndAdjustedValuesAreSaid) {
  // Adjusted values print a warning and still exit 0, while a missing value is a usage error with
  // status 2.
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string out = " -o " + Quote((dir.path() / "out.csv").string()) + " ";
  // In the first two cases the option's value would be " -o" or "--speed", and neither may be
  // taken as the value.
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"rqa " + sample + " --dimension" + out, 2, "error: option '--dimension' needs a value M\n"},
      {"fnn --delay --speed 3 " + sample, 2, "error: option '--delay' needs a value T\n"},
      {"fnn --delay 150" + out + sample, 0,
       "warning: --delay 150 is outside 1..100; 100 is used\n"},
      {"rqa --first-end 50 --shift 2000 --radius -0.5" + out + sample, 0,
       "warning: --radius -0.5 is negative: no distance is that small, so nothing is counted\n"},
      // A line longer than the epoch is brought to the epoch's length less the start.
      {"rqa --first-end 50 --shift 2000 --line 500" + out + sample, 0,
       "warning: --line 500 is outside 2..49; 49 is used\n"},
  };
  // Only the start of stderr is fixed, so later lines may follow the expected message.
  for (const auto& c : cases) {
    const BatchOutcome r = Batch(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
  }
  // Values as given say nothing; a negative number is a value, not an option.
  EXPECT_EQ(Batch("fnn --delay 2 --max-dimension 4" + out + sample).err, "");
  // −3 is taken as the value of --delay and clamped to the lower bound 1 with a warning.
  const BatchOutcome negative = Batch("fnn --delay -3" + out + sample);
  EXPECT_EQ(negative.status, 0);
  EXPECT_TRUE(negative.err.starts_with("warning: --delay -3 is outside 1..100; 1 is used\n"));
}

TEST(BatchHelp, DocumentsEveryPlotOption) {
  // General help must mention plot, and plot help must name every plot option.
  const BatchOutcome general = Batch("--help");
  EXPECT_EQ(general.status, 0);
  EXPECT_NE(general.out.find("plot"), std::string::npos);
  const BatchOutcome plot = Batch("plot --help");
  EXPECT_EQ(plot.status, 0);
  for (const char* option :
       {"--dimension", "--delay", "--x-start", "--y-start", "--size", "--norm", "--map",
        "--maps-dir", "--colors", "--mapping", "--lower", "--upper", "--bounds", "-o"})
    EXPECT_NE(plot.out.find(option), std::string::npos) << option;
  // rfind from position 0 tests that the version output starts with the program name.
  EXPECT_EQ(Batch("--version").out.rfind("tesmar-batch ", 0), 0u);
}

}  // namespace
}  // namespace tesmar
