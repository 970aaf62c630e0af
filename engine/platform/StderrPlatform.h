#pragma once
// The batch command line's answer to the platform services: a message box becomes one line on
// standard error ("error: TEXT", after "NAME: " when a prefix is given), progress is shown only
// when stderr is a terminal.

#include <cstdio>

#include "engine/platform/Platform.h"

namespace tesmar {

class StderrPlatform : public Platform {
 public:
  // A null out counts the errors and prints nothing.
  explicit StderrPlatform(std::FILE* out = stderr, std::string prefix = {});

  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override;
  void SetMessageSubject(const std::string& file) override;
  void SetCursor(CursorKind) override {}
  void ShowStatus(const std::string&) override {}
  void ProcessPendingMessages() override {}
  void SetProgress(int position, int maximum) override;
  bool CancelRequested() override { return false; }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec&) override { return {}; }
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec&) override { return {}; }

  int errorCount() const { return errors_; }

  // "error: TEXT" with line breaks turned into blanks.
  static std::string FormatLine(MessageKind kind, const std::string& text);

 protected:
  // Counts an error; false for one that only restates the refusal of the file being read.
  bool Counts(MessageKind kind);

 private:
  std::FILE* out_;
  std::string prefix_;
  bool terminal_;
  bool loading_ = false, loadRefused_ = false;
  int errors_ = 0;
  int lastPercent_ = -1;
};

}  // namespace tesmar
