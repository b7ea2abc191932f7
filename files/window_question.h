// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A yes/no question a transfer's thread puts to the user: the question runs
// on the window thread (through `post`) while the transfer's thread waits
// for the answer. Cancel (any thread) ends a wait with "no" and makes later
// questions "no" at once, so a window thread that joins the transfer never
// waits on a transfer that waits on it.
#include <functional>
#include <memory>

namespace files {

class WindowQuestion {
 public:
  using Post = std::function<void(std::function<void()> task)>;
  explicit WindowQuestion(Post post);
  ~WindowQuestion();
  WindowQuestion(const WindowQuestion&) = delete;
  WindowQuestion& operator=(const WindowQuestion&) = delete;

  // Transfer's thread: runs `ask` on the window thread and returns its answer.
  bool Ask(std::function<bool()> ask);
  void Cancel();

 private:
  struct State;
  Post m_post;
  std::shared_ptr<State> m_state;
};

}  // namespace files
