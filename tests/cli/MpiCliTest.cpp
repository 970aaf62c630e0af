// tesmar-batch under mpirun, over loopback, with as many processes as this machine or more.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;
namespace fs = std::filesystem;

// A hung job fails the test instead of the whole run. One thread per process: more processes
// than cores, each with a team of threads, would wait on each other's spinning threads.
std::string Mpirun(int processes) {
  return "timeout 120 " + std::string(TESMAR_MPIRUN) +
         " -q --allow-run-as-root --oversubscribe -x OMP_NUM_THREADS=1 -n " +
         std::to_string(processes);
}

TEST(BatchMpi, SharedRunsWriteTheBytesOfOneProcess) {
  const std::string logistic = Quote(SourceFile("samples/logistic.dat"));
  const std::string lorenz = Quote(SourceFile("samples/lorenz_x.dat"));
  const std::string henon = Quote(SourceFile("samples/henon_x.dat"));
  const std::string cases[] = {
      // 1931 epochs, past the window's 1000: no count of processes divides them evenly.
      "rqa --line 4 --rescaling max --first-end 50 --shift 1 " + logistic,
      // The mean of all distances sets the radius: the row sums must add up in row order.
      "histogram --rescaling mean --max-lag 40 " + logistic,
      "cd --speed 2 --max-dimension 6 " + lorenz,
      // The judging carries a neighbour from one reference point to the next.
      "fnn --speed 3 " + henon,
      "predict --type one-step --predict-from 2500 --predict-to 2700 --predictor locally-linear "
      "--neighbors 8 " +
          henon,
      // The first point with too few neighbours ends the run, wherever its process.
      "denoise --single-orbit --neighbors 50 --kernel gaussian " + logistic,
      "ste --last 300 --max-dimension 7 --max-delay 13 " + lorenz,
      // Each window finds its own radius; the second series reaches every process.
      "recurrence --window 400 --step 150 --cross " + henon + " " + logistic,
      // Pair counts added over the processes; neighbours gathered in reference order.
      "sampen --dimension 3 " + lorenz,
      "lyapunov --dimension 2 --theiler 3 " + henon,
      // Surrogate k is made by whichever process has it; its value lands in its place.
      "significance --measure fnn:percent_false --count 7 --speed 5 --max-dimension 3 " + henon,
      // Counts of each process's reference points, dimensions and time separations.
      "fnn --criterion kennel --speed 2 --theiler 5 --max-dimension 5 " + henon,
      "correlation-sum --max-dimension 5 --radii 15 " + logistic,
      "space-time-separation --max-separation 50 " + lorenz,
  };
  TempDir dir;
  const std::string plainFile = (dir.path() / "plain").string();
  const std::string out = (dir.path() / "out").string();
  for (const std::string& args : cases) {
    const BatchOutcome plain = RunBatch(args + " -o " + Quote(plainFile));
    ASSERT_EQ(plain.status, 0) << args << "\n" << plain.err;
    for (int k = 1; k <= 3; ++k) {
      const BatchOutcome r = RunBatch(args + " -o " + Quote(out), Mpirun(k));
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadBytes(out), ReadBytes(plainFile)) << args << ", " << k << " processes";
      // Fields and messages once, as one process prints them.
      EXPECT_EQ(r.out, plain.out) << args << ", " << k << " processes";
      EXPECT_EQ(r.err, plain.err) << args << ", " << k << " processes";
    }
  }
}

TEST(BatchMpi, CommandOfRankZeroAlonePrintsOnce) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // A multi-step forecast is the next point's query: that run is rank 0's alone too.
  for (const std::string& args : {"ami " + sample, "predict --predict-to 2410 " + sample}) {
    const BatchOutcome plain = RunBatch(args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const BatchOutcome r = RunBatch(args, Mpirun(2));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out) << args;
    EXPECT_EQ(r.err, plain.err) << args;
  }
}

TEST(BatchMpi, BadInputEndsTheJobOnceWithItsStatus) {
  TempDir dir;
  const std::string broken = dir.Write("broken.dat", "1\n2\n3\n");
  std::string values;
  for (int k = 0; k < 300; ++k) values += "3e38\n-3e38\n";
  // Distances overflow in every process's part; every local fit fails, each reported.
  const std::string huge = Quote(dir.Write("huge.dat", values));
  const BatchOutcome plain = RunBatch("rqa " + Quote(broken));
  ASSERT_EQ(plain.status, 1);
  for (const std::string& args :
       {"rqa " + Quote(broken), "rqa " + Quote(broken + ".missing"),
        "rqa --norm nine " + Quote(broken), "histogram --rescaling mean " + huge, "fnn " + huge,
        "denoise " + huge}) {
    const BatchOutcome r = RunBatch(args, Mpirun(3));
    const BatchOutcome one = RunBatch(args);
    EXPECT_NE(one.status, 0) << args;
    EXPECT_EQ(r.status, one.status) << args << "\n" << r.err;
    EXPECT_EQ(r.err, one.err) << args;
  }
}

TEST(BatchMpi, RankZeroAloneReadsTheFile) {
  // mpirun's "A : B" gives rank 0 one file and the others another, as nodes that see different
  // file systems would: only rank 0's counts, and its failure ends every process.
  TempDir dir;
  const std::string good = "rqa " + Quote(SourceFile("samples/logistic.dat"));
  const std::string missing = "rqa " + Quote((dir.path() / "missing.dat").string());
  const std::string outFile = (dir.path() / "out.csv").string();
  const std::string out = " -o " + Quote(outFile);
  const std::string batch = std::string(" '") + TESMAR_BATCH + "' ";
  const BatchOutcome plain = RunBatch(good);
  ASSERT_EQ(plain.status, 0) << plain.err;

  const BatchOutcome read = RunBatch(missing + out, Mpirun(1) + batch + good + out + " : -n 2");
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(ReadBytes(outFile), plain.out);
  fs::remove(outFile);

  const BatchOutcome unread = RunBatch(good + out, Mpirun(1) + batch + missing + out + " : -n 2");
  EXPECT_EQ(unread.status, 1) << unread.err;
  EXPECT_EQ(std::count(unread.err.begin(), unread.err.end(), '\n'), 1) << unread.err;
  EXPECT_FALSE(fs::exists(outFile));
}

TEST(BatchMpi, ManyFilesSharedWithABrokenOne) {
  TempDir dir;
  const std::string broken = dir.Write("broken.dat", "1\n2\n3\n");
  std::string files;
  for (const std::string name : {"henon_x.dat", "logistic.dat", "lorenz_x.dat", "noisy_sine.dat"})
    files += Quote(SourceFile("samples/" + name)) + " ";
  files += Quote(broken);
  const fs::path plainDir = dir.path() / "plain";
  const fs::path mpiDir = dir.path() / "mpi";
  fs::create_directory(plainDir);
  fs::create_directory(mpiDir);
  const BatchOutcome plain = RunBatch("ami " + files + " --output-dir " + Quote(plainDir.string()));
  const BatchOutcome r =
      RunBatch("ami " + files + " --output-dir " + Quote(mpiDir.string()), Mpirun(3));
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(r.status, 1) << r.err;
  // Every report once, in the order of the files, whichever process ran it.
  EXPECT_EQ(r.err, plain.err);
  EXPECT_NE(r.err.find(broken + ": error: "), std::string::npos) << r.err;
  std::size_t results = 0;
  for (const auto& e : fs::directory_iterator(plainDir)) {
    ++results;
    EXPECT_EQ(ReadBytes((mpiDir / e.path().filename()).string()), ReadBytes(e.path().string()))
        << e.path().filename();
  }
  EXPECT_EQ(results, 4u);
  EXPECT_EQ(std::distance(fs::directory_iterator(mpiDir), fs::directory_iterator()), 4);
}

TEST(BatchMpi, EveryProcessKeepsTheSeriesRate) {
  TempDir dir;
  // Two channels, the second a different tone: --channel must reach the reading as well.
  const std::string made = "cd " + Quote(dir.path().string()) +
                           " && sox -n -r 8000 -b 16 -c 2 tone.wav synth 0.25 sine 440 sine 97 "
                           "vol 0.5 && sox -n -r 11025 -b 16 -c 1 chirp.flac synth 0.2 sine 300";
  ASSERT_EQ(std::system(made.c_str()), 0);
  const std::string wav = Quote((dir.path() / "tone.wav").string());
  const std::string flac = Quote((dir.path() / "chirp.flac").string());
  const std::string henon = Quote(SourceFile("samples/henon_x.dat"));
  const struct {
    std::string args, shows;
  } cases[] = {
      {"stats --channel 2 " + wav, "sampling_rate: 8000"},
      {"lyapunov --dimension 2 --theiler 3 --channel 2 " + wav, "lyapunov_per_second: "},
      {"lyapunov --dimension 2 --theiler 3 --rate 250 " + henon, "lyapunov_per_second: 104.2"},
      // The surrogates measured by the other processes are in seconds too.
      {"significance --measure lyapunov:lyapunov_per_second --count 5 --dimension 2 "
       "--theiler 3 --rate 250 " +
           henon,
       "value: 104.2"},
  };
  const std::string plainFile = (dir.path() / "plain").string();
  const std::string out = (dir.path() / "out").string();
  for (const auto& c : cases) {
    const BatchOutcome plain = RunBatch(c.args + " -o " + Quote(plainFile));
    ASSERT_EQ(plain.status, 0) << c.args << "\n" << plain.err;
    EXPECT_NE(plain.out.find(c.shows), std::string::npos) << c.args << "\n" << plain.out;
    const BatchOutcome r = RunBatch(c.args + " -o " + Quote(out), Mpirun(2));
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(ReadBytes(out), ReadBytes(plainFile)) << c.args;
    EXPECT_EQ(r.out, plain.out) << c.args;
  }
  EXPECT_NE(ReadBytes(out).find("4,"), std::string::npos);  // the surrogates' values

  // Many files: each its own rate, --rate only where the file says none.
  const fs::path many = dir.path() / "many";
  fs::create_directory(many);
  const BatchOutcome r = RunBatch("stats --rate 250 " + wav + " " + flac + " " + henon +
                                      " --output-dir " + Quote(many.string()),
                                  Mpirun(2));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadBytes((many / "tone.stats.txt").string()).find("sampling_rate: 8000"),
            std::string::npos);
  EXPECT_NE(ReadBytes((many / "chirp.stats.txt").string()).find("sampling_rate: 11025"),
            std::string::npos);
  EXPECT_NE(ReadBytes((many / "henon_x.stats.txt").string()).find("sampling_rate: 250"),
            std::string::npos);
}

}  // namespace
}  // namespace tesmar
