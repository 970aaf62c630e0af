#pragma once
// Test double for the platform services: scripted messages and file choices, recorded status
// texts and cursors. A message nobody announced with Expect() fails the running test.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tesmar::testing {

struct RecordedMessage {
  MessageKind kind;
  std::string text;
  std::string caption;
  bool operator==(const RecordedMessage&) const = default;
};

class RecordingPlatform : public Platform {
 public:
  ~RecordingPlatform() override;  // fails the test if an expected message never came

  void Expect(MessageKind kind, std::string text, std::string caption);
  void AnswerOpenFile(std::optional<std::string> path) { openAnswers_.push_back(std::move(path)); }
  void AnswerSaveFile(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }
  void RequestCancel(bool on = true) { cancel_ = on; }
  // The answer to the next question; a question with no answer given fails the test.
  void AnswerConfirm(bool ok) { confirmAnswers_.push_back(ok); }

  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void SetCursor(CursorKind cursor) override { cursors.push_back(cursor); }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ProcessPendingMessages() override { ++pumps; }
  void SetProgress(int position, int maximum) override { progress.push_back({position, maximum}); }
  bool CancelRequested() override { return cancel_; }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec& spec) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;

  std::vector<RecordedMessage> messages;
  std::vector<RecordedMessage> questions;  // kind Information
  std::vector<std::string> statuses;
  std::vector<CursorKind> cursors;
  std::vector<std::pair<int, int>> progress;
  std::vector<FileDialogSpec> dialogs;
  int pumps = 0;
  std::function<void()> whileShown;  // runs as each message box would be on screen

 private:
  std::deque<RecordedMessage> expected_;
  std::deque<std::optional<std::string>> openAnswers_, saveAnswers_;
  std::deque<bool> confirmAnswers_;
  bool cancel_ = false;
};

}  // namespace tesmar::testing
