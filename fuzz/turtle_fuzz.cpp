// Turtle moves on random command strings, split at ';' into commands.
//
// Besides surviving every input (under the sanitizers), a command means the
// same with blanks around it and its letter in the other case; the current
// point stays within the coordinate limits; and nothing but the drawing
// colour reaches the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.h"

namespace {

constexpr int kDrawingColour = 14;

std::vector<std::string_view> Commands(std::string_view text) {
  std::vector<std::string_view> commands;
  while (true) {
    const std::size_t end = text.find(';');
    commands.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return commands;
    text.remove_prefix(end + 1);
  }
}

// The same command with a blank before and after and its first letter in the
// other case.
std::string Respelled(std::string_view command) {
  std::string text = " " + std::string(command) + "\t";
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      break;
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      break;
    }
    if (c != ' ' && c != '\t') break;
  }
  return text;
}

void Start(vord::platform::Screen& screen) {
  screen.SetGraphicsMode();
  screen.SetColours(kDrawingColour, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Kept between runs: each run starts them afresh in graphics mode.
  static vord::platform::Screen plain;
  static vord::platform::Screen respelled;
  Start(plain);
  Start(respelled);
  for (const std::string_view command : Commands(text)) {
    plain.Turtle(command);
    respelled.Turtle(Respelled(command));
    if (plain.current_x() != respelled.current_x() || plain.current_y() != respelled.current_y()) {
      __builtin_trap();
    }
    if (std::abs(plain.current_x()) > vord::platform::kCoordinateLimit ||
        std::abs(plain.current_y()) > vord::platform::kCoordinateLimit) {
      __builtin_trap();
    }
  }
  constexpr std::size_t kPixels = vord::platform::kGraphicsWidth * vord::platform::kGraphicsHeight;
  if (std::memcmp(plain.pixels(), respelled.pixels(), kPixels) != 0) __builtin_trap();
  const std::uint8_t* pixel = plain.pixels();
  for (const std::uint8_t* end = pixel + kPixels; pixel != end; ++pixel) {
    if (*pixel != 0 && *pixel != kDrawingColour) __builtin_trap();
  }
  return 0;
}
