// The graphics screen drawn for a terminal with chafa: as symbol characters
// (any terminal), or as a real image (terminals with sixel, kitty or iTerm2
// graphics). Text cells of the graphics screen are left to the caller.
#pragma once

#include <memory>
#include <string>

#include "platform/screen.h"
#include "platform/terminal/colour_mapping.h"
#include "platform/terminal/terminal_cell.h"

namespace vord::platform::terminal {

// Which symbol characters the terminal's font is trusted to have.
enum class SymbolSet {
  kFull,   // block elements, quadrants and box drawing
  kBasic,  // half blocks and the full block only (the Linux console)
};

// Draws the graphics screen's pixels as symbol characters, one per 8 x 16
// cell. Chafa picks each cell's symbol and two colours; each colour is then
// taken to the nearest PC colour that occurs in the cell (two different ones
// where the cell has two), shown at the terminal's depth, so a thin line
// keeps its own colour instead of a blend.
class SymbolRenderer {
 public:
  SymbolRenderer(ColourDepth depth, SymbolSet symbols);
  ~SymbolRenderer();
  SymbolRenderer(const SymbolRenderer&) = delete;
  SymbolRenderer& operator=(const SymbolRenderer&) = delete;

  // Fills the cells of `frame` (kGraphicsRows x kGraphicsColumns) that are not
  // text cells of `screen` with symbols for their pixels.
  void Render(const Screen& screen, TerminalFrame* frame);

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  ColourDepth depth_ = ColourDepth::kIndexed256;
};

// Reduces the 8 x 16 pixels of each cell to 8 x 8 (what a symbol resolves)
// as RGBA, 640 x 240: of two pixels above each other the one that differs
// from the cell's most common colour wins, so one-pixel lines never fade.
void HalveCellsVertically(const Screen& screen, std::string* rgba);

enum class PixelProtocol { kNone, kSixel, kKitty, kIterm2 };

// The terminal's pixel graphics protocol as chafa's terminal database
// detects it from the environment; kNone inside tmux or screen, which do not
// pass images through.
PixelProtocol DetectPixelProtocol();

// Encodes the graphics screen as one image for a pixel-graphics terminal,
// scaled onto the 80 x 30 cell grid, with text cells left transparent; and
// the byte sequences that place text over it.
class PixelImage {
 public:
  explicit PixelImage(PixelProtocol protocol);
  ~PixelImage();
  PixelImage(const PixelImage&) = delete;
  PixelImage& operator=(const PixelImage&) = delete;

  [[nodiscard]] PixelProtocol protocol() const { return protocol_; }
  // Whether the image can be placed on cells of this size (sixels need the
  // terminal's cell size in pixels; 0 when unknown).
  [[nodiscard]] bool Usable(int cell_width_px, int cell_height_px) const;
  // The bytes that draw the image with its top left at the terminal's top left.
  std::string Encode(const Screen& screen, int cell_width_px, int cell_height_px);
  // The bytes that remove earlier images (kitty keeps them apart from text).
  [[nodiscard]] std::string Erase() const;
  // The bytes that write one text cell (row, column from 1) in RGB.
  [[nodiscard]] static std::string TextCell(int row, int column, char32_t character,
                                            Rgb foreground);
  // The bytes that reset attributes.
  [[nodiscard]] static std::string ResetAttributes();

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  PixelProtocol protocol_ = PixelProtocol::kNone;
};

}  // namespace vord::platform::terminal
