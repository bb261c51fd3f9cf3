// state_registry.h: the managed states of the process, one object per type,
// registered by setup before any command runs and alive until the process ends.
//
// Usage:
//   registry.emplace<Locked<CloseGate>>();          // setup, once per type
//   auto gate = ctx.state<Locked<CloseGate>>().lock();  // a command; one lock at a time
//   gate->attached = true;
// A state with locks of its own (VaultState, CloudBroker) is registered as is.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace stowra {

// A record behind its own lock.
template <class T>
class Locked {
 public:
  template <class... A>
  explicit Locked(A&&... args) : value_(std::forward<A>(args)...) {}

  class Guard {
   public:
    Guard(std::mutex& m, T& v) : lock_(m), value_(&v) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guard lock() { return Guard(mutex_, value_); }

  // Runs fn with the record locked; returns what fn returns.
  template <class F>
  decltype(auto) with(F&& fn) {
    std::lock_guard guard(mutex_);
    return std::forward<F>(fn)(value_);
  }

 private:
  std::mutex mutex_;
  T value_;
};

class StateRegistry {
 public:
  // Registers the one state of type T. Registering a type twice is a
  // programming error and throws std::logic_error.
  template <class T, class... A>
  T& emplace(A&&... args) {
    return adopt<T>(std::make_shared<T>(std::forward<A>(args)...));
  }

  template <class T>
  T& adopt(std::shared_ptr<T> state) {
    std::unique_lock lock(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)), state);
    if (!inserted) throw std::logic_error("managed state registered twice");
    return *state;
  }

  // The state of type T, or nullptr when it was never registered.
  template <class T>
  T* find() const {
    std::shared_lock lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return static_cast<T*>(it->second.get());
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace stowra
