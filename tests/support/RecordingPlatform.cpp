/*
 * Expected messages and scripted answers are queues consumed in call order. Each call is recorded
 * in the public vectors before its answer is taken, and any call nobody scripted adds a test
 * failure.
 */
#include "RecordingPlatform.h"

#include <gtest/gtest.h>

namespace tesmar::testing {

RecordingPlatform::~RecordingPlatform() {
  // Runs when the owning test ends, so each expected message that was never shown fails that test.
  for (const auto& m : expected_) ADD_FAILURE() << "expected message never shown: " << m.text;
}

void RecordingPlatform::Expect(MessageKind kind, std::string text, std::string caption) {
  expected_.push_back({kind, std::move(text), std::move(caption)});
}

void RecordingPlatform::ShowMessage(MessageKind kind, const std::string& text,
                                    const std::string& caption) {
  RecordedMessage got{kind, text, caption};
  messages.push_back(got);
  // whileShown runs before the expectation is checked and popped, as code running while a real box
  // is open would.
  if (whileShown) whileShown();
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected message [" << caption << "]: " << text;
    return;
  }
  EXPECT_EQ(expected_.front().text, text);
  EXPECT_EQ(expected_.front().caption, caption);
  // Kinds are compared as ints so gtest can print them. The front expectation is popped even on a
  // mismatch, so later expectations stay aligned.
  EXPECT_EQ(static_cast<int>(expected_.front().kind), static_cast<int>(kind)) << text;
  expected_.pop_front();
}

bool RecordingPlatform::Confirm(const std::string& text, const std::string& caption) {
  questions.push_back({MessageKind::Information, text, caption});
  if (confirmAnswers_.empty()) {
    ADD_FAILURE() << "unexpected question [" << caption << "]: " << text;
    // A question with no scripted answer answers no.
    return false;
  }
  const bool answer = confirmAnswers_.front();
  confirmAnswers_.pop_front();
  return answer;
}

std::optional<std::string> RecordingPlatform::ChooseOpenFile(const FileDialogSpec& spec) {
  dialogs.push_back(spec);
  if (openAnswers_.empty()) {
    ADD_FAILURE() << "unexpected open dialog: " << spec.title;
    return {};
  }
  auto answer = openAnswers_.front();
  openAnswers_.pop_front();
  return answer;
}

std::optional<std::string> RecordingPlatform::ChooseSaveFile(const FileDialogSpec& spec) {
  dialogs.push_back(spec);
  if (saveAnswers_.empty()) {
    ADD_FAILURE() << "unexpected save dialog: " << spec.title;
    return {};
  }
  auto answer = saveAnswers_.front();
  saveAnswers_.pop_front();
  return answer;
}

}  // namespace tesmar::testing
