#include "hosts/terminal/pixel_presenter.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "pc/utf8.h"

namespace vord::platform::terminal {

void PixelPresenter::Forget() {
  shown_ = false;
  shown_image_.clear();
  shown_text_.clear();
}

std::string PixelPresenter::Frame(const Screen& screen, int cell_width_px, int cell_height_px,
                                  std::string_view show_cursor, std::string_view hide_cursor) {
  if (shown_ && shown_generation_ == screen.generation()) return {};
  // The picture is what the non-text cells show; text cells are masked out.
  const auto pixel_count = static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight);
  std::vector<std::uint8_t> image(screen.pixels(), screen.pixels() + pixel_count);
  std::vector<GraphicsTextCell> text(static_cast<std::size_t>(kGraphicsRows * kGraphicsColumns));
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kGraphicsColumns; ++column) {
      const GraphicsTextCell& cell = screen.GraphicsCellAt(row, column);
      text[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)] = cell;
      if (!cell.is_text) continue;
      for (int y = (row - 1) * kGlyphHeight; y < row * kGlyphHeight; ++y) {
        std::memset(
            &image[static_cast<std::size_t>(y * kGraphicsWidth + (column - 1) * kGlyphWidth)], 0xFF,
            kGlyphWidth);
      }
    }
  }
  const bool redraw_image = !shown_ || image != shown_image_;
  std::string out;
  if (redraw_image) {
    out += encoder_.Erase();
    out += "\x1b[H";
    out += encoder_.Encode(screen, cell_width_px, cell_height_px);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const GraphicsTextCell& cell = text[i];
    if (!cell.is_text) continue;
    if (!redraw_image && i < shown_text_.size() && shown_text_[i] == cell) continue;
    const int row = static_cast<int>(i) / kGraphicsColumns + 1;
    const int column = static_cast<int>(i) % kGraphicsColumns + 1;
    out += TextCell(row, column, Cp437ToUnicode(cell.character),
                    kPalette[static_cast<std::size_t>(cell.foreground & 15)]);
  }
  out += "\x1b[0m";
  if (screen.cursor_visible()) {
    out += "\x1b[" + std::to_string(screen.cursor_row()) + ";" +
           std::to_string(screen.cursor_column()) + "H";
    out += show_cursor;
  } else {
    out += hide_cursor;
  }
  shown_ = true;
  shown_generation_ = screen.generation();
  shown_image_ = std::move(image);
  shown_text_ = std::move(text);
  return out;
}

std::string PixelPresenter::TextCell(int row, int column, char32_t character, Rgb foreground) {
  std::array<char, 64> sequence{};
  const int length =
      std::snprintf(sequence.data(), sequence.size(), "\x1b[%d;%dH\x1b[0;38;2;%d;%d;%d;48;2;0;0;0m",
                    row, column, foreground.r, foreground.g, foreground.b);
  std::string out(sequence.data(), static_cast<std::size_t>(length > 0 ? length : 0));
  AppendUtf8(character, out);
  return out;
}

}  // namespace vord::platform::terminal
