#include "cli/Mpi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

#ifdef TESMAR_WITH_MPI
#include <mpi.h>

#include <chrono>
#include <thread>
#endif

namespace tesmar::cli::mpi {

namespace {

int rank = 0;
int size = 1;
bool shares = false;
void PrintReport(const FileReport& r) {
  std::fwrite(r.text.data(), 1, r.text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

#ifdef TESMAR_WITH_MPI

namespace {

// A shared analysis stopped at AllReady: the status was agreed on there, not in Finish.
bool stopped = false;
int stoppedStatus = 0;

constexpr int kReportTag = 1;
constexpr int kDoneTag = 2;

// Waits for a request without spinning: a process that waits for rank 0 (which runs a command
// alone, or its last file) leaves the core to rank 0's threads.
void Wait(MPI_Request& request) {
  for (int done = 0;;) {
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

namespace {

// Started by mpirun (or a scheduler's launcher)? A plain run stays a plain process: a singleton
// MPI start would bring up the runtime's server and its shared-memory files for nothing, and
// fail where files are limited.
bool Launched() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
    if (std::getenv(name)) return true;
  return false;
}

bool started = false;

}  // namespace

Job::Job(int& argc, char**& argv) {
  if (!Launched()) return;
  MPI_Init(&argc, &argv);
  started = true;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  shares = size > 1;
}

Job::~Job() {
  if (started) MPI_Finalize();
}

bool ShareSeries(Signal& signal, bool loaded) {
  if (!shares) return loaded;
  long head[2] = {loaded ? signal.count() : -1, static_cast<long>(signal.source())};
  MPI_Bcast(head, 2, MPI_LONG, 0, MPI_COMM_WORLD);
  if (head[0] < 0) return false;
  const int count = static_cast<int>(head[0]);
  // The rate belongs to the series: every process measures in the seconds rank 0 read.
  double rate = signal.rate();
  MPI_Bcast(&rate, 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  // A process short of memory still takes part in the broadcast, into a scrap slot by slot.
  bool fits = true;
  if (rank != 0) {
    fits = signal.Reallocate(count);
    signal.setSource(static_cast<SignalSource>(head[1]));
    if (fits) signal.setRate(rate);
  }
  std::vector<float> scrap;
  float* into = fits ? signal.mutableValues() + 1 : nullptr;
  constexpr int kBlock = 1 << 24;                      // MPI counts are ints
  for (long from = 0; from < count; from += kBlock) {  // a step past INT_MAX ends the loop
    const int n = static_cast<int>(std::min<long>(kBlock, count - from));
    if (!fits) scrap.resize(static_cast<std::size_t>(n));
    MPI_Bcast(fits ? into + from : scrap.data(), n, MPI_FLOAT, 0, MPI_COMM_WORLD);
  }
  return fits;
}

bool AllReady() {
  if (!shares) return true;
  // 0 from a process ready to compute; a process that already ended gives its status + 1 in
  // Finish, which meets this call.
  const int worst = Max(0);
  if (worst == 0) return true;
  stopped = true;
  stoppedStatus = worst - 1;
  return false;
}

int Max(int value) {
  int out = value;
  MPI_Request request;
  MPI_Iallreduce(&value, &out, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request);
  Wait(request);
  return out;
}

namespace {

template <class T>
MPI_Datatype TypeOf();
template <>
MPI_Datatype TypeOf<float>() {
  return MPI_FLOAT;
}
template <>
MPI_Datatype TypeOf<double>() {
  return MPI_DOUBLE;
}

template <class T>
std::vector<T> Gather(const std::vector<T>& mine, long items, int width, bool everywhere) {
  if (size == 1) return mine;
  // Each process's block holds its items in order; the counts follow from the share alone. MPI
  // counts are ints: counted in whole items (no more than a series has values), not in numbers,
  // they hold the items of the longest series at any width.
  std::vector<int> counts(static_cast<std::size_t>(size)), offsets(counts.size());
  int total = 0;
  for (int r = 0; r < size; ++r) {
    offsets[r] = total;
    counts[r] = static_cast<int>(WorkShare{r, size}.Count(items));
    total += counts[r];
  }
  MPI_Datatype item;
  MPI_Type_contiguous(width, TypeOf<T>(), &item);
  MPI_Type_commit(&item);
  std::vector<T> blocks;
  if (everywhere || rank == 0)
    blocks.resize(static_cast<std::size_t>(total) * static_cast<std::size_t>(width));
  if (everywhere)
    MPI_Allgatherv(mine.data(), counts[rank], item, blocks.data(), counts.data(), offsets.data(),
                   item, MPI_COMM_WORLD);
  else
    MPI_Gatherv(mine.data(), counts[rank], item, blocks.data(), counts.data(), offsets.data(), item,
                0, MPI_COMM_WORLD);
  MPI_Type_free(&item);
  if (blocks.empty()) return blocks;
  // Item i is the (i / size)-th of rank i mod size.
  std::vector<T> all(blocks.size());
  for (long i = 0; i < items; ++i) {
    const T* from =
        blocks.data() + static_cast<long>(offsets[i % size]) * width + (i / size) * width;
    std::copy(from, from + width, all.data() + i * width);
  }
  return all;
}

}  // namespace

std::vector<float> GatherItems(const std::vector<float>& mine, long items, int width,
                               bool everywhere) {
  return Gather(mine, items, width, everywhere);
}

std::vector<double> GatherItems(const std::vector<double>& mine, long items, int width,
                                bool everywhere) {
  return Gather(mine, items, width, everywhere);
}

std::vector<long long> SumOnRoot(const std::vector<long long>& mine) {
  if (size == 1) return mine;
  std::vector<long long> sums = mine;
  MPI_Reduce(mine.data(), rank == 0 ? sums.data() : nullptr, static_cast<int>(mine.size()),
             MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
  return sums;
}

std::vector<long long> SumOnAll(const std::vector<long long>& mine) {
  if (size == 1) return mine;
  std::vector<long long> sums(mine.size());
  MPI_Allreduce(mine.data(), sums.data(), static_cast<int>(mine.size()), MPI_LONG_LONG, MPI_SUM,
                MPI_COMM_WORLD);
  return sums;
}

int Finish(int status) {
  if (stopped) return stoppedStatus;
  if (size == 1) return status;
  // A process that did no work of its own (not rank 0 of an analysis run by rank 0 alone)
  // gives 0, so rank 0's status is the job's.
  return Max(status + 1) - 1;
}

struct FileQueue::Shared {
  MPI_Win window = MPI_WIN_NULL;
  long* counter = nullptr;
};

FileQueue::FileQueue() : shared_(std::make_unique<Shared>()) {
  if (size == 1) return;
  // One counter on rank 0; each process takes the next index with an atomic fetch-and-add, so
  // a process that finishes early takes more files and no process waits for a dispatcher.
  MPI_Win_allocate(rank == 0 ? static_cast<MPI_Aint>(sizeof(long)) : 0, sizeof(long), MPI_INFO_NULL,
                   MPI_COMM_WORLD, &shared_->counter, &shared_->window);
  if (rank == 0) {
    MPI_Win_lock(MPI_LOCK_EXCLUSIVE, 0, 0, shared_->window);
    *shared_->counter = 0;
    MPI_Win_unlock(0, shared_->window);
  }
  MPI_Barrier(MPI_COMM_WORLD);
}

FileQueue::~FileQueue() {
  if (shared_->window == MPI_WIN_NULL) return;
  MPI_Request request;
  MPI_Ibarrier(MPI_COMM_WORLD, &request);  // the others wait here for rank 0's last file
  Wait(request);
  MPI_Win_free(&shared_->window);
}

long FileQueue::Next() {
  if (size == 1) return local_++;
  const long one = 1;
  long taken = 0;
  MPI_Win_lock(MPI_LOCK_SHARED, 0, 0, shared_->window);
  MPI_Fetch_and_op(&one, &taken, MPI_LONG, 0, 0, MPI_SUM, shared_->window);
  MPI_Win_unlock(0, shared_->window);
  return taken;
}

struct Reports::Pending {
  std::vector<std::string> buffers;
  std::vector<MPI_Request> requests;
};

void Reports::Send(FileReport report) {
  // index, status, then the text; sent without waiting so a busy rank 0 never holds a process.
  std::string buffer(sizeof(long) + sizeof(int), '\0');
  std::memcpy(buffer.data(), &report.index, sizeof(long));
  std::memcpy(buffer.data() + sizeof(long), &report.status, sizeof(int));
  buffer += report.text;
  pending_->buffers.push_back(std::move(buffer));
  // The request is only tested at the end; the buffers vector may move, the strings' data not.
  const std::string& b = pending_->buffers.back();
  MPI_Request request;
  MPI_Isend(b.data(), static_cast<int>(b.size()), MPI_CHAR, 0, kReportTag, MPI_COMM_WORLD,
            &request);
  pending_->requests.push_back(request);
}

void Reports::Receive(bool wait) {
  for (;;) {
    MPI_Status st;
    if (!wait) {
      int flag = 0;
      MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
      if (!flag) return;
    } else {
      if (finished_ == size - 1) return;
      MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &st);
    }
    int bytes = 0;
    MPI_Get_count(&st, MPI_CHAR, &bytes);
    std::string buffer(static_cast<std::size_t>(bytes), '\0');
    MPI_Recv(buffer.data(), bytes, MPI_CHAR, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    if (st.MPI_TAG == kDoneTag) {
      ++finished_;
      continue;
    }
    FileReport r;
    std::memcpy(&r.index, buffer.data(), sizeof(long));
    std::memcpy(&r.status, buffer.data() + sizeof(long), sizeof(int));
    r.text = buffer.substr(sizeof(long) + sizeof(int));
    Add(std::move(r));
  }
}

void Reports::Poll() {
  if (size > 1) Receive(false);
}

void Reports::Done() {
  if (rank != 0) {
    MPI_Request request;
    MPI_Isend(nullptr, 0, MPI_CHAR, 0, kDoneTag, MPI_COMM_WORLD, &request);
    pending_->requests.push_back(request);
    MPI_Waitall(static_cast<int>(pending_->requests.size()), pending_->requests.data(),
                MPI_STATUSES_IGNORE);
    pending_->requests.clear();
    return;
  }
  if (size > 1) Receive(true);
  // Files nobody took (every process stopped at a usage error) have no report.
  printed_ = reports_.size();
}

#else

Job::Job(int&, char**&) {}
Job::~Job() = default;
bool ShareSeries(Signal&, bool loaded) {
  return loaded;
}
bool AllReady() {
  return true;
}
int Max(int value) {
  return value;
}
std::vector<float> GatherItems(const std::vector<float>& mine, long, int, bool) {
  return mine;
}
std::vector<double> GatherItems(const std::vector<double>& mine, long, int, bool) {
  return mine;
}
std::vector<long long> SumOnRoot(const std::vector<long long>& mine) {
  return mine;
}
std::vector<long long> SumOnAll(const std::vector<long long>& mine) {
  return mine;
}
int Finish(int status) {
  return status;
}
struct FileQueue::Shared {};
FileQueue::FileQueue() = default;
FileQueue::~FileQueue() = default;
long FileQueue::Next() {
  return local_++;
}
struct Reports::Pending {};
void Reports::Send(FileReport report) {
  Add(std::move(report));
}
void Reports::Poll() {}
void Reports::Done() {}

#endif

int Rank() {
  return rank;
}
int Size() {
  return size;
}
bool Root() {
  return rank == 0;
}
bool Shares() {
  return shares;
}
void SetShares(bool value) {
  shares = value && size > 1;
}
bool Speaks() {
  return !shares || rank == 0;
}

Reports::Reports(long files)
    : reports_(static_cast<std::size_t>(files)), pending_(std::make_unique<Pending>()) {
  for (auto& r : reports_) r.status = -1;
}

Reports::~Reports() = default;

void Reports::Add(FileReport report) {
  const auto k = static_cast<std::size_t>(report.index);
  if (report.status > status_) status_ = report.status;
  reports_[k] = std::move(report);
  Print();
}

void Reports::Print() {
  while (printed_ < reports_.size() && reports_[printed_].status >= 0) {
    const FileReport& r = reports_[printed_++];
    // A usage error is the same for every file: said once.
    if (r.status == 2) {
      if (usagePrinted_) continue;
      usagePrinted_ = true;
    }
    PrintReport(r);
  }
}

}  // namespace tesmar::cli::mpi
