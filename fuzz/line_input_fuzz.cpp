// Line input under random keys, and the line splitter on random lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "pc/screen.h"

namespace {

using vord::platform::Key;

// The answer is a piece of the line; an unquoted answer comes only from a
// line without commas.
void CheckParse(std::string_view line) {
  const std::optional<std::string> answer = vord::platform::ParseInputLine(line);
  if (!answer) return;
  if (answer->size() > line.size()) __builtin_trap();
  if (line.find(*answer) == std::string_view::npos) __builtin_trap();
  const std::size_t start = line.find_first_not_of(' ');
  const bool quoted = start != std::string_view::npos && line[start] == '"';
  if (!quoted && line.find(',') != std::string_view::npos) __builtin_trap();
}

// The PC's two-character keys: NUL, then the scan code of an extended key.
std::vector<Key> KeysFromBytes(std::string_view bytes) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == 0 && i + 1 < bytes.size()) {
      keys.push_back(Key{0, static_cast<std::uint8_t>(bytes[++i])});
    } else {
      keys.push_back(vord::platform::CharKey(byte));
    }
  }
  return keys;
}

// Reads lines from a cursor placed by the first bytes until the keys run out.
void DriveLineInput(std::string_view bytes) {
  if (bytes.size() < 3) return;
  const bool graphics = (static_cast<std::uint8_t>(bytes[0]) & 1) != 0;
  const int row = static_cast<std::uint8_t>(bytes[1]) % 32;
  const int column = static_cast<std::uint8_t>(bytes[2]) % 82;
  const std::string_view prompt = (static_cast<std::uint8_t>(bytes[0]) & 2) != 0 ? "? " : "";

  vord::platform::Screen screen;
  vord::platform::ScriptedHost host(KeysFromBytes(bytes.substr(3)));
  vord::platform::Console console(screen, host);
  if (graphics) console.SetGraphicsMode();
  console.Locate(row, column);
  try {
    for (;;) {
      const std::string answer = console.LineInput(prompt);
      if (answer.size() > vord::platform::kMaxLineLength) __builtin_trap();
    }
  } catch (const vord::platform::ProgramExit& exit) {
    if (exit.status != 0) __builtin_trap();
  }
  if (screen.cursor_visible()) __builtin_trap();
  if (screen.cursor_row() < 1 || screen.cursor_row() > screen.rows()) __builtin_trap();
  if (screen.cursor_column() < 1 || screen.cursor_column() > screen.columns()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParse(bytes);
  DriveLineInput(bytes);
  return 0;
}
