// UTF-8 one code point at a time: read from text that arrives from outside
// (the desktop's text input, the batch tool's lines) and written for text
// that goes out (the terminal, the batch tool's panel texts).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vord::platform {

struct Utf8CodePoint {
  char32_t code_point = 0;
  std::size_t length_bytes = 1;
};

// The code point that starts at byte `at` of `utf8` (at < utf8.size()), or
// nothing for a malformed sequence: a stray continuation byte, a truncated
// or overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<Utf8CodePoint> DecodeUtf8At(std::string_view utf8, std::size_t at);

// Appends `code_point` (at most U+10FFFF) to `out` in UTF-8.
void AppendUtf8(char32_t code_point, std::string& out);

// Every well-formed code point of `utf8`, in order; a malformed sequence is
// skipped one byte at a time.
std::vector<char32_t> Utf8CodePoints(std::string_view utf8);

}  // namespace vord::platform
