// Character classes of the PC's text, as line input, number conversion and
// the turtle moves read it: ASCII only, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace vord::platform {

// A blank: space or tab.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A to Z or a to z.
constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Upper-cases a to z only.
std::string UpperCase(std::string_view text);

}  // namespace vord::platform
