// scripted_dialogs.h: a Dialogs double for tests. It records what was asked
// and answers from queues; a test can hold a dialog open through on_ask.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "platform/dialogs.h"

namespace stowra::platform {

class ScriptedDialogs final : public Dialogs {
 public:
  using Answer = std::optional<std::filesystem::path>;

  void answer_open(Answer answer) {
    std::lock_guard guard(lock_);
    open_answers_.push_back(std::move(answer));
  }
  void answer_save(Answer answer) {
    std::lock_guard guard(lock_);
    save_answers_.push_back(std::move(answer));
  }
  // Runs on the asking thread before the answer is given (without the lock),
  // so that a test can keep the dialog "open" while it does something else.
  void set_on_ask(std::function<void()> on_ask) {
    std::lock_guard guard(lock_);
    on_ask_ = std::move(on_ask);
  }

  std::vector<OpenRequest> open_asked() const {
    std::lock_guard guard(lock_);
    return open_asked_;
  }
  std::vector<SaveRequest> save_asked() const {
    std::lock_guard guard(lock_);
    return save_asked_;
  }

  Answer ask_open_path(const OpenRequest& request) override {
    return ask(request, open_asked_, open_answers_, "unscripted open dialog");
  }
  Answer ask_save_path(const SaveRequest& request) override {
    return ask(request, save_asked_, save_answers_, "unscripted save dialog");
  }

 private:
  template <class Request>
  Answer ask(const Request& request, std::vector<Request>& asked, std::deque<Answer>& answers,
             const char* unscripted) {
    std::function<void()> on_ask;
    {
      std::lock_guard guard(lock_);
      asked.push_back(request);
      on_ask = on_ask_;
    }
    if (on_ask) on_ask();
    std::lock_guard guard(lock_);
    if (answers.empty()) throw std::logic_error(unscripted);
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  mutable std::mutex lock_;
  std::vector<OpenRequest> open_asked_;
  std::vector<SaveRequest> save_asked_;
  std::deque<Answer> open_answers_;
  std::deque<Answer> save_answers_;
  std::function<void()> on_ask_;
};

}  // namespace stowra::platform
