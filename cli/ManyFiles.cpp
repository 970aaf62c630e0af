#include "cli/ManyFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/Mpi.h"
#include "engine/platform/FileWrite.h"

namespace tesmar::cli {

namespace fs = std::filesystem;

namespace {

// What a run prints, kept in memory so that one process prints every file's lines together.
class Capture {
 public:
  Capture() : file_(open_memstream(&data_, &size_)) {}
  ~Capture() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::FILE* file() const { return file_; }
  std::string Take() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

mpi::FileReport RunOne(const Command& command, const Arguments& args, long index,
                       const std::string& outputDir) {
  const std::string& input = args.files()[static_cast<std::size_t>(index)];
  const fs::path final = fs::path(outputDir) / ResultName(command, input);
  // Written beside the result and renamed when complete: a reader never sees half a file.
  std::string hidden = ".";
  hidden += final.filename().string();
  hidden += ".part";
  const fs::path part = fs::path(outputDir) / hidden;
  Capture capture;
  mpi::FileReport report{index, kRefused, {}};
  {
    // Each line after the file's name; the capture is no terminal, so no progress either.
    StderrPlatform platform(capture.file(), input);
    FieldPrinter::Redirect(capture.file(), input);
    try {
      report.status = command.run(args.ForFile(input, part.string()), platform);
    } catch (const UsageError& e) {
      report.status = kBadUsage;
      std::fprintf(capture.file(), "error: %s\nTry 'tesmar-batch %s --help'.\n", e.text.c_str(),
                   command.name.c_str());
    }
    FieldPrinter::Redirect(nullptr, "");
    std::error_code ec;
    if (report.status == kDone) {
      fs::rename(part, final, ec);
      if (ec) {
        platform.ShowMessage(MessageKind::Error, CouldntWriteFileText(final.string(), ec.message()),
                             "Tesmar");
        report.status = kRefused;
      }
    }
    if (report.status != kDone) fs::remove(part, ec);
  }
  report.text = capture.Take();
  return report;
}

}  // namespace

std::string ResultName(const Command& command, const std::string& input) {
  std::string extension;
  for (const auto& o : command.options)
    if (o.name == "-o") extension = fs::path(o.valueName).extension().string();
  return fs::path(input).stem().string() + "." + command.name + extension;
}

int RunManyFiles(const Command& command, const Arguments& args, const std::string& outputDir) {
  // Two inputs of one name would write one result file: refused before anything runs.
  std::map<std::string, std::string> names;
  for (const auto& input : args.files()) {
    const auto [it, fresh] = names.emplace(ResultName(command, input), input);
    if (!fresh)
      throw UsageError{"'" + it->second + "' and '" + input + "' would both write " + it->first +
                       "; run them apart"};
  }
  std::error_code ec;
  if (!fs::is_directory(outputDir, ec))
    throw UsageError{"the output directory '" + outputDir + "' does not exist"};

  mpi::SetShares(false);  // each process runs whole files
  const long count = static_cast<long>(args.files().size());
  mpi::Reports reports(count);
  {
    mpi::FileQueue queue;
    for (long k; (k = queue.Next()) < count;) {
      mpi::FileReport report = RunOne(command, args, k, outputDir);
      const bool usage = report.status == kBadUsage;
      if (mpi::Root()) {
        reports.Add(std::move(report));
        reports.Poll();
      } else {
        reports.Send(std::move(report));
      }
      if (usage) break;  // the options are wrong for every file
    }
    reports.Done();
  }
  return mpi::Root() ? reports.status() : kDone;
}

}  // namespace tesmar::cli
