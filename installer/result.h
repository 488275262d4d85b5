#pragma once
// The back end's one result shape: a value or an error, as C++23's
// std::expected has it (libstdc++ 12 has no <expected>). Result<T, E> holds a T
// or an E; Result<void, E> holds nothing on success (`return {};`) or an E.
// Either converts implicitly from what it holds, so a call returns its value
// or its error alike. The error is the system's own error code unless said
// otherwise.

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace slm {

struct OsError {
  std::int32_t code = 0;     // GetLastError() on Windows, errno on POSIX
  bool interrupted = false;  // the call was interrupted and may simply be made again
};

template <class T, class E = OsError>
class [[nodiscard]] Result {
  static_assert(!std::is_convertible_v<T, E> && !std::is_convertible_v<E, T>,
                "a value that could be taken for an error (or the other way) is ambiguous");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() { return std::get<1>(state_); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;  // success
  Result(E error) : error_(std::move(error)) {}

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
