/*
 * Paints the emulated screen into the SDL window surface, keeping scaled pictures so that a cursor
 * blink costs only a small copy. Show drives the painting: Relayout sizes two pictures to the
 * window, Rebuild fills the one without a cursor, BuildLit derives the lit one from it on demand,
 * and one of them is then copied whole or just at the cursor. The built_ fields tell when the
 * pictures are stale, the shown_ fields what the window holds. The flash inverts only the window's
 * surface, so the pictures outlive it unchanged.
 */
#include "hosts/window/window_presenter.h"

#include <cstddef>
#include <cstring>

#include "pc/font.h"
#include "pc/screen.h"
#include "pc/screen_frame.h"

namespace vord::platform::window {
namespace {

// The pictures are kept in 32-bit XRGB, which the smooth filter needs and
// most displays use as they are.
constexpr std::uint32_t kPictureFormat = SDL_PIXELFORMAT_RGB888;
// How far the smooth filter lets a frame pixel reach into its neighbours'.
constexpr int kSmoothMarginPx = 2;

SDL_Rect ToSdl(const WindowRect& rect) {
  return SDL_Rect{rect.x, rect.y, rect.width, rect.height};
}

// Clears the caller's pointer too, so Relayout can give up between freeing and creating without
// leaving the destructor a stale surface.
void FreeSurface(SDL_Surface** surface) {
  if (*surface != nullptr) SDL_FreeSurface(*surface);
  *surface = nullptr;
}

// Each frame pixel becomes a `factor` x `factor` square: exact, unlike a
// general scaler's stepping.
void ReplicateWhole(const SDL_Surface* source, SDL_Surface* target, int factor) {
  const auto* source_pixels = static_cast<const std::uint8_t*>(source->pixels);
  auto* target_pixels = static_cast<std::uint8_t*>(target->pixels);
  const std::size_t row_bytes = static_cast<std::size_t>(target->w) * sizeof(std::uint32_t);
  for (int y = 0; y < source->h; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(
        source_pixels + static_cast<std::size_t>(y) * source->pitch);
    // Rows are found by pitch, which may exceed the width in bytes. Source row 5 at factor 2 fills
    // target rows 10 and 11, the second as a copy of the first, so the target must measure
    // `factor` times the source.
    std::uint8_t* first_row = target_pixels + static_cast<std::size_t>(y * factor) * target->pitch;
    auto* out = reinterpret_cast<std::uint32_t*>(first_row);
    for (int x = 0; x < source->w; ++x) {
      for (int i = 0; i < factor; ++i) *out++ = in[x];
    }
    for (int i = 1; i < factor; ++i) {
      std::memcpy(first_row + static_cast<std::size_t>(i) * target->pitch, first_row, row_bytes);
    }
  }
}

// Inverts every colour of the window's pixels (the visual bell).
void Invert(SDL_Surface* surface) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // Working bytewise needs no knowledge of the channel order: 0x00FF8000 becomes 0xFF007FFF, the
  // unused byte flipping along.
  const int row_bytes = surface->w * surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    auto* pixel =
        static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
    for (int x = 0; x < row_bytes; ++x) pixel[x] = static_cast<std::uint8_t>(~pixel[x]);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace

WindowPresenter::WindowPresenter(SDL_Window* window, Scaling scaling)
    : window_(window), scaling_(scaling) {
  frame_ = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, kPictureFormat);
}

WindowPresenter::~WindowPresenter() {
  FreeSurface(&lit_);
  FreeSurface(&dark_);
  FreeSurface(&frame_);
}

bool WindowPresenter::Relayout(int width_px, int height_px) {
  window_width_px_ = width_px;
  window_height_px_ = height_px;
  place_ = FrameInWindow(width_px, height_px, scaling_);
  FreeSurface(&lit_);
  FreeSurface(&dark_);
  // New surfaces hold no picture yet, so Show must rebuild even when the screen itself is
  // unchanged.
  dark_valid_ = false;
  lit_valid_ = false;
  if (place_.width <= 0) return false;
  dark_ = SDL_CreateRGBSurfaceWithFormat(0, place_.width, place_.height, 32, kPictureFormat);
  lit_ = SDL_CreateRGBSurfaceWithFormat(0, place_.width, place_.height, 32, kPictureFormat);
  return dark_ != nullptr && lit_ != nullptr;
}

void WindowPresenter::ScaleInto(const std::vector<std::uint8_t>& rgb, SDL_Surface* target) {
  // frame_ is scratch space that both pictures pass through; `rgb` must hold the full frame at
  // three bytes a pixel.
  SDL_ConvertPixels(kFrameWidth, kFrameHeight, SDL_PIXELFORMAT_RGB24, rgb.data(),
                    kFrameWidth * kFrameBytesPerPixel, kPictureFormat, frame_->pixels,
                    frame_->pitch);
  const int factor = place_.width / kFrameWidth;
  // In whole scaling, a window too small for the frame gives factor 0, for example 500 / 640, and
  // takes the filter as smooth scaling does.
  if (scaling_ == Scaling::kWhole && factor >= 1 && place_.width == kFrameWidth * factor &&
      place_.height == kFrameHeight * factor) {
    ReplicateWhole(frame_, target, factor);
  } else {
    SDL_SoftStretchLinear(frame_, nullptr, target, nullptr);
  }
}

bool WindowPresenter::Rebuild(const Screen& screen) {
  if (frame_ == nullptr || dark_ == nullptr) return false;
  ComposeFrame(screen, false, &frame_rgb_);
  ScaleInto(frame_rgb_, dark_);
  dark_valid_ = true;
  lit_valid_ = false;
  built_generation_ = screen.generation();
  built_mode_ = screen.mode();
  // The cursor's state is recorded although dark_ does not show it: lit_ does, and a moved cursor
  // must make it stale.
  built_cursor_visible_ = screen.cursor_visible();
  built_cursor_row_ = screen.cursor_row();
  built_cursor_column_ = screen.cursor_column();
  return true;
}

bool WindowPresenter::BuildLit(const Screen& screen) {
  if (lit_ == nullptr) return false;
  // frame_rgb_ holds the screen as dark_ shows it, without the cursor.
  lit_rgb_ = frame_rgb_;
  DrawFrameCursor(screen, &lit_rgb_);
  ScaleInto(lit_rgb_, lit_);
  lit_valid_ = true;
  return true;
}

bool WindowPresenter::Show(const Screen& screen, bool cursor_lit, bool flashed) {
  // Fetched on every call because SDL replaces the surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  bool whole = !shown_ || flashed != shown_flashed_;
  if (surface->w != window_width_px_ || surface->h != window_height_px_ || dark_ == nullptr) {
    if (!Relayout(surface->w, surface->h)) return false;
    whole = true;
  }
  const bool changed =
      !dark_valid_ || screen.generation() != built_generation_ || screen.mode() != built_mode_ ||
      screen.cursor_visible() != built_cursor_visible_ ||
      screen.cursor_row() != built_cursor_row_ || screen.cursor_column() != built_cursor_column_;
  if (changed) {
    if (!Rebuild(screen)) return false;
    // A moved cursor counts as a change and repaints everything, so the small path below never has
    // to erase a cursor from its old place.
    whole = true;
  }
  const bool lit = cursor_lit && screen.cursor_visible();
  if (lit && !lit_valid_ && !BuildLit(screen)) return false;
  if (!whole && lit == shown_lit_) return true;
  // A blink during a flash repaints the inverted picture whole.
  if (flashed) whole = true;

  SDL_Surface* picture = lit ? lit_ : dark_;
  if (whole) {
    // The fill wipes the bars and earlier aside lines; the new lines go on before the inversion so
    // that the flash covers them too.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect target = ToSdl(place_);
    SDL_BlitSurface(picture, nullptr, surface, &target);
    DrawAside(surface);
    if (flashed) Invert(surface);
    SDL_UpdateWindowSurface(window_);
  } else {
    // Only the blink: the cursor's pixels from the other picture.
    const int margin = scaling_ == Scaling::kSmooth ? kSmoothMarginPx : 0;
    const WindowRect cursor = WindowPixelsOf(FrameCursorRect(screen), place_, margin);
    // The picture starts at place_'s corner, so window coordinates lose that offset: with place_
    // at (110, 20), window pixel (126, 52) is (16, 32) in the picture.
    SDL_Rect from{cursor.x - place_.x, cursor.y - place_.y, cursor.width, cursor.height};
    SDL_Rect to = ToSdl(cursor);
    SDL_BlitSurface(picture, &from, surface, &to);
    SDL_UpdateWindowSurfaceRects(window_, &to, 1);
  }
  shown_ = true;
  shown_lit_ = lit;
  shown_flashed_ = flashed;
  return true;
}

void WindowPresenter::SetAside(std::vector<AsideLine> lines) {
  aside_ = std::move(lines);
  shown_ = false;
}

int WindowPresenter::AsideRowsWanted() const {
  // Counted at a fixed width, so the answer does not depend on the window's present size.
  return AsideRows(aside_, kGraphicsColumns);
}

bool WindowPresenter::AsideFits() const {
  // Uses the layout of the last Show: before the first one place_ is empty and the answer is
  // false.
  const WindowAside aside = AsideInWindow(place_, window_width_px_, window_height_px_);
  return aside.cells.width > 0 && AsideRows(aside_, aside.cells.width) <= aside.cells.height;
}

// The lines in the PC's font, in the palette's colours for their tones, on
// the window's black.
void WindowPresenter::DrawAside(SDL_Surface* surface) const {
  if (aside_.empty()) return;
  const WindowAside aside = AsideInWindow(place_, window_width_px_, window_height_px_);
  const int scale = aside.cell_width_px / kGlyphWidth;
  for (const PlacedText& text : PlaceAside(aside_, aside.cells)) {
    int colour = kWhite;
    if (text.tone == AsideLine::Tone::kHeading) colour = kBrightWhite;
    if (text.tone == AsideLine::Tone::kGood) colour = kLightGreen;
    if (text.tone == AsideLine::Tone::kBad) colour = kLightRed;
    const Rgb rgb = kPalette[static_cast<std::size_t>(colour)];
    const std::uint32_t pixel = SDL_MapRGB(surface->format, rgb.r, rgb.g, rgb.b);
    const std::string cp437 = Utf8ToCp437(text.text);
    // One CP437 byte fills one cell, so `i` counts columns, which an index into UTF-8 would not.
    for (std::size_t i = 0; i < cp437.size(); ++i) {
      const int left = aside.x_px + (text.column + static_cast<int>(i)) * aside.cell_width_px;
      const int top = aside.y_px + text.row * aside.cell_height_px;
      for (int row = 0; row < kGlyphHeight; ++row) {
        const std::uint8_t bits = GlyphRow(static_cast<std::uint8_t>(cp437[i]), row);
        for (int column = 0; column < kGlyphWidth; ++column) {
          // The highest bit is the leftmost dot: 0x81 lights columns 0 and 7. At scale 2, column 7
          // starts 14 pixels into the cell.
          if ((bits & (0x80 >> column)) == 0) continue;
          SDL_Rect dot{left + column * scale, top + row * scale, scale, scale};
          SDL_FillRect(surface, &dot, pixel);
        }
      }
    }
  }
}

}  // namespace vord::platform::window
