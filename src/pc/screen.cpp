// The screen model: text cells, the graphics framebuffer and its text grid,
// the cursor rules of the console and the drawing operations.
#include "pc/screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "pc/characters.h"
#include "pc/font.h"

namespace vord::platform {
namespace {

constexpr int kTextScrollRows = kTextRows - 1;          // rows 1-24 scroll
constexpr int kGraphicsScrollRows = kGraphicsRows - 1;  // rows 1-29 scroll
constexpr int kMaxX = kGraphicsWidth - 1;
constexpr int kMaxY = kGraphicsHeight - 1;

// CellAt and GraphicsCellAt return references, so their answer for a place off the grid has to be
// an object that outlives the call.
constexpr TextCell kBlankTextCell{};
constexpr GraphicsTextCell kBlankGraphicsCell{};

// Keeps the low four bits, so 17 becomes 1 and -1 becomes 15.
int Colour16(int colour) {
  return colour & 15;
}

std::int64_t ClampCoordinate(std::int64_t value) {
  return std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit);
}

// Takes 64-bit values so that sums such as centre plus radius are tested before they are narrowed
// to int.
bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY;
}

// The x of the midpoint circle outline of radius `radius` at height y: the
// whole number nearest to sqrt(r^2 - y^2) (never a tie for whole numbers), or
// -1 above the circle. Equal to what the incremental midpoint algorithm steps
// through, without stepping through the rows that are off the screen.
std::int64_t CircleX(std::int64_t radius, std::int64_t y) {
  const std::int64_t square = radius * radius - y * y;
  if (square < 0) return -1;
  // The square can need more bits than a double holds exactly, so the root may be slightly off;
  // the two loops settle it on the largest x with x * x <= square.
  auto x = static_cast<std::int64_t>(std::sqrt(static_cast<double>(square)));
  while (x * x > square) --x;
  while ((x + 1) * (x + 1) <= square) ++x;
  // Rounds up when square lies above (x + 1/2)^2, with both sides multiplied by 4 to stay in whole
  // numbers. For radius 5 and y 1, square is 24 and x is 4; 81 < 96, so the result is 5.
  if (4 * (x * x + x) + 1 < 4 * square) ++x;
  return x;
}

struct Direction {
  char letter = 0;
  int dx = 0;
  int dy = 0;
};

// The turtle's moves: letter and unit step (y grows downwards).
constexpr std::array<Direction, 8> kTurtleDirections = {{
    {'U', 0, -1},
    {'D', 0, 1},
    {'L', -1, 0},
    {'R', 1, 0},
    {'E', 1, -1},
    {'F', 1, 1},
    {'G', -1, 1},
    {'H', -1, -1},
}};

// `length_px` counts unit steps, so a diagonal move covers that many pixels on both axes.
struct TurtleMove {
  Direction direction;
  std::int64_t length_px = 0;
};

// Parses "<letter><digits>" with optional blanks around; nothing if malformed.
std::optional<TurtleMove> ParseTurtle(std::string_view command) {
  while (!command.empty() && IsBlank(command.front())) command.remove_prefix(1);
  while (!command.empty() && IsBlank(command.back())) command.remove_suffix(1);
  if (command.size() < 2) return std::nullopt;
  char letter = command.front();
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const auto found = std::find_if(kTurtleDirections.begin(), kTurtleDirections.end(),
                                  [letter](const Direction& d) { return d.letter == letter; });
  if (found == kTurtleDirections.end()) return std::nullopt;
  // Blanks may also stand between letter and digits: "r 10" means the same as "R10".
  command.remove_prefix(1);
  while (!command.empty() && IsBlank(command.front())) command.remove_prefix(1);
  if (command.empty()) return std::nullopt;
  std::int64_t length_px = 0;
  for (const char c : command) {
    // A sign, a second letter or a blank between digits rejects the whole command, so nothing is
    // drawn for it.
    if (c < '0' || c > '9') return std::nullopt;
    // Capping after each digit keeps the product small, so a number of any length cannot overflow.
    length_px = std::min<std::int64_t>(length_px * 10 + (c - '0'), kCoordinateLimit);
  }
  return TurtleMove{*found, length_px};
}

}  // namespace

Screen::Screen() {
  // The Clear inside this call leaves generation_ at 1.
  SetTextMode();
}

// --- modes and state -------------------------------------------------------

void Screen::SetTextMode() {
  // Mode and colours come before Clear, which chooses its buffer by the mode and fills it with the
  // current colours.
  mode_ = ScreenMode::kText;
  foreground_ = kWhite;
  background_ = kBlack;
  // In text mode Clear touches only text_, so the graphics buffers are emptied here.
  pixels_.fill(0);
  graphics_text_.fill(GraphicsTextCell{});
  Clear();
}

void Screen::SetGraphicsMode() {
  mode_ = ScreenMode::kGraphics;
  foreground_ = kBrightWhite;
  background_ = kBlack;
  // Clear leaves the current point alone, so it is set here. The text cells keep their old
  // contents until SetTextMode clears them.
  current_x_ = kGraphicsWidth / 2;
  current_y_ = kGraphicsHeight / 2;
  Clear();
}

int Screen::rows() const {
  return mode_ == ScreenMode::kText ? kTextRows : kGraphicsRows;
}

void Screen::Clear() {
  if (mode_ == ScreenMode::kText) {
    const TextCell blank{' ', static_cast<std::uint8_t>(foreground_),
                         static_cast<std::uint8_t>(background_)};
    text_.fill(blank);
  } else {
    pixels_.fill(0);
    graphics_text_.fill(GraphicsTextCell{});
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
  // A wrap remembered from before the clear would otherwise swallow the next NewLine.
  just_wrapped_ = false;
  drawn_since_clear_ = false;
  ++generation_;
}

void Screen::SetColours(int foreground, int background) {
  // Applies to what is written from now on; stored cells keep their own colours.
  foreground_ = Colour16(foreground);
  background_ = background & 7;
  ++generation_;
}

void Screen::SetColour(int foreground) {
  foreground_ = Colour16(foreground);
  ++generation_;
}

void Screen::Locate(int row, int column) {
  cursor_row_ = std::clamp(row, 1, rows());
  cursor_column_ = std::clamp(column, 1, columns());
  // After an explicit move, a following NewLine must really go down a row.
  just_wrapped_ = false;
  ++generation_;
}

// --- text --------------------------------------------------------------------

void Screen::Write(std::string_view cp437, bool newline) {
  // Cells left on the row, the cursor's own included: at column 75 of 80 there are 6, so a text of
  // 7 starts on the next row.
  const auto room = static_cast<std::size_t>(columns() - cursor_column_ + 1);
  // At column 1 a text stays where it is however long it is, and PutCharacter wraps it; a line
  // break there would only leave an empty row.
  if (cursor_column_ > 1 && cp437.size() > room) NewLine();
  for (const char c : cp437) PutCharacter(static_cast<std::uint8_t>(c));
  if (newline) NewLine();
  // PutCharacter has already counted each character, so writing "AB" raises the counter by 3. Only
  // a difference between two readings means something, not its size.
  ++generation_;
}

void Screen::PutCharacter(std::uint8_t character) {
  StoreCharacter(character);
  AdvanceCursor();
  ++generation_;
}

void Screen::NewLine() {
  // Eighty characters written from column 1 of row 1 already leave the cursor at row 2, column 1.
  // The line break then only uses up the flag, so no blank row appears.
  if (just_wrapped_) {
    just_wrapped_ = false;
  } else {
    LineFeed();
  }
  ++generation_;
}

void Screen::RestoreCell(int row, int column, const TextCell& cell) {
  if (mode_ != ScreenMode::kText || row < 1 || row > kTextRows || column < 1 ||
      column > kTextColumns) {
    return;
  }
  TextCell& stored = text_[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
  // Putting back an identical cell leaves the counter alone, so hosts see no change.
  if (stored == cell) return;
  stored = cell;
  ++generation_;
}

void Screen::StoreCharacter(std::uint8_t character) {
  // Set for a blank too: any character written ends the cleared state.
  drawn_since_clear_ = true;
  if (mode_ == ScreenMode::kText) {
    text_[static_cast<std::size_t>((cursor_row_ - 1) * kTextColumns + cursor_column_ - 1)] =
        TextCell{character, static_cast<std::uint8_t>(foreground_),
                 static_cast<std::uint8_t>(background_)};
  } else {
    PutGlyph(cursor_row_, cursor_column_, character);
  }
}

void Screen::AdvanceCursor() {
  // The flag describes only the latest character, so it is dropped first and set again below if
  // this one wraps.
  just_wrapped_ = false;
  if (cursor_column_ < columns()) {
    ++cursor_column_;
  } else if (cursor_row_ < rows()) {
    // LineFeed is called directly because NewLine would consult the flag. On the last row neither
    // branch applies, and the cursor stays on the last column.
    LineFeed();
    just_wrapped_ = true;
  }
}

void Screen::LineFeed() {
  const int scroll_rows = mode_ == ScreenMode::kText ? kTextScrollRows : kGraphicsScrollRows;
  cursor_column_ = 1;
  // Three cases in text mode: on row 24 the rows scroll and the cursor stays on 24, above it the
  // cursor goes down, and on row 25 only the column changes. The cursor therefore reaches the last
  // row only through Locate.
  if (cursor_row_ == scroll_rows) {
    ScrollUp();
  } else if (cursor_row_ < scroll_rows) {
    ++cursor_row_;
  }
}

void Screen::ScrollUp() {
  if (mode_ == ScreenMode::kText) {
    // Rows 2-24 go to 1-23. The ranges overlap, but copying forwards to a lower place reads each
    // cell before it is overwritten.
    std::move(text_.begin() + kTextColumns, text_.begin() + kTextScrollRows * kTextColumns,
              text_.begin());
    // The freed row takes the colours in force now, not those of the row that left.
    const TextCell blank{' ', static_cast<std::uint8_t>(foreground_),
                         static_cast<std::uint8_t>(background_)};
    std::fill_n(text_.begin() + (kTextScrollRows - 1) * kTextColumns, kTextColumns, blank);
  } else {
    // One row of text in pixels, at one byte per pixel.
    constexpr int kCellRowBytes = kGraphicsWidth * kGlyphHeight;
    // Source and destination overlap, which memmove allows and memcpy does not.
    std::memmove(pixels_.data(), pixels_.data() + kCellRowBytes,
                 static_cast<std::size_t>((kGraphicsScrollRows - 1) * kCellRowBytes));
    std::memset(pixels_.data() + (kGraphicsScrollRows - 1) * kCellRowBytes, 0,
                static_cast<std::size_t>(kCellRowBytes));
    // The grid moves together with the pixels, so each is_text mark still describes the pixels of
    // its own cell.
    std::move(graphics_text_.begin() + kGraphicsColumns,
              graphics_text_.begin() + kGraphicsScrollRows * kGraphicsColumns,
              graphics_text_.begin());
    std::fill_n(graphics_text_.begin() + (kGraphicsScrollRows - 1) * kGraphicsColumns,
                kGraphicsColumns, GraphicsTextCell{});
  }
}

void Screen::PutGlyph(int row, int column, std::uint8_t character) {
  const int left = (column - 1) * kGlyphWidth;
  const int top = (row - 1) * kGlyphHeight;
  const auto colour = static_cast<std::uint8_t>(foreground_);
  for (int glyph_row = 0; glyph_row < kGlyphHeight; ++glyph_row) {
    const std::uint8_t bits = GlyphRow(character, glyph_row);
    std::uint8_t* line = pixels_.data() + (top + glyph_row) * kGraphicsWidth + left;
    for (int x = 0; x < kGlyphWidth; ++x) {
      // The highest of the glyph's bits is its leftmost pixel. Unset bits write 0, whatever
      // background_ holds.
      line[x] = ((bits >> (kGlyphWidth - 1 - x)) & 1) != 0 ? colour : std::uint8_t{0};
    }
  }
  // The pixels above are written directly, not through StorePixel, which would clear is_text; the
  // cell is marked as text once they are in place.
  graphics_text_[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)] =
      GraphicsTextCell{true, character, colour};
}

// --- graphics ------------------------------------------------------------------

void Screen::MarkPixelCell(int x, int y) {
  // Whole-number division turns the pixel into its cell, counted from 0.
  graphics_text_[static_cast<std::size_t>((y / kGlyphHeight) * kGraphicsColumns + x / kGlyphWidth)]
      .is_text = false;
}

bool Screen::StorePixel(int x, int y, int colour) {
  std::uint8_t& pixel = pixels_[static_cast<std::size_t>(y * kGraphicsWidth + x)];
  const auto value = static_cast<std::uint8_t>(colour);
  // A pixel that already has the colour changes nothing, so a line in a glyph's own colour that
  // stays on its lit pixels leaves the cell as text.
  if (pixel == value) return false;
  pixel = value;
  drawn_since_clear_ = true;
  MarkPixelCell(x, y);
  return true;
}

void Screen::SetPixel(int x, int y, int colour) {
  if (mode_ != ScreenMode::kGraphics) return;
  // The current point moves even when the pixel is off the screen, so a Turtle line can start out
  // there.
  current_x_ = static_cast<int>(ClampCoordinate(x));
  current_y_ = static_cast<int>(ClampCoordinate(y));
  if (OnScreen(x, y)) StorePixel(x, y, Colour16(colour));
  ++generation_;
}

int Screen::PixelAt(int x, int y) const {
  if (!OnScreen(x, y)) return 0;
  return pixels_[static_cast<std::size_t>(y * kGraphicsWidth + x)];
}

// Steps along the longer axis; the pixel at step i lies i/D of the way along,
// its other coordinate rounded half away from the start. Only the steps whose
// longer-axis coordinate is on the screen are visited, so a line of any length
// costs at most one screen width.
bool Screen::DrawSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                         int colour) {
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  // Equal lengths count as x-major, so an exact diagonal and a single point step along x.
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const std::int64_t major_start = x_major ? x1 : y1;
  const std::int64_t minor_start = x_major ? y1 : x1;
  const std::int64_t major_delta = x_major ? dx : dy;
  const std::int64_t minor_delta = x_major ? dy : dx;
  const std::int64_t major_max = x_major ? kMaxX : kMaxY;
  const std::int64_t steps = std::abs(major_delta);
  const std::int64_t major_step = major_delta < 0 ? -1 : 1;
  const std::int64_t minor_step = minor_delta < 0 ? -1 : 1;
  const std::int64_t minor_span = std::abs(minor_delta);

  // Steps i with 0 <= major_start + major_step * i <= major_max.
  std::int64_t first = major_step > 0 ? -major_start : major_start - major_max;
  // From x -100 to 1000 the steps run from 100 to 739, which are x 0 to 639. A line wholly off the
  // screen along this axis gets last below first, and the loop does not run.
  std::int64_t last = major_step > 0 ? major_max - major_start : major_start;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, steps);

  bool changed = false;
  for (std::int64_t i = first; i <= last; ++i) {
    // Whole-number rounding with halves going up. From (0, 0) to (4, 2), steps is 4 and minor_span
    // 2, so i = 0 to 4 gives y 0, 1, 1, 2, 2. A single point has steps 0 and must not reach the
    // division.
    const std::int64_t minor_offset = steps == 0 ? 0 : (2 * i * minor_span + steps) / (2 * steps);
    const std::int64_t major = major_start + major_step * i;
    const std::int64_t minor = minor_start + minor_step * minor_offset;
    const std::int64_t x = x_major ? major : minor;
    const std::int64_t y = x_major ? minor : major;
    // Only the longer axis was clipped above, so the other coordinate still has to be tested.
    if (OnScreen(x, y))
      changed = StorePixel(static_cast<int>(x), static_cast<int>(y), colour) || changed;
  }
  return changed;
}

void Screen::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (mode_ != ScreenMode::kGraphics) return;
  DrawSegment(ClampCoordinate(x1), ClampCoordinate(y1), ClampCoordinate(x2), ClampCoordinate(y2),
              Colour16(colour));
  ++generation_;
}

void Screen::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  if (mode_ != ScreenMode::kGraphics) return;
  const std::int64_t left = ClampCoordinate(x1);
  const std::int64_t top = ClampCoordinate(y1);
  const std::int64_t right = ClampCoordinate(x2);
  const std::int64_t bottom = ClampCoordinate(y2);
  const int c = Colour16(colour);
  // The corners may come in any order, since DrawSegment steps either way. Each corner is visited
  // twice, which does no harm because the second store finds the colour already there.
  DrawSegment(left, top, right, top, c);
  DrawSegment(right, top, right, bottom, c);
  DrawSegment(right, bottom, left, bottom, c);
  DrawSegment(left, bottom, left, top, c);
  ++generation_;
}

// The outline is the midpoint circle's: for each y from 0 while x >= y, the
// eight points (+-x, +-y) and (+-y, +-x) around the centre. Only the values of
// y that can put one of the eight on the screen are visited.
void Screen::DrawCircle(int cx, int cy, int radius, int colour) {
  if (mode_ != ScreenMode::kGraphics || radius < 0) return;
  const std::int64_t r = std::min(radius, kCoordinateLimit);
  const std::int64_t x0 = ClampCoordinate(cx);
  const std::int64_t y0 = ClampCoordinate(cy);
  ++generation_;
  // Leaves early when the circle's bounding square misses the screen.
  if (x0 + r < 0 || x0 - r > kMaxX || y0 + r < 0 || y0 - r > kMaxY) return;
  const int c = Colour16(colour);

  // y ranges for which y0 +- y or x0 +- y is on the screen.
  std::array<std::pair<std::int64_t, std::int64_t>, 4> ranges = {{
      {-y0, kMaxY - y0},
      {y0 - kMaxY, y0},
      {-x0, kMaxX - x0},
      {x0 - kMaxX, x0},
  }};
  // Sorted by their low ends, overlapping ranges are not walked twice. For centre (320, 240) the
  // first range is -320 to 319 and covers y from 0 to 319; the next adds only 320, and the other
  // two add nothing.
  std::sort(ranges.begin(), ranges.end());
  std::int64_t next_y = 0;  // the ranges are walked in order; y below next_y is done
  for (const auto& [low, high] : ranges) {
    for (std::int64_t y = std::max(low, next_y); y <= std::min(high, r); ++y) {
      const std::int64_t x = CircleX(r, y);
      // Beyond the diagonal the eight points would repeat ones already drawn with x and y
      // exchanged. Setting next_y to r + 1 leaves the remaining ranges empty too, as each stops at
      // r.
      if (x < y) {
        next_y = r + 1;
        break;
      }
      const std::array<std::pair<std::int64_t, std::int64_t>, 8> points = {{
          {x0 + x, y0 + y},
          {x0 - x, y0 + y},
          {x0 + x, y0 - y},
          {x0 - x, y0 - y},
          {x0 + y, y0 + x},
          {x0 - y, y0 + x},
          {x0 + y, y0 - x},
          {x0 - y, y0 - x},
      }};
      for (const auto& [px, py] : points) {
        // Some of the eight coincide when y is 0 or equals x; storing the same colour again
        // changes nothing.
        if (OnScreen(px, py)) StorePixel(static_cast<int>(px), static_cast<int>(py), c);
      }
      next_y = y + 1;
    }
  }
}

// Scanline fill: each seed grows into the longest run of fillable pixels on
// its row, which is filled; the rows above and below get one seed for each run
// of fillable pixels that touches it. Filled pixels are no longer fillable, so
// every pixel is filled once and the seed stack stays within the screen's size.
void Screen::FloodFill(int x, int y, int fill, int border) {
  if (mode_ != ScreenMode::kGraphics || !OnScreen(x, y)) return;
  const auto fill_colour = static_cast<std::uint8_t>(Colour16(fill));
  const auto border_colour = static_cast<std::uint8_t>(Colour16(border));
  // Reads the live pixels, so a pixel stops being fillable as soon as it is stored. The fill
  // depends on this to come to an end.
  auto fillable = [&](int px, int py) {
    const std::uint8_t value = pixels_[static_cast<std::size_t>(py * kGraphicsWidth + px)];
    return value != border_colour && value != fill_colour;
  };
  ++generation_;
  if (!fillable(x, y)) return;

  std::vector<std::pair<int, int>> seeds;
  seeds.emplace_back(x, y);
  while (!seeds.empty()) {
    const auto [seed_x, seed_y] = seeds.back();
    seeds.pop_back();
    // The pixel may have been filled since its seed was pushed, by a run that started from another
    // seed.
    if (!fillable(seed_x, seed_y)) continue;
    int left = seed_x;
    while (left > 0 && fillable(left - 1, seed_y)) --left;
    int right = seed_x;
    while (right < kMaxX && fillable(right + 1, seed_y)) ++right;
    // The run is filled before its neighbours are examined, so when they grow back towards this
    // row they find it closed.
    for (int px = left; px <= right; ++px) StorePixel(px, seed_y, fill_colour);
    for (const int row : {seed_y - 1, seed_y + 1}) {
      if (row < 0 || row > kMaxY) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool open = fillable(px, row);
        // Only the first pixel of a run is pushed: if 3, 4 and 7 are open, the seeds are 3 and 7.
        // A run that reaches beyond left or right grows to its full length when its seed is taken.
        if (open && !in_run) seeds.emplace_back(px, row);
        in_run = open;
      }
    }
  }
}

void Screen::Turtle(std::string_view command) {
  if (mode_ != ScreenMode::kGraphics) return;
  const std::optional<TurtleMove> move = ParseTurtle(command);
  if (!move) return;
  // Position and length are each within kCoordinateLimit, so the end stays within the twofold
  // bound that DrawSegment accepts. "E10" from (320, 240) ends at (330, 230).
  const std::int64_t end_x = current_x_ + move->direction.dx * move->length_px;
  const std::int64_t end_y = current_y_ + move->direction.dy * move->length_px;
  // Draws to the unclamped end: clamping one axis first would bend a diagonal. Only the stored
  // point is clamped afterwards.
  DrawSegment(current_x_, current_y_, end_x, end_y, foreground_);
  current_x_ = static_cast<int>(ClampCoordinate(end_x));
  current_y_ = static_cast<int>(ClampCoordinate(end_y));
  ++generation_;
}

// --- reading the model -----------------------------------------------------------

const TextCell& Screen::CellAt(int row, int column) const {
  // Reads text_ in either mode, so the caller has to check mode() to know which grid is on show.
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return kBlankTextCell;
  return text_[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
}

const GraphicsTextCell& Screen::GraphicsCellAt(int row, int column) const {
  if (row < 1 || row > kGraphicsRows || column < 1 || column > kGraphicsColumns) {
    return kBlankGraphicsCell;
  }
  return graphics_text_[static_cast<std::size_t>((row - 1) * kGraphicsColumns + column - 1)];
}

std::string Screen::RowText(int row) const {
  if (row < 1 || row > rows()) return {};
  // Starts out blank, so graphics cells that are not text need no branch of their own below.
  std::string cp437(static_cast<std::size_t>(columns()), ' ');
  for (int column = 1; column <= columns(); ++column) {
    if (mode_ == ScreenMode::kText) {
      cp437[static_cast<std::size_t>(column - 1)] =
          static_cast<char>(CellAt(row, column).character);
    } else if (const GraphicsTextCell& cell = GraphicsCellAt(row, column); cell.is_text) {
      cp437[static_cast<std::size_t>(column - 1)] = static_cast<char>(cell.character);
    }
  }
  // Converted only at the end, because one character can take several UTF-8 bytes and the loop
  // relies on one byte per column. The result can therefore have more bytes than the row has
  // columns.
  return Cp437ToUtf8(cp437);
}

}  // namespace vord::platform
