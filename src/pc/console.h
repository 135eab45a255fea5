// The console services the stages use: the screen model driven through a
// host's keyboard, with the PC's line input and bell. Its line rules, number
// conversion and character classes have headers of their own
// (input_line.h, text_to_number.h, characters.h), included here for the
// stages that use them with the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/characters.h"
#include "pc/host.h"
#include "pc/input_line.h"
#include "pc/keys.h"
#include "pc/screen.h"
#include "pc/text_to_number.h"

namespace vord::platform {

// Thrown to end the program from inside a stage (by the console, or by a host
// whose window is closed or interrupted); main() catches it, lets the host
// restore what it changed and returns `status`.
struct ProgramExit {
  int status = 0;
};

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

}  // namespace vord::platform
