// input_order_gate.h: keeps a window's keys and clicks in the order the user made them.
//
// The web view hands each key to the page only once the page has handled the key before it, and each
// mouse event once the page has handled the mouse event before it, on two queues of their own: while the
// page is busy a click made after some keys can reach the page before them (a field then loses its last
// keys to the click that moves the focus away), and keys typed after a click can reach it before the
// click. The gate holds a button event until the page has acknowledged every key passed to the web view
// before it, and a key until the page has acknowledged every button event before it; everything the user
// does after a held event waits behind it, in one queue.
//
// Toolkit-free: the shell says what kind each event is, delivers what the gate hands back, tells it of
// every key and button event the web view took and every one the page acknowledged, asks the page while
// something is held whether it answers (`holding`, `page_answered`), and calls `expire` at `deadline()`.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace stowra::platform {

enum class InputKind {
  key,     // a key press or release
  button,  // a button press or release
  other,   // motion, scroll, crossing: kept in order behind what is held, never held on their own
};

template <class Event>
class InputOrderGate {
 public:
  using Clock = std::chrono::steady_clock;
  // Hands one event on to the window, in the order the user made them.
  using Deliver = std::function<void(Event&)>;

  // `bound`: how long the page must go on answering while taking nothing it owes before that is given up
  // (an event the page never sees: a key an input method keeps). `hung_bound`: how long the page may take
  // nothing at all (busy, or hung) before the same; a busy page on a loaded core stays that long behind
  // its input.
  InputOrderGate(Clock::duration bound, Clock::duration hung_bound, Deliver deliver)
      : bound_(bound), hung_bound_(hung_bound), deliver_(std::move(deliver)) {}

  // A new event from the display: delivered at once, or queued behind what is held.
  void offer(InputKind kind, Event event, Clock::time_point now) {
    if (passes(kind)) {
      deliver_(event);
      return;
    }
    queue_.push_back({kind, std::move(event)});
    drain(now);
  }

  // Whether an event of this kind would be delivered at once (so the shell need not copy it).
  bool passes(InputKind kind) const { return queue_.empty() && !waits(kind); }

  // The web view took a key or a button event for the page.
  void sent(InputKind kind) {
    if (kind != InputKind::other) ++unacknowledged(kind);
  }

  // The page has handled one key or button event. Acknowledgements of events the shell never counted
  // (a script's) are ignored.
  void taken(InputKind kind, Clock::time_point now) {
    if (kind == InputKind::other) return;
    if (unacknowledged(kind) > 0) --unacknowledged(kind);
    progress_ = now;
    forget_answers();
    drain(now);
  }

  // The page answered a question (a script) the shell asked at `asked_at`: its main thread ran then. The
  // web view may keep an event from the page for a while even so (a button press waits behind the motion
  // before it), so what the page owes is given up only once it has gone on answering, with nothing
  // taken, for a whole bound after its first answer: a question asked that long after it is answered.
  void page_answered(Clock::time_point asked_at, Clock::time_point now) {
    if (!holding() || asked_at < base()) return;
    if (!answered_at_)
      answered_at_ = now;
    else if (asked_at >= *answered_at_ + bound_)
      nothing_coming_ = true;
    drain(now);
  }

  // Whether the shell should ask the page whether it answers: something is held.
  bool holding() const { return held_since_.has_value() && !queue_.empty(); }

  // The page's document or process was replaced: nothing sent to the old one will be acknowledged.
  void forget_sent(Clock::time_point now) {
    keys_ = buttons_ = 0;
    drain(now);
  }

  // Releases what was held past the bound.
  void expire(Clock::time_point now) { drain(now); }

  // When `expire` must be called, while something is held.
  std::optional<Clock::time_point> deadline() const {
    if (!holding()) return std::nullopt;
    const Clock::time_point hung = base() + hung_bound_;
    return nothing_coming_ ? base() : hung;
  }

  std::size_t queued() const { return queue_.size(); }
  std::size_t unacknowledged_keys() const { return keys_; }
  std::size_t unacknowledged_buttons() const { return buttons_; }

 private:
  struct Item {
    InputKind kind;
    Event event;
  };

  std::size_t& unacknowledged(InputKind kind) { return kind == InputKind::key ? keys_ : buttons_; }

  // The web view sends keys and button events to the page on separate queues: one kind waits while the
  // page has not yet taken everything of the other kind sent before it.
  bool waits(InputKind kind) const {
    if (kind == InputKind::key) return buttons_ > 0;
    if (kind == InputKind::button) return keys_ > 0;
    return false;
  }

  void forget_answers() {
    answered_at_.reset();
    nothing_coming_ = false;
  }

  Clock::time_point base() const { return held_since_ ? std::max(*held_since_, progress_) : progress_; }

  // Delivers from the front until an event must wait. Each event leaves the queue before it is
  // delivered, so a delivery that runs a nested loop (which offers and acknowledges again) keeps the order.
  void drain(Clock::time_point now) {
    while (!queue_.empty()) {
      if (waits(queue_.front().kind)) {
        if (!held_since_) {
          held_since_ = now;
          forget_answers();
          return;
        }
        // What the page owes is given up once it went on answering for a bound with nothing taken, or
        // took nothing at all for the longer bound; the event goes.
        if (now < *deadline()) return;
        keys_ = buttons_ = 0;
      }
      held_since_.reset();
      forget_answers();
      Item item = std::move(queue_.front());
      queue_.pop_front();
      deliver_(item.event);
    }
  }

  Clock::duration bound_;
  Clock::duration hung_bound_;
  Deliver deliver_;
  std::deque<Item> queue_;
  std::size_t keys_ = 0;
  std::size_t buttons_ = 0;
  std::optional<Clock::time_point> held_since_;
  Clock::time_point progress_{};
  std::optional<Clock::time_point> answered_at_;
  bool nothing_coming_ = false;
};

}  // namespace stowra::platform
