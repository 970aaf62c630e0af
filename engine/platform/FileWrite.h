#pragma once
// The one way a result leaves the program: a result file, a bitmap, a sound file. The bytes go
// to a temporary file in the target's folder, which replaces the target only once all of it is
// on disk. A failed write therefore leaves an existing file as it was and no temporary behind,
// and nobody ever reads half a file under the target's name.

#include <optional>
#include <string>
#include <string_view>

namespace tesmar {

struct FileWriteFailure {
  enum class Stage {
    Open,   // the file could not be created: missing or read-only folder, no permission
    Write,  // it was created but not completely written or not put in place: a full disk
  };
  Stage stage = Stage::Open;
  std::string reason;  // the system's words for it ("No space left on device")
};

// Writes bytes to path. A symbolic link at path is followed, so the file it names is replaced.
// A new file gets the permissions of any file the program creates; a replaced one keeps its own.
std::optional<FileWriteFailure> WriteFileAtomically(const std::string& path,
                                                    std::string_view bytes);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary of a write in progress before the
// process ends with status 128 + the signal (a signal the process was started ignoring stays
// ignored). For a program that writes results: the temporaries are hidden, nobody else would
// ever remove them.
void RemoveTemporaryOnSignal();

// "Couldn't write file PATH.", then the system's reason on a line of its own when there is one:
// a missing folder, a read-only one and a full disk must not read alike.
std::string CouldntWriteFileText(const std::string& path, const std::string& reason);

}  // namespace tesmar
