/*
 * Converts between UTF-8 bytes and code points. Decoding takes the length from the lead byte,
 * gathers six bits from each continuation byte and judges the value once it is complete. The
 * whole-text reader steps by the decoded length, or by one byte after a failure, so it moves
 * forward on each pass and picks up again at the next good sequence. Encoding chooses the shortest
 * form by value and leaves the range to the caller.
 */
#include "pc/utf8.h"

#include <cstdint>

namespace vord::platform {

std::optional<Utf8CodePoint> DecodeUtf8At(std::string_view utf8, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(utf8[at]);
  if (lead < 0x80) return Utf8CodePoint{lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    code_point = lead & 0x1FU;
    smallest = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    code_point = lead & 0x0FU;
    smallest = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    code_point = lead & 0x07U;
    smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // This has to come before the loop, which indexes the following bytes without a bound check.
  if (at + length > utf8.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(utf8[at + i]);
    if ((next & 0xC0U) != 0x80U) return std::nullopt;
    // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6U) | (next & 0x3FU);
  }
  // The smallest value for each length catches overlong forms: C0 80 decodes to 0, below 0x80, and
  // is rejected.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8CodePoint{code_point, length};
}

void AppendUtf8(char32_t code_point, std::string& out) {
  const auto c = static_cast<std::uint32_t>(code_point);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::vector<char32_t> Utf8CodePoints(std::string_view utf8) {
  std::vector<char32_t> code_points;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<Utf8CodePoint> decoded = DecodeUtf8At(utf8, at);
    if (!decoded) {
      ++at;
      continue;
    }
    at += decoded->length_bytes;
    code_points.push_back(decoded->code_point);
  }
  return code_points;
}

}  // namespace vord::platform
