// _tesmar: the commands of tesmar-batch for Python. The package's __init__.py makes one Python
// function of each command from the table this module lists, so a command added to the batch
// tool appears in Python without code here.

#include <omp.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "cli/Command.h"
#include "cli/ImportArguments.h"
#include "cli/InMemory.h"

namespace py = pybind11;
using namespace tesmar;
using namespace tesmar::cli;

namespace {

// How often the waiting Python thread looks for Ctrl+C and passes progress on. Each look takes
// the GIL from the other Python threads, so it is rare, and skipped when there is nothing to do.
constexpr auto kPoll = std::chrono::milliseconds(50);

// Python delivers Ctrl+C to the main thread only.
bool OnMainThread() {
  const py::object threading = py::module_::import("threading");
  const py::object main = threading.attr("main_thread")().attr("ident");
  return main.equal(threading.attr("get_ident")());
}

const char* KindWord(MessageKind kind) {
  return kind == MessageKind::Error ? "error" : kind == MessageKind::Warning ? "warning" : "info";
}

py::list MessageList(const std::vector<Message>& messages) {
  py::list out;
  for (const auto& m : messages) out.append(py::make_tuple(KindWord(m.kind), m.text));
  return out;
}

py::list CommandTable() {
  py::list out;
  for (const Command& c : AllCommands()) {
    py::list options;
    for (const OptionSpec& o : c.options)
      options.append(py::make_tuple(o.name, o.valueName, o.help));
    py::dict d;
    d["name"] = c.name;
    d["summary"] = c.summary;
    d["usage"] = c.usage;
    d["details"] = c.details;
    d["options"] = options;
    // The options of another command come after its own (significance).
    d["passes_on"] = static_cast<bool>(c.optionsFor);
    out.append(d);
  }
  return out;
}

// Row 0 at the top, red first: the raster as images are held in Python.
py::array_t<std::uint8_t> RgbImage(const Raster& raster) {
  const int w = raster.width(), h = raster.height();
  py::array_t<std::uint8_t> image({h, w, 3});
  auto view = image.mutable_unchecked<3>();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = raster.data() + static_cast<std::size_t>(h - 1 - y) * raster.stride();
    for (int x = 0; x < w; ++x) {
      view(y, x, 0) = row[3 * x + 2];
      view(y, x, 1) = row[3 * x + 1];
      view(y, x, 2) = row[3 * x];
    }
  }
  return image;
}

// A Python exception raised while the engine runs, kept until the run has stopped.
struct PendingError {
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  explicit operator bool() const { return type != nullptr; }
  void Fetch() { PyErr_Fetch(&type, &value, &trace); }
  [[noreturn]] void Raise() {
    PyErr_Restore(type, value, trace);
    throw py::error_already_set();
  }
};

// Runs work on a thread of its own while this thread, without the GIL, waits for it; every
// kPoll it takes the GIL back to look for Ctrl+C and to pass progress on, so both happen on the
// caller's thread. A Python exception there cancels the run and is raised once it stops.
template <class Work>
void RunWatched(Work work, MemoryPlatform& platform, const py::object& progress, int threads) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  PendingError pending;
  const bool watch = !progress.is_none() || OnMainThread();
  {
    py::gil_scoped_release release;
    std::thread worker([&] {
      if (threads > 0) omp_set_num_threads(threads);
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    int shown = -1;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (!watch) {
          finished.wait(lock, [&] { return done; });
          break;
        }
        if (finished.wait_for(lock, kPoll, [&] { return done; })) break;
      }
      if (pending) continue;  // cancelled: wait for the engine to stop
      const py::gil_scoped_acquire acquire;
      if (PyErr_CheckSignals() != 0) {
        pending.Fetch();
        platform.cancel = true;
        continue;
      }
      const int percent = platform.percent.load();
      if (progress.is_none() || percent < 0 || percent == shown) continue;
      shown = percent;
      try {
        progress(percent, 100);
      } catch (py::error_already_set& e) {
        e.restore();
        pending.Fetch();
        platform.cancel = true;
      }
    }
    worker.join();
  }
  if (pending) pending.Raise();
  if (failure) std::rethrow_exception(failure);
  const int percent = platform.percent.load();
  if (!progress.is_none() && percent >= 0 && percent < 100) progress(100, 100);
}

// A longer array would wrap around in the engines' int count and be read as a shorter one.
void CheckLength(std::int64_t length, const std::string& what) {
  if (length > Signal::kMaxCount)
    throw py::value_error(what + " holds " + std::to_string(length) + " values, more than the " +
                          std::to_string(Signal::kMaxCount) + " one series can hold");
}

int SeriesLength(const py::array_t<float, py::array::c_style>& array, const std::string& what) {
  CheckLength(array.shape(0), what);
  return static_cast<int>(array.shape(0));
}

py::dict Run(const std::string& name, py::array_t<float, py::array::c_style> series,
             const std::vector<std::string>& words, const py::object& progress, int threads,
             const std::map<std::string, py::array_t<float, py::array::c_style>>& files,
             double rate) {
  const Command* command = FindCommand(name);
  if (!command) throw py::value_error("no command named '" + name + "'");
  if (series.ndim() != 1) throw py::value_error("the series must be one-dimensional");
  const float* values = series.data();
  const int count = SeriesLength(series, "the series");
  // Arrays given for options that name a series file stand for the files.
  std::map<std::string, std::pair<const float*, int>> arrays;
  for (const auto& [option, array] : files) {
    if (array.ndim() != 1) throw py::value_error(option + " must be one-dimensional");
    arrays[option] = {array.data(), SeriesLength(array, option)};
  }
  MemoryPlatform platform;
  RunProducts products;
  RunWatched(
      [&] { products = RunInMemory(*command, words, values, count, platform, arrays, rate); },
      platform, progress, threads);
  py::dict out;
  out["status"] = products.status;
  out["usage_error"] = products.usageError;
  out["result_file"] =
      products.resultFile ? py::object(py::bytes(*products.resultFile)) : py::object(py::none());
  py::list fields;
  for (const auto& [field, value] : products.fields) fields.append(py::make_tuple(field, value));
  out["fields"] = fields;
  out["raster"] = products.raster ? py::object(RgbImage(*products.raster)) : py::object(py::none());
  out["messages"] = MessageList(products.messages);
  py::object rows = py::none();
  if (!products.series.empty()) {
    // The series of `surrogate`, one a row, all of the input's length.
    const auto width = static_cast<py::ssize_t>(products.series.front().size());
    py::array_t<float> array({static_cast<py::ssize_t>(products.series.size()), width});
    float* into = array.mutable_data();
    for (const auto& s : products.series) into = std::copy(s.begin(), s.end(), into);
    rows = array;
  }
  out["series"] = rows;
  return out;
}

py::list ImportOptionTable() {
  py::list options;
  for (const OptionSpec& o : ImportOptionSpecs())
    options.append(py::make_tuple(o.name, o.valueName, o.help));
  return options;
}

py::tuple Load(const std::string& path, std::vector<std::string> words) {
  input::ImportOptions options;
  try {
    words.push_back(path);
    options = ImportOptionsOf(Arguments(words, ImportOptionSpecs()));
  } catch (const UsageError& e) {
    throw py::value_error("load(): " + e.text);
  }
  MemoryPlatform platform;
  Signal signal;
  bool loaded = false;
  RunWatched([&] { loaded = LoadSeries(path, options, signal, platform); }, platform, py::none(),
             0);
  py::object values = py::none();
  if (loaded) {
    py::array_t<float> array(signal.count());
    std::copy(signal.values() + 1, signal.values() + 1 + signal.count(), array.mutable_data());
    values = array;
  }
  return py::make_tuple(values, MessageList(platform.messages), signal.rate());
}

}  // namespace

PYBIND11_MODULE(_tesmar, m) {
  m.doc() = "The engine of Tesmar; use the package tesmar, which wraps it.";
  m.def("commands", &CommandTable, "The batch commands and their options.");
  m.def("run", &Run, py::arg("name"), py::arg("series"), py::arg("words"), py::arg("progress"),
        py::arg("threads"), py::arg("files") = std::map<std::string, py::array_t<float>>{},
        py::arg("rate") = 0.0,
        "Runs a batch command on a float32 series; files holds arrays for options naming series, "
        "rate the series' samples per second (0: unknown).");
  m.def("load", &Load, py::arg("path"), py::arg("words"),
        "Reads a series file as the program reads it, or as the import options choose.");
  m.def("check_length", &CheckLength, py::arg("length"), py::arg("what"),
        "Refuses a length longer than one series holds.");
  m.def("import_options", &ImportOptionTable, "The options that choose what load reads.");
  m.attr("version") = TESMAR_VERSION;
}
