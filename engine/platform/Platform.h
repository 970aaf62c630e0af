#pragma once
// The services the engine asks of whoever runs it: message boxes, the cursor, the status line,
// letting pending work run, progress, cancelling and file choices. The desktop program answers
// with Qt, the batch command line with stderr, the tests with a recording double.

#include <optional>
#include <string>
#include <vector>

namespace tesmar {

enum class MessageKind { Error, Warning, Information };

enum class CursorKind { Default, Hourglass, Arrow };

struct FileFilter {
  std::string description;            // "Data files (*.dat, *.wav,...)"
  std::vector<std::string> patterns;  // "*.dat", "*.wav", ...
};

struct FileDialogSpec {
  std::string title;
  std::vector<FileFilter> filters;
  int initialFilter = 0;  // zero-based position in filters
  std::string initialName;
  std::string defaultSuffix;  // "bmp": added to a chosen name that has no extension
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal box with one OK button.
  virtual void ShowMessage(MessageKind kind, const std::string& text,
                           const std::string& caption) = 0;
  // A modal question with OK and Cancel: true for OK. One that cannot ask goes on.
  virtual bool Confirm(const std::string& text, const std::string& caption) {
    (void)text;
    (void)caption;
    return true;
  }
  virtual void SetCursor(CursorKind cursor) = 0;
  // The main window's state line (" Status: Ready" and the like).
  virtual void ShowStatus(const std::string& text) = 0;
  // Let the user interface paint and take input while a long computation runs.
  virtual void ProcessPendingMessages() = 0;
  virtual void SetProgress(int position, int maximum) = 0;
  virtual bool CancelRequested() = 0;
  // The file that the messages until the next call concern ("" for none). The desktop program
  // names it in its boxes, so that a user who opened several files knows which one failed.
  virtual void SetMessageSubject(const std::string& file) { (void)file; }
  // Empty when the user cancels the dialog.
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogSpec& spec) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) = 0;
};

// Does nothing visible and answers "no" to everything; for callers that want no feedback.
class SilentPlatform : public Platform {
 public:
  void ShowMessage(MessageKind, const std::string&, const std::string&) override {}
  bool Confirm(const std::string&, const std::string&) override { return false; }
  void SetCursor(CursorKind) override {}
  void ShowStatus(const std::string&) override {}
  void ProcessPendingMessages() override {}
  void SetProgress(int, int) override {}
  bool CancelRequested() override { return false; }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec&) override { return {}; }
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec&) override { return {}; }
};

}  // namespace tesmar
