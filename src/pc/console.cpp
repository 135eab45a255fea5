// The console services over the screen model: every change is reported to
// the host, which decides when to present a frame.
#include "pc/console.h"

#include <cstdint>
#include <string>

namespace vord::platform {
namespace {

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kDelete = 127;
constexpr std::string_view kRedoFromStart = "Redo from start";

// Characters that line input appends and echoes: everything from the blank up,
// code page 437's upper half included, but not DEL.
bool IsPrintable(std::uint8_t character) {
  return character >= kFirstPrintable && character != kDelete;
}

// Shows the cursor for as long as a line is read, however reading ends.
class VisibleCursor {
 public:
  explicit VisibleCursor(Screen& screen) : screen_(screen) { screen_.SetCursorVisible(true); }
  ~VisibleCursor() { screen_.SetCursorVisible(false); }
  VisibleCursor(const VisibleCursor&) = delete;
  VisibleCursor& operator=(const VisibleCursor&) = delete;

 private:
  Screen& screen_;
};

// Removes the character before the cursor: a blank in the previous cell (the
// last cell of the row above when the cursor stands at a row's start), and the
// cursor moves back onto it.
void EraseBehindCursor(Screen& screen) {
  int row = screen.cursor_row();
  int column = screen.cursor_column();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = screen.columns();
  } else {
    return;
  }
  screen.Locate(row, column);
  screen.PutCharacter(' ');
  screen.Locate(row, column);
}

// Blanks the cell under the cursor, which stays where it is.
void EraseUnderCursor(Screen& screen) {
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  screen.PutCharacter(' ');
  screen.Locate(row, column);
}

}  // namespace

void Console::WillChange() {
  host_.ScreenWillChange(screen_);
}

void Console::SetTextMode() {
  WillChange();
  screen_.SetTextMode();
}

void Console::SetGraphicsMode() {
  WillChange();
  screen_.SetGraphicsMode();
}

void Console::Clear() {
  WillChange();
  screen_.Clear();
}

void Console::SetColours(int foreground, int background) {
  WillChange();
  screen_.SetColours(foreground, background);
}

void Console::SetColour(int foreground) {
  WillChange();
  screen_.SetColour(foreground);
}

void Console::Locate(int row, int column) {
  WillChange();
  screen_.Locate(row, column);
}

void Console::Print(std::string_view cp437, bool newline) {
  WillChange();
  screen_.Write(cp437, newline);
}

void Console::RestoreCell(int row, int column, const TextCell& cell) {
  WillChange();
  screen_.RestoreCell(row, column, cell);
}

void Console::PrintAt(int row, int column, std::string_view cp437) {
  Locate(row, column);
  Print(cp437);
}

void Console::SetPixel(int x, int y, int colour) {
  WillChange();
  screen_.SetPixel(x, y, colour);
}

void Console::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  WillChange();
  screen_.DrawBox(x1, y1, x2, y2, colour);
}

void Console::DrawCircle(int cx, int cy, int radius, int colour) {
  WillChange();
  screen_.DrawCircle(cx, cy, radius, colour);
}

void Console::FloodFill(int x, int y, int fill, int border) {
  WillChange();
  screen_.FloodFill(x, y, fill, border);
}

void Console::Turtle(std::string_view command) {
  WillChange();
  screen_.Turtle(command);
}

// Reads keys until Enter. The cursor stays behind the echo when the line
// ends: no line break is written, so a line typed on the last rows never
// scrolls the screen.
std::string Console::LineInput(std::string_view prompt) {
  for (;;) {
    if (!prompt.empty()) Print(prompt);
    std::string line;
    // Echoes that left the cursor where it was (the last cell of the last
    // row, which the next character overwrites): their Backspace blanks that
    // cell and keeps the cursor on it.
    std::size_t stuck_echoes = 0;
    {
      WillChange();
      const VisibleCursor cursor(screen_);
      for (;;) {
        const Key key = WaitKey();
        if (key.extended()) continue;
        const std::uint8_t character = key.character;
        if (character == kEnter) break;
        if (character == kBackspace) {
          if (line.empty()) continue;
          line.pop_back();
          WillChange();
          if (stuck_echoes > 0) {
            --stuck_echoes;
            EraseUnderCursor(screen_);
          } else {
            EraseBehindCursor(screen_);
          }
          continue;
        }
        if (!IsPrintable(character)) continue;
        if (line.size() >= kMaxLineLength) {
          Bell();
          continue;
        }
        line.push_back(static_cast<char>(character));
        WillChange();
        const int row = screen_.cursor_row();
        const int column = screen_.cursor_column();
        screen_.PutCharacter(character);
        if (screen_.cursor_row() == row && screen_.cursor_column() == column) ++stuck_echoes;
      }
      WillChange();
    }
    if (std::optional<std::string> answer = ParseInputLine(line)) return *answer;
    WillChange();
    screen_.NewLine();
    screen_.Write(kRedoFromStart, true);
  }
}

std::optional<Key> Console::PollKey() {
  return host_.PollKey(screen_);
}

Key Console::WaitKey() {
  const std::optional<Key> key = host_.WaitKey(screen_);
  if (!key) throw ProgramExit{0};
  return *key;
}

void Console::Bell() {
  host_.Bell();
}

void Console::End(int status) {
  throw ProgramExit{status};
}

}  // namespace vord::platform
