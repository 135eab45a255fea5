// The in-memory model of the PC screen: the single source of truth that every
// stage draws into and every host presents. It knows nothing of hosts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/screen_geometry.h"

namespace vord::platform {

enum class ScreenMode { kText, kGraphics };

// Graphics coordinates are taken within -kCoordinateLimit .. kCoordinateLimit
// (beyond that they are clamped onto it), so no drawing overflows.
inline constexpr int kCoordinateLimit = 1 << 28;

// One text-mode cell: a code page 437 character with its colours.
struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = kWhite;  // 0-15
  std::uint8_t background = kBlack;  // 0-7
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// A cell of the graphics text grid. `is_text` holds while the cell's pixels are
// exactly what writing `character` in `foreground` left there (glyph on black);
// any later pixel change inside the cell clears it.
struct GraphicsTextCell {
  bool is_text = false;
  std::uint8_t character = ' ';
  std::uint8_t foreground = kBrightWhite;
  friend bool operator==(const GraphicsTextCell&, const GraphicsTextCell&) = default;
};

class Screen {
 public:
  Screen();

  // --- modes and state -----------------------------------------------------
  // Text mode 80 x 25: clears to white on black, cursor to row 1, column 1.
  void SetTextMode();
  // Graphics 640 x 480: every pixel 0, colour 15, cursor to row 1, column 1,
  // the current point at the centre (320, 240).
  void SetGraphicsMode();
  [[nodiscard]] ScreenMode mode() const { return mode_; }
  [[nodiscard]] int rows() const;  // 25 in text mode, 30 in graphics mode
  [[nodiscard]] int columns() const { return kTextColumns; }

  // Text mode fills with the current background; graphics mode with colour 0
  // (the current point stays). The cursor goes to row 1, column 1.
  void Clear();
  // Text mode: foreground 0-15, background 0-7 (8-15 show as that minus 8);
  // other numbers are taken modulo 16 and 8.
  // Graphics mode: `foreground` is the one colour for text and drawing.
  void SetColours(int foreground, int background);
  void SetColour(int foreground);
  [[nodiscard]] int foreground() const { return foreground_; }
  [[nodiscard]] int background() const { return background_; }

  // Rows and columns from 1; values off the grid are clamped onto it.
  void Locate(int row, int column);
  [[nodiscard]] int cursor_row() const { return cursor_row_; }
  [[nodiscard]] int cursor_column() const { return cursor_column_; }
  // Whether the host should show the cursor (set while a line is read).
  void SetCursorVisible(bool visible) {
    if (visible != cursor_visible_) ++generation_;
    cursor_visible_ = visible;
  }
  [[nodiscard]] bool cursor_visible() const { return cursor_visible_; }

  // Writes code page 437 text at the cursor with the console's rules: a text
  // that does not fit on the rest of the row starts on the next row; writing
  // past the last column goes on at the next row; moving below row 24 scrolls
  // rows 1-24 (29 in graphics mode) up by one; row 25 (30) never scrolls.
  // With `newline` the cursor then moves to the start of the next row.
  // Every byte is a character: control codes show as their glyphs.
  // On the last row the cursor stops on the last column, so further
  // characters overwrite that cell, and a line break returns to column 1 of
  // the same row. A line break right after a character wrapped the cursor
  // onto a new row keeps it there (the text's next row is already reached).
  // In graphics mode each character repaints its whole cell: the glyph in the
  // current colour, the rest black.
  void Write(std::string_view cp437, bool newline = false);
  // Writes one character at the cursor and advances it, wrapping and
  // scrolling as Write does, without the fit-on-the-row rule.
  void PutCharacter(std::uint8_t character);
  // Moves the cursor to the start of the next row, scrolling as Write does.
  void NewLine();
  // Text mode: puts `cell` at row, column (from 1; off the grid: nothing)
  // as it is, colours included; the cursor stays, nothing scrolls.
  void RestoreCell(int row, int column, const TextCell& cell);

  // --- graphics (ignored in text mode; points off the screen are clipped) ---
  // Colours are taken modulo 16. Only SetPixel and Turtle move the current
  // point.
  void SetPixel(int x, int y, int colour);        // also sets the current point
  [[nodiscard]] int PixelAt(int x, int y) const;  // 0 off the screen
  // A straight line, both end points included.
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  // The outline of the rectangle with corners (x1, y1) and (x2, y2).
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  // The midpoint circle outline; radius 0 is one pixel, a negative radius
  // draws nothing.
  void DrawCircle(int cx, int cy, int radius, int colour);
  // Iterative scanline fill from (x, y) with `fill`, bounded by `border`: it
  // spreads through every pixel that is neither `border` nor already `fill`.
  // A start point off the screen or on such a pixel fills nothing.
  void FloodFill(int x, int y, int fill, int border);
  // One turtle command, a letter U D L R E F G H (either case) and a length
  // in pixels (blanks around them allowed), drawn from the current point in
  // the current colour, both ends included; its end becomes the current point.
  // Any other text is ignored; lengths beyond kCoordinateLimit are cut to it.
  void Turtle(std::string_view command);
  [[nodiscard]] int current_x() const { return current_x_; }
  [[nodiscard]] int current_y() const { return current_y_; }

  // --- reading the model (for hosts and tests) ------------------------------
  // Cells from row 1, column 1; a blank default cell off the grid.
  [[nodiscard]] const TextCell& CellAt(int row, int column) const;  // text mode
  [[nodiscard]] const GraphicsTextCell& GraphicsCellAt(int row, int column) const;
  [[nodiscard]] const std::uint8_t* pixels() const { return pixels_.data(); }
  // Row `row` (from 1) as UTF-8: text-mode characters, or in graphics mode
  // the text cells' characters with blanks elsewhere; empty off the grid.
  [[nodiscard]] std::string RowText(int row) const;
  // Bumped by every change, so hosts can tell whether anything changed.
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  // True from a Clear (or a mode switch) until a character or a pixel is
  // drawn: the screen shows nothing but its background. A host presenting
  // frames during a computation skips such a screen, the half-drawn state
  // between a Clear and what is written next.
  [[nodiscard]] bool cleared_blank() const { return !drawn_since_clear_; }

 private:
  void ScrollUp();
  // Writes one character at the cursor without moving it.
  void StoreCharacter(std::uint8_t character);
  // Moves the cursor past the character just written.
  void AdvanceCursor();
  // Moves the cursor to column 1 of the next row, scrolling at the bottom of
  // the scrolling rows; on the last row it goes to column 1 of that row.
  void LineFeed();
  void PutGlyph(int row, int column, std::uint8_t character);
  void MarkPixelCell(int x, int y);
  // Sets an on-screen pixel; true when its value changed.
  bool StorePixel(int x, int y, int colour);
  // A clipped line between end points within +-2 kCoordinateLimit; true when
  // a pixel changed.
  bool DrawSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int colour);

  ScreenMode mode_ = ScreenMode::kText;
  int foreground_ = kWhite;
  int background_ = kBlack;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  // The last character written wrapped the cursor onto a new row.
  bool just_wrapped_ = false;
  bool drawn_since_clear_ = false;
  int current_x_ = 0;
  int current_y_ = 0;
  std::uint64_t generation_ = 0;
  std::array<TextCell, kTextColumns * kTextRows> text_{};
  std::array<GraphicsTextCell, kGraphicsColumns * kGraphicsRows> graphics_text_{};
  std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight> pixels_{};
};

// Code page 437 to UTF-8 and back (for hosts, tests and the batch tool).
std::string Cp437ToUtf8(std::string_view cp437);
// Each code point of `utf8` that code page 437 holds, in order; NUL, code
// points it lacks and malformed bytes (one at a time) are left out.
std::string Utf8ToCp437(std::string_view utf8);
// The code page 437 character for a Unicode code point, or 0 when none.
std::uint8_t UnicodeToCp437(char32_t code_point);
// The Unicode code point of a code page 437 character.
char32_t Cp437ToUnicode(std::uint8_t character);

}  // namespace vord::platform
