#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hosts/web/dom_keys.h"
#include "pc/beep_tone.h"
#include "pc/frame_pacer.h"
#include "pc/screen_frame.h"

// The page's side (vord_page.js). Each call passes plain numbers and pointers
// into the module's memory.
// clang-format off
EM_JS(void, vord_page_present, (const std::uint8_t* rgba, int width_px, int height_px,
                                const char* text, int dirty_x, int dirty_y, int dirty_width,
                                int dirty_height), {
  Module.vordPage.present(HEAPU8.subarray(rgba, rgba + width_px * height_px * 4), width_px,
                          height_px, text ? UTF8ToString(text) : null,
                          {x: dirty_x, y: dirty_y, width: dirty_width, height: dirty_height});
});
EM_JS(void, vord_page_bell, (const std::int16_t* samples, int count, int sample_rate_hz), {
  Module.vordPage.bell(HEAP16.subarray(samples >> 1, (samples >> 1) + count), sample_rate_hz);
});
// From now on the page hands its key events (KeyboardEvent.key) to
// vord_web_key, through `buffer` of `size` bytes.
EM_JS(void, vord_page_attach, (char* buffer, int size), {
  Module.vordPage.attach(function(key) {
    stringToUTF8(key, buffer, size);
    Module["_vord_web_key"](buffer);
  });
});
EM_JS(void, vord_page_ended, (int status), { Module.vordPage.ended(status); });
EM_JS(void, vord_page_failed, (const char* message), {
  Module.vordPage.failed(UTF8ToString(message));
});
// Hands control to the browser until a key arrives or `timeout_ms` passes
// (0: only long enough for the page to paint and take its events).
EM_ASYNC_JS(void, vord_page_wait, (int timeout_ms), {
  await Module.vordPage.wait(timeout_ms);
});
// clang-format on

namespace vord::platform::web {
namespace {

// How long a key wait sleeps at most when no cursor blinks.
constexpr int kIdleWaitMs = 500;
constexpr int kAudioSampleRateHz = 48000;
constexpr std::size_t kBytesPerRgba = 4;
// Keys typed ahead while the program computes wait, up to this many; like a
// PC's keyboard buffer, a full one drops what comes next.
constexpr std::size_t kMostKeysWaiting = 64;

WebHost* running_host = nullptr;
// Room for one KeyboardEvent.key value ("PageDown", one character); longer
// values are cut and then match no key.
char dom_key_buffer[32] = {};

}  // namespace

struct WebHost::State {
  std::deque<Key> keys;
  std::vector<std::int16_t> tone;
  // The screen painted without the cursor, kept while its generation stands.
  std::vector<std::uint8_t> painted;
  bool painted_valid = false;
  std::uint64_t painted_generation = 0;
  std::vector<std::uint8_t> frame;  // the painted screen with the cursor, RGB
  std::vector<std::uint8_t> rgba;   // what the page was sent, RGBA
  // What the last frame showed, so that an unchanged screen is not sent again.
  bool presented = false;
  std::uint64_t presented_generation = 0;
  bool presented_cursor = false;
  FramePacer pacer;

  // The cursor's blink phase, shared by every frame so that it blinks evenly.
  static bool CursorLit() {
    const auto now_ms = static_cast<std::int64_t>(emscripten_get_now());
    return (now_ms / kCursorBlinkHalfPeriodMs) % 2 == 0;
  }

  // How long a key wait may sleep: until the cursor's next blink, or a while.
  static int WaitTimeoutMs(const Screen& screen) {
    if (!screen.cursor_visible()) return kIdleWaitMs;
    const auto now_ms = static_cast<std::int64_t>(emscripten_get_now());
    return static_cast<int>(kCursorBlinkHalfPeriodMs - now_ms % kCursorBlinkHalfPeriodMs) + 1;
  }

  // The screen's rows as text, for the page's text copy of the screen.
  static std::string ScreenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= screen.rows(); ++row) {
      text += screen.RowText(row);
      text += '\n';
    }
    return text;
  }

  // Sends the frame to the page: the whole frame when the screen changed,
  // only the cursor's pixels when the cursor merely blinked.
  void Present(const Screen& screen) {
    const bool cursor_shown = screen.cursor_visible() && CursorLit();
    const bool changed = !presented || screen.generation() != presented_generation;
    if (!changed && cursor_shown == presented_cursor) return;
    if (!painted_valid || painted_generation != screen.generation()) {
      ComposeFrame(screen, false, &painted);
      painted_valid = true;
      painted_generation = screen.generation();
    }
    frame = painted;
    if (cursor_shown) DrawFrameCursor(screen, &frame);
    const FrameRect dirty =
        changed ? FrameRect{0, 0, kFrameWidth, kFrameHeight} : FrameCursorRect(screen);
    rgba.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * kBytesPerRgba, 0xFF);
    for (int y = dirty.y; y < dirty.y + dirty.height; ++y) {
      const auto first =
          static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(dirty.x);
      for (std::size_t pixel = first; pixel < first + static_cast<std::size_t>(dirty.width);
           ++pixel) {
        rgba[pixel * kBytesPerRgba] = frame[pixel * kFrameBytesPerPixel];
        rgba[pixel * kBytesPerRgba + 1] = frame[pixel * kFrameBytesPerPixel + 1];
        rgba[pixel * kBytesPerRgba + 2] = frame[pixel * kFrameBytesPerPixel + 2];
      }
    }
    const std::string text = changed ? ScreenText(screen) : std::string();
    vord_page_present(rgba.data(), kFrameWidth, kFrameHeight, changed ? text.c_str() : nullptr,
                      dirty.x, dirty.y, dirty.width, dirty.height);
    presented = true;
    presented_generation = screen.generation();
    presented_cursor = cursor_shown;
  }

  std::optional<Key> TakeKey() {
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
};

WebHost::WebHost() : state_(std::make_unique<State>()) {
  running_host = this;
  vord_page_attach(dom_key_buffer, static_cast<int>(sizeof dom_key_buffer));
}

WebHost::~WebHost() {
  if (running_host == this) running_host = nullptr;
}

void WebHost::TakeDomKey(std::string_view dom_key) {
  if (running_host == nullptr) return;
  std::deque<Key>& keys = running_host->state_->keys;
  for (const Key key : DomKeyToKeys(dom_key)) {
    if (keys.size() < kMostKeysWaiting) keys.push_back(key);
  }
}

void WebHost::ScreenWillChange(const Screen& screen) {
  // Between a Clear and what follows it the screen is half drawn: the frame
  // waits for the next change.
  if (screen.cleared_blank()) return;
  // A frame costs a few milliseconds, however much changed.
  if (!state_->pacer.FrameDueBeforeChange(FramePacer::Clock::now(), FramePacer::Cost::kCheap)) {
    return;
  }
  state_->Present(screen);
  // The page paints the frame only once control returns to the browser.
  vord_page_wait(0);
  state_->pacer.FrameEnded(FramePacer::Clock::now());
}

std::optional<Key> WebHost::WaitKey(const Screen& screen) {
  for (;;) {
    state_->Present(screen);
    if (std::optional<Key> key = state_->TakeKey()) {
      // What the wait showed stood until now: the work the key starts gets a
      // whole interval before its first frame.
      state_->pacer.FrameEnded(FramePacer::Clock::now());
      return key;
    }
    vord_page_wait(State::WaitTimeoutMs(screen));
  }
}

std::optional<Key> WebHost::PollKey(const Screen& screen) {
  state_->Present(screen);
  // Keys arrive only while the browser has its turn: a loop that polls
  // until one comes must hand it over each time it finds none.
  if (state_->keys.empty()) vord_page_wait(0);
  state_->pacer.FrameEnded(FramePacer::Clock::now());
  return state_->TakeKey();
}

void WebHost::Bell() {
  if (state_->tone.empty()) state_->tone = BeepTone(kAudioSampleRateHz);
  vord_page_bell(state_->tone.data(), static_cast<int>(state_->tone.size()), kAudioSampleRateHz);
}

void ShowProgramEnded(int status) {
  vord_page_ended(status);
}

void ShowStartFailure(std::string_view message) {
  const std::string line(message);
  vord_page_failed(line.c_str());
}

}  // namespace vord::platform::web

// The page's key events come in here.
extern "C" EMSCRIPTEN_KEEPALIVE void vord_web_key(const char* dom_key) {
  if (dom_key != nullptr) vord::platform::web::WebHost::TakeDomKey(dom_key);
}
