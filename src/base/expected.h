// What an operation that can fail gives back: its value, or an error saying in
// words what failed. Expected<T> holds one or the other; Status (Expected with
// no value) is success or an error. Every operation of the program that can
// fail reports this way; nothing throws for a failure the caller is to handle.
//
//   vord::Expected<Table> Load(...);    return Table{...};  return vord::Error{"..."};
//   vord::Status Check(...);            return {};          return vord::Error{"..."};
//   if (auto table = Load(...); !table) Report(table.error());
#pragma once

#include <cstdio>
#include <cstdlib>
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

// Ends the program for a value asked of a failure, or an error asked of a
// success: a fault in the caller, in every build, said on standard error
// (with the failure's own message when there is one) before the abort.
[[noreturn]] inline void ExpectedMisused(const char* what, const std::string* held_error) {
  std::fprintf(stderr, "vord: %s%s%s\n", what, held_error != nullptr ? ": " : "",
               held_error != nullptr ? held_error->c_str() : "");
  std::fflush(stderr);
  std::abort();
}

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

  // REQUIRES: ok(); otherwise the program ends with a message.
  T& value() & { return HeldValue(); }
  const T& value() const& { return HeldValue(); }
  T&& value() && { return std::move(HeldValue()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <typename U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  // REQUIRES: !ok(); otherwise the program ends with a message.
  [[nodiscard]] const std::string& error() const {
    const Error* held = std::get_if<1>(&state_);
    if (held == nullptr) ExpectedMisused("the error of an Expected that holds a value", nullptr);
    return held->message;
  }

 private:
  T& HeldValue() {
    T* held = std::get_if<0>(&state_);
    if (held == nullptr) ExpectedMisused("the value of a failed Expected", &error());
    return *held;
  }
  const T& HeldValue() const {
    const T* held = std::get_if<0>(&state_);
    if (held == nullptr) ExpectedMisused("the value of a failed Expected", &error());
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

  // REQUIRES: !ok(); otherwise the program ends with a message.
  [[nodiscard]] const std::string& error() const {
    if (!error_.has_value()) ExpectedMisused("the error of a Status that succeeded", nullptr);
    return error_->message;
  }

 private:
  std::optional<Error> error_;
};

// Success or a failure, for operations with nothing to give back.
using Status = Expected<void>;

}  // namespace vord
