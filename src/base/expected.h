// What an operation that can fail gives back: its value, or an error saying in
// words what failed. Expected<T> holds one or the other; Status (Expected with
// no value) is success or an error. Every operation of the program that can
// fail reports this way; nothing throws for a failure the caller is to handle.
//
//   vord::Expected<Table> Load(...);    return Table{...};  return vord::Error{"..."};
//   vord::Status Check(...);            return {};          return vord::Error{"..."};
//   if (auto table = Load(...); !table) Report(table.error());
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vord {

// A failure, with the one line that tells the user what went wrong.
struct Error {
  std::string message;
};

template <typename T = void>
class [[nodiscard]] Expected {
 public:
  static_assert(!std::is_same_v<T, Error>, "an Expected holds a value or an Error");

  // A value.
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  // A failure.
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok().
  T& value() & { return Checked(std::get_if<0>(&state_)); }
  const T& value() const& { return Checked(std::get_if<0>(&state_)); }
  T&& value() && { return std::move(Checked(std::get_if<0>(&state_))); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <typename U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  // REQUIRES: !ok().
  [[nodiscard]] const std::string& error() const {
    return Checked(std::get_if<1>(&state_)).message;
  }

 private:
  template <typename P>
  static P& Checked(P* held) {
    assert(held != nullptr);
    return *held;
  }

  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  // Success.
  Expected() = default;
  // A failure.
  Expected(Error error) : error_(std::move(error)) {}  // NOLINT: implicit

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // REQUIRES: !ok().
  [[nodiscard]] const std::string& error() const {
    assert(error_.has_value());
    return error_->message;
  }

 private:
  std::optional<Error> error_;
};

// Success or a failure, for operations with nothing to give back.
using Status = Expected<void>;

}  // namespace vord
