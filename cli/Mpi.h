#pragma once
// The one place of tesmar-batch that talks MPI. A build without it, or a run without mpirun, is a
// job of one process and every call here is trivial. Two ways of sharing work:
// - one analysis shared by all processes (a command whose sharesWork is set, on one FILE): every
//   process reads the file and computes its part, rank 0 gathers, writes and prints;
// - many files: each process takes the next file when it is free and writes its result; rank 0
//   prints every file's report once, in the order of the files.

#include <memory>
#include <string>
#include <vector>

namespace tesmar {
class Signal;
}

namespace tesmar::cli::mpi {

// Starts and ends MPI around main.
class Job {
 public:
  Job(int& argc, char**& argv);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
};

int Rank();
int Size();
bool Root();

// True while one analysis is shared among more than one process; a many-file run clears it.
bool Shares();
void SetShares(bool shares);
// This process writes results and prints: rank 0 of a shared analysis, every process otherwise.
bool Speaks();

// In a shared analysis, rank 0's series (loaded tells whether it could read it), with its
// sampling rate, reaches every process; false on every process when rank 0 could not read it, or on
// a process without the memory for it. Otherwise just loaded.
bool ShareSeries(Signal& signal, bool loaded);

// The first collective step of a shared analysis. False when a process failed before reaching
// it (it could not read the file); the analysis then stops on every process.
bool AllReady();
// The largest of the values of all processes.
int Max(int value);
// Items 0 .. items - 1 of `width` values each, shared as WorkShare{rank, size} shares them: each
// process holds its own items in order. Returns every item in item order on rank 0 (empty
// elsewhere), or on every process when everywhere is set.
std::vector<float> GatherItems(const std::vector<float>& mine, long items, int width,
                               bool everywhere = false);
std::vector<double> GatherItems(const std::vector<double>& mine, long items, int width,
                                bool everywhere = false);
// The sums over all processes of each of the counts, on rank 0 (the own counts elsewhere).
std::vector<long long> SumOnRoot(const std::vector<long long>& mine);
// The sums over all processes of each of the counts, on every process.
std::vector<long long> SumOnAll(const std::vector<long long>& mine);

// The exit status every process ends with: the worst one, so mpirun ends as one process would.
// Every process calls it once, last.
int Finish(int status);

// Hands out file indices 0, 1, ... to whichever process asks first.
class FileQueue {
 public:
  FileQueue();
  ~FileQueue();
  FileQueue(const FileQueue&) = delete;
  FileQueue& operator=(const FileQueue&) = delete;
  long Next();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
  long local_ = 0;
};

// What one file's run printed and how it ended.
struct FileReport {
  long index = 0;
  int status = 0;
  std::string text;
};

// Rank 0 collects the reports of every process: its own through Add, the others' as they come.
// Other processes Send theirs and call Done when they take no more files.
class Reports {
 public:
  explicit Reports(long files);
  ~Reports();
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;
  void Send(FileReport report);  // a process other than rank 0
  void Add(FileReport report);   // rank 0
  // Rank 0: takes what has arrived, without waiting. Each report printed in file order.
  void Poll();
  // Rank 0: waits for every other process to be done; the others: for their sends to complete.
  void Done();
  // The worst status of the files (rank 0).
  int status() const { return status_; }

 private:
  void Print();
  void Receive(bool wait);
  std::vector<FileReport> reports_;  // status -1 until known
  std::size_t printed_ = 0;
  int status_ = 0;
  int finished_ = 0;  // other processes done
  bool usagePrinted_ = false;
  struct Pending;
  std::unique_ptr<Pending> pending_;  // sends not yet complete
};

}  // namespace tesmar::cli::mpi
