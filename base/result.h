#pragma once
// The program's one result shape: a value or an error, as C++23's
// std::expected has it (libstdc++ 12 has no <expected>). Result<T, E> holds a T
// or an E; Result<void, E> holds nothing on success (`return {};`) or an E.
// A Result is made from its value implicitly and from an error only through
// `unexpected(error)`, as std::expected is with std::unexpected, so that T and
// E may be any two types (a text and a rejection text alike). The error is the
// system's own error code unless said otherwise.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace slm {

struct OsError {
  std::int32_t code = 0;     // GetLastError() on Windows, errno on POSIX
  bool interrupted = false;  // the call was interrupted and may simply be made again
};

// An error on its way into a Result: `return unexpected(error);`.
template <class E>
struct Unexpected {
  E error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;

template <class E>
Unexpected<E> unexpected(E error) {
  return Unexpected<E>{std::move(error)};
}

template <class T, class E = OsError>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  Result(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // As std::expected's operator*, only for a Result that holds a value (and
  // error() only for one that holds an error): no check, no exception path.
  T& value() { return *std::get_if<0>(&state_); }
  const T& value() const { return *std::get_if<0>(&state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() { return *std::get_if<1>(&state_); }
  const E& error() const { return *std::get_if<1>(&state_); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;  // success
  template <class G>
  Result(Unexpected<G> error) : error_(std::move(error.error)) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  E& error() { return *error_; }
  const E& error() const { return *error_; }

 private:
  std::optional<E> error_;
};

// Lets a failure pass, saying why it may: the one way to leave an outcome
// unchecked, so that every such place carries its reason and can be found.
template <class Outcome>
constexpr void tolerate(const Outcome& /*outcome*/, std::string_view /*why*/) {}

}  // namespace slm
