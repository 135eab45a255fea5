// Puts the emulated screen into the window's own pixels (SDL's window
// surface): scaled to fit, and, when only the blinking cursor changed, only
// the cursor's few window pixels are painted and sent to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "hosts/window/window_layout.h"
#include "pc/aside_text.h"
#include "pc/screen.h"

namespace vord::platform::window {

class WindowPresenter {
 public:
  WindowPresenter(SDL_Window* window, Scaling scaling);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // The window was resized, exposed or restored: the next Show paints it whole.
  void Invalidate() { shown_ = false; }

  // The lines shown beside the frame from the next Show on, in the strip
  // AsideInWindow finds (none when there is no room).
  void SetAside(std::vector<AsideLine> lines);
  // Whether the window's present size has room for every line set.
  [[nodiscard]] bool AsideFits() const;
  // The rows the lines take below the frame.
  [[nodiscard]] int AsideRowsWanted() const;
  [[nodiscard]] const WindowRect& place() const { return place_; }

  // Shows `screen`, its cursor lit when `cursor_lit` and the cursor is
  // visible, every colour inverted when `flashed`. Does nothing when that is
  // what the window shows already; sends only the cursor's pixels when only
  // the cursor's blink changed. Returns whether the window now shows it.
  bool Show(const Screen& screen, bool cursor_lit, bool flashed);

 private:
  bool Relayout(int width_px, int height_px);
  void ScaleInto(const std::vector<std::uint8_t>& rgb, SDL_Surface* target);
  bool Rebuild(const Screen& screen);
  bool BuildLit(const Screen& screen);
  void DrawAside(SDL_Surface* surface) const;

  SDL_Window* window_ = nullptr;
  Scaling scaling_ = Scaling::kWhole;
  int window_width_px_ = 0;
  int window_height_px_ = 0;
  WindowRect place_{};
  // The frame (640 x 480) and its scaled pictures at place_'s size, without
  // and with the lit cursor, each for the screen as it stood at its build.
  std::vector<std::uint8_t> frame_rgb_;
  std::vector<std::uint8_t> lit_rgb_;
  SDL_Surface* frame_ = nullptr;
  SDL_Surface* dark_ = nullptr;
  SDL_Surface* lit_ = nullptr;
  bool dark_valid_ = false;
  bool lit_valid_ = false;
  std::uint64_t built_generation_ = 0;
  ScreenMode built_mode_ = ScreenMode::kText;
  bool built_cursor_visible_ = false;
  int built_cursor_row_ = 0;
  int built_cursor_column_ = 0;
  std::vector<AsideLine> aside_;
  // What the window shows.
  bool shown_ = false;
  bool shown_lit_ = false;
  bool shown_flashed_ = false;
};

}  // namespace vord::platform::window
