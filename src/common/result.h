// result.h: a value or the kind of failure that prevented it.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace stowra {

// Wraps an error kind so that Result<T, E> can be built from either side even
// when T and E are the same type.
template <typename E>
struct Failure {
  E kind;
};

template <typename E>
Failure<E> fail(E kind) {
  return Failure<E>{std::move(kind)};
}

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure<E> failure) : state_(std::in_place_index<1>, std::move(failure.kind)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    assert(!has_value());
    return std::get<1>(state_);
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

// Result of an operation with no value.
struct Unit {};

}  // namespace stowra
