// tesmar-batch surrogate and significance, run from a shell on the samples.

#include <gtest/gtest.h>

#include <algorithm>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/complexity/Surrogate.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Takes count() values starting one past values(), so element 0 of the buffer is left out.
std::vector<float> Values(const Signal& s) {
  return {s.values() + 1, s.values() + 1 + s.count()};
}

TEST(SurrogateCli, SeriesReadBackExactlyWhateverTheCount) {
  TempDir dir;
  const std::string henon = SourceFile("samples/henon_x.dat");
  const std::vector<float> data = Values(LoadSeries(henon));
  // The same checks run for each of the three methods.
  for (const std::string method : {"iaaft", "ft", "shuffle"}) {
    const std::string one = (dir.path() / (method + ".dat")).string();
    const std::string many = (dir.path() / method).string();
    // One surrogate is written with -o; with the same seed it must equal surrogate 1 of the run
    // below.
    ASSERT_EQ(
        RunBatch("surrogate --method " + method + " --seed 5 -o " + Quote(one) + " " + Quote(henon))
            .status,
        0);
    // The second argument goes before the command in the shell line; here it makes the directory
    // the numbered files are written into.
    const BatchOutcome r =
        RunBatch("surrogate --method " + method + " --seed 5 --count 3 --output-dir " +
                     Quote(many) + " " + Quote(henon),
                 "mkdir " + Quote(many) + "; ");
    ASSERT_EQ(r.status, 0) << r.err;
    // Surrogate 1 of three is the one surrogate; the text holds every bit of the engine's.
    const std::vector<float> first = Values(LoadSeries(many + "/henon_x.surrogate-0001.dat"));
    EXPECT_EQ(Values(LoadSeries(one)), first) << method;
    // The method enum value is the name's position in SurrogateMethodNames, so the index found
    // there converts straight to the method; seed 5 matches the command's --seed.
    const complexity::SurrogateOptions options{
        static_cast<complexity::SurrogateMethod>(
            std::find(complexity::SurrogateMethodNames().begin(),
                      complexity::SurrogateMethodNames().end(), method) -
            complexity::SurrogateMethodNames().begin()),
        5, 1000};
    // File number k matches MakeSurrogate with index k, counted from 1, so 0001 is index 1 and
    // 0003 is index 3.
    EXPECT_EQ(first, complexity::MakeSurrogate(data, options, 1)->values) << method;
    EXPECT_EQ(Values(LoadSeries(many + "/henon_x.surrogate-0003.dat")),
              complexity::MakeSurrogate(data, options, 3)->values)
        << method;
    // --count 3 writes exactly the files 0001 to 0003.
    EXPECT_FALSE(std::filesystem::exists(many + "/henon_x.surrogate-0004.dat"));
  }
}

TEST(SurrogateCli, UsageErrors) {
  TempDir dir;
  const std::string henon = Quote(SourceFile("samples/henon_x.dat"));
  const std::string out = Quote((dir.path() / "s.dat").string());
  // Each line breaks one usage rule of surrogate or significance, and every one must be refused.
  const std::string cases[] = {
      "surrogate --count 2 " + henon,
      "surrogate --count 0 -o " + out + " " + henon,
      "surrogate --method fourier " + henon,
      "surrogate -o " + out + " --output-dir " + Quote(dir.path().string()) + " " + henon,
      "significance " + henon,
      "significance --measure ami " + henon,
      "significance --measure nope:value " + henon,
      "significance --measure plot:size " + henon,
      "significance --measure ami:first_minimum --iterations 0 " + henon,
      // Options of another command than the one measured.
      "significance --measure ami:first_minimum --delay 3 " + henon,
  };
  for (const std::string& args : cases) {
    const BatchOutcome r = RunBatch(args);
    // Status 2 for all of them, with "error: " anywhere in standard error.
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("error: "), std::string::npos) << args;
  }
}

TEST(SignificanceCli, TestsTheFieldTheMeasuredCommandPrints) {
  const std::string henon = Quote(SourceFile("samples/henon_x.dat"));
  const std::string args =
      "significance --measure fnn:percent_false --count 12 --speed 5 --max-dimension 3 " + henon;
  // The second argument puts the environment setting in front, fixing the OpenMP thread count for
  // this run.
  const BatchOutcome one = RunBatch(args, "OMP_NUM_THREADS=1 ");
  ASSERT_EQ(one.status, 0) << one.err;
  // The same with two threads, to the byte.
  const BatchOutcome two = RunBatch(args, "OMP_NUM_THREADS=2 ");
  // Both streams must match byte for byte, so no value and no order of rows may depend on the
  // thread count.
  EXPECT_EQ(two.out, one.out);
  EXPECT_EQ(two.err, one.err);
  // The data's value is the command's own field; the measured command's options reached it.
  const auto fnn = Fields(RunBatch("fnn --speed 5 --max-dimension 3 " + henon).err);
  const auto f = Fields(one.err);
  EXPECT_EQ(f.at("value"), fnn.at("percent_false"));
  // Hénon's false neighbours at dimension 2 are far below those of its IAAFT surrogates.
  EXPECT_EQ(f.at("rank"), "1");
  EXPECT_EQ(f.at("p_value"), "0.153846154");  // 2 / 13
  EXPECT_EQ(f.at("failed"), "0");
  // Standard output starts with the "k,value" header and then the row for surrogate 1; rfind from
  // position 0 tests only the start.
  EXPECT_EQ(one.out.rfind("k,value\r\n1,", 0), 0u);
  // The header plus one row for each of the 12 surrogates gives 13 newlines.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 13);
}

TEST(SignificanceCli, AMeasureTheDataCannotHaveIsRefused) {
  // The measured command's own refusal, once, and no result.
  const BatchOutcome r = RunBatch(
      "significance --measure ami:first_minimum --count 3 --first 3000 "
      "--last 10 " +
      Quote(SourceFile("samples/henon_x.dat")));
  // Only the measured command's own error appears: one line, exit status 1, nothing on standard
  // output and no surrogate result.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace tesmar
