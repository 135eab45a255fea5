// The graphics screen on a terminal that shows pictures: the non-text cells
// as one picture on the 80 x 30 cell grid, the text cells written over it
// as characters. The picture is sent again only when a non-text pixel
// changed; text cells only when they changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.h"
#include "pc/screen_geometry.h"

namespace vord::platform::terminal {

// Turns the graphics screen into the bytes of one picture.
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  // The bytes that draw the screen's pixels with the picture's top left at
  // the cursor, text cells left transparent, each 8 x 16 cell onto one
  // terminal cell of `cell_width_px` x `cell_height_px` pixels.
  virtual std::string Encode(const Screen& screen, int cell_width_px, int cell_height_px) = 0;
  // The bytes that remove pictures shown before (kitty keeps them apart
  // from the text).
  [[nodiscard]] virtual std::string Erase() const = 0;
};

class PixelPresenter {
 public:
  explicit PixelPresenter(PictureEncoder& encoder) : encoder_(encoder) {}

  // The bytes that bring the terminal from the last frame to `screen`, the
  // cursor last (`show_cursor` / `hide_cursor`: the terminal's sequences).
  // Empty when the screen has not changed since.
  std::string Frame(const Screen& screen, int cell_width_px, int cell_height_px,
                    std::string_view show_cursor, std::string_view hide_cursor);
  // The terminal shows something else now: the next frame is sent whole.
  void Forget();
  [[nodiscard]] std::string Erase() const { return encoder_.Erase(); }

  // The bytes that write one text cell (row, column from 1) in RGB on black.
  [[nodiscard]] static std::string TextCell(int row, int column, char32_t character,
                                            Rgb foreground);

 private:
  PictureEncoder& encoder_;
  bool shown_ = false;
  std::uint64_t shown_generation_ = 0;
  std::vector<std::uint8_t> shown_image_;
  std::vector<GraphicsTextCell> shown_text_;
};

}  // namespace vord::platform::terminal
