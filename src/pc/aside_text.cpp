#include "pc/aside_text.h"

#include <cstddef>
#include <string_view>

namespace vord::platform {
namespace {

// Whether `byte` starts a character (is no UTF-8 continuation byte).
bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += StartsCharacter(byte) ? 1 : 0;
  return count;
}

// The byte offset after the first `count` characters of `text`.
std::size_t OffsetOf(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  std::size_t seen = 0;
  while (offset < text.size()) {
    if (StartsCharacter(text[offset])) {
      if (seen == count) break;
      ++seen;
    }
    ++offset;
  }
  return offset;
}

// `text` cut into pieces of at most `width` characters, at blanks where a
// blank falls within the piece.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    if (Characters(text) <= width) {
      pieces.emplace_back(text);
      break;
    }
    std::size_t cut = OffsetOf(text, width);
    const std::size_t blank = text.substr(0, cut + 1).find_last_of(' ');
    std::size_t next = cut;
    if (blank != std::string_view::npos && blank > 0) {
      cut = blank;
      next = blank + 1;
    }
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(next);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

}  // namespace

int AsideRows(const std::vector<AsideLine>& lines, int width) {
  if (width <= 0) return 0;
  int rows = 0;
  for (const AsideLine& line : lines) {
    rows += static_cast<int>(Wrap(line.text, static_cast<std::size_t>(width)).size());
  }
  return rows;
}

std::vector<PlacedText> PlaceAside(const std::vector<AsideLine>& lines, const AsideRegion& region) {
  std::vector<PlacedText> placed;
  if (region.width <= 0) return placed;
  int row = region.row;
  for (const AsideLine& line : lines) {
    for (std::string& piece : Wrap(line.text, static_cast<std::size_t>(region.width))) {
      if (row >= region.row + region.height) return placed;
      placed.push_back(PlacedText{row, region.column, std::move(piece), line.tone});
      ++row;
    }
  }
  return placed;
}

}  // namespace vord::platform
