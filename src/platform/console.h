// The console services the stages use: the screen model driven through a
// host's keyboard, with the PC's line input, number conversion and bell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace vord::platform {

// Longest line that line input accepts; a printable key beyond it gets the bell.
inline constexpr std::size_t kMaxLineLength = 255;

class Console {
 public:
  Console(Screen& screen, Host& host) : screen_(screen), host_(host) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void SetTextMode();
  void SetGraphicsMode();
  void Clear();
  void SetColours(int foreground, int background);
  void SetColour(int foreground);
  void Locate(int row, int column);
  // Writes code page 437 text at the cursor (see Screen::Write).
  void Print(std::string_view cp437, bool newline = false);
  // Places the cursor at `row`, `column` and writes `cp437` there.
  void PrintAt(int row, int column, std::string_view cp437);
  // Puts a text-mode cell back as it stood (Screen::RestoreCell).
  void RestoreCell(int row, int column, const TextCell& cell);

  // Graphics operations in the given colour (see Screen).
  void SetPixel(int x, int y, int colour);
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  void DrawCircle(int cx, int cy, int radius, int colour);
  void FloodFill(int x, int y, int fill, int border);
  void Turtle(std::string_view command);

  // Line input: writes `prompt`, echoes typed characters at the cursor in the
  // current colours, Backspace edits, Enter ends the line. Returns the answer
  // (leading blanks skipped; a double-quoted answer ends at the next quote;
  // otherwise it ends at a comma or the line end, trailing blanks removed).
  // When anything but the line end follows the answer it writes a line break,
  // "Redo from start" and a line break and asks again, prompt included.
  // At the end of input it throws ProgramExit{0}.
  std::string LineInput(std::string_view prompt = {});

  // One key without waiting, or nothing.
  std::optional<Key> PollKey();
  // Blocks for one key; at the end of input throws ProgramExit{0}.
  Key WaitKey();

  void Bell();
  // Ends the program with `status` (throws ProgramExit).
  [[noreturn]] void End(int status);

 private:
  void WillChange();

  Screen& screen_;
  Host& host_;
};

// Splits one typed line into its answer by the line input's rules. Returns
// nothing when something other than the line end follows the answer (the
// "Redo from start" case).
std::optional<std::string> ParseInputLine(std::string_view line);

// One answer of a line that holds several, read from `start` by the same
// rules: blanks skipped; a quoted answer taken from inside its quotes (to the
// line end when the closing quote is missing), with the blanks after it;
// otherwise up to the next comma, trailing blanks removed. `end` is where the
// answer stops: the line end, a comma, or (after a closing quote) other text.
struct InputItem {
  std::string answer;
  std::size_t end = 0;
};
InputItem ReadInputItem(std::string_view line, std::size_t start);

// Text to number: decimal notation with sign, point and exponent; blanks
// anywhere are ignored; the number ends at the first character that cannot
// continue it; a text without a number gives 0. Only decimal notation is
// read ("inf" and "nan" give 0); a result beyond double range is +-infinity.
// A scale letter right after the last digit of a number without exponent,
// no blank between, multiplies it: p 1e-12, n 1e-9, u and the micro sign
// (230) 1e-6, m 1e-3, k and K 1e3, M 1e6 ("10k" is 10000, "12 m" is 12).
double TextToNumber(std::string_view text);

// Upper-cases a to z only.
std::string UpperCase(std::string_view text);

}  // namespace vord::platform
