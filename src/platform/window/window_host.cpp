/*
 * Shows the emulated screen in an SDL window, turns SDL events into a queue of keys and rings the
 * bell. The public methods forward to one Sdl object, which owns the SDL handles and the state
 * they share. Screen contents go through ComposeFrame into a cached picture, get the cursor drawn
 * on a copy, and reach the window through one texture. There is no event thread: events are read
 * only while ScreenWillChange, WaitKey or PollKey runs, so a caller must keep calling them.
 * Closing the window sets a flag that ends both drawing and input.
 */
#include "platform/window/window_host.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/beep_tone.h"
#include "platform/screen_frame.h"
#include "platform/text_input_keys.h"

namespace vord::platform::window {
namespace {

constexpr char kWindowTitle[] = "VORD";
constexpr int kDefaultScale = 2;
constexpr std::uint32_t kFrameIntervalMs = 30;
constexpr std::uint32_t kEventPumpIntervalMs = 10;
// How long a key wait sleeps at most when no cursor blinks.
constexpr int kIdleWaitMs = 500;
constexpr int kAudioSampleRateHz = 48000;
constexpr std::uint16_t kAudioBufferSamples = 1024;

// Keys that arrive as key presses rather than text: the PC's control
// characters and its extended keys.
struct PressedKey {
  SDL_Keycode keycode;
  Key key;
  bool only_without_num_lock;  // keypad keys that type digits under Num Lock
};

// Keypad digits carry the flag because with Num Lock on they arrive as text events instead. An
// unflagged key that also types text must stay out of this table, or one press would queue two
// keys.
constexpr std::array kPressedKeys = {
    PressedKey{SDLK_RETURN, CharKey(kEnter), false},
    PressedKey{SDLK_RETURN2, CharKey(kEnter), false},
    PressedKey{SDLK_KP_ENTER, CharKey(kEnter), false},
    PressedKey{SDLK_BACKSPACE, CharKey(kBackspace), false},
    PressedKey{SDLK_TAB, CharKey(kTab), false},
    PressedKey{SDLK_ESCAPE, CharKey(kEscape), false},
    PressedKey{SDLK_UP, ExtendedKey(Scan::kUp), false},
    PressedKey{SDLK_DOWN, ExtendedKey(Scan::kDown), false},
    PressedKey{SDLK_LEFT, ExtendedKey(Scan::kLeft), false},
    PressedKey{SDLK_RIGHT, ExtendedKey(Scan::kRight), false},
    PressedKey{SDLK_HOME, ExtendedKey(Scan::kHome), false},
    PressedKey{SDLK_END, ExtendedKey(Scan::kEnd), false},
    PressedKey{SDLK_PAGEUP, ExtendedKey(Scan::kPageUp), false},
    PressedKey{SDLK_PAGEDOWN, ExtendedKey(Scan::kPageDown), false},
    PressedKey{SDLK_INSERT, ExtendedKey(Scan::kInsert), false},
    PressedKey{SDLK_DELETE, ExtendedKey(Scan::kDelete), false},
    PressedKey{SDLK_F1, ExtendedKey(Scan::kF1), false},
    PressedKey{SDLK_F2, ExtendedKey(Scan::kF2), false},
    PressedKey{SDLK_F3, ExtendedKey(Scan::kF3), false},
    PressedKey{SDLK_F4, ExtendedKey(Scan::kF4), false},
    PressedKey{SDLK_F5, ExtendedKey(Scan::kF5), false},
    PressedKey{SDLK_F6, ExtendedKey(Scan::kF6), false},
    PressedKey{SDLK_F7, ExtendedKey(Scan::kF7), false},
    PressedKey{SDLK_F8, ExtendedKey(Scan::kF8), false},
    PressedKey{SDLK_F9, ExtendedKey(Scan::kF9), false},
    PressedKey{SDLK_F10, ExtendedKey(Scan::kF10), false},
    PressedKey{SDLK_F11, ExtendedKey(Scan::kF11), false},
    PressedKey{SDLK_F12, ExtendedKey(Scan::kF12), false},
    PressedKey{SDLK_KP_8, ExtendedKey(Scan::kUp), true},
    PressedKey{SDLK_KP_2, ExtendedKey(Scan::kDown), true},
    PressedKey{SDLK_KP_4, ExtendedKey(Scan::kLeft), true},
    PressedKey{SDLK_KP_6, ExtendedKey(Scan::kRight), true},
    PressedKey{SDLK_KP_7, ExtendedKey(Scan::kHome), true},
    PressedKey{SDLK_KP_1, ExtendedKey(Scan::kEnd), true},
    PressedKey{SDLK_KP_9, ExtendedKey(Scan::kPageUp), true},
    PressedKey{SDLK_KP_3, ExtendedKey(Scan::kPageDown), true},
    PressedKey{SDLK_KP_0, ExtendedKey(Scan::kInsert), true},
    PressedKey{SDLK_KP_PERIOD, ExtendedKey(Scan::kDelete), true},
};

// Finds the press by its keycode; the first match wins. A letter gives nothing here, since its
// SDL_TEXTINPUT event queues it.
std::optional<Key> KeyForPress(const SDL_KeyboardEvent& press) {
  const bool num_lock = (press.keysym.mod & KMOD_NUM) != 0;
  for (const PressedKey& entry : kPressedKeys) {
    if (entry.keycode != press.keysym.sym) continue;
    if (entry.only_without_num_lock && num_lock) return std::nullopt;
    return entry.key;
  }
  return std::nullopt;
}

// The whole factor for the first window: 2 x when the desktop's usable area
// holds it, else 1 x.
int StartScale() {
  // Factor 2 needs 1280 x 960 usable pixels for the 640 x 480 frame: a 1920 x 1040 area gets 2, a
  // 1366 x 728 area gets 1. Unreadable bounds also give 1.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  if (usable.w >= kFrameWidth * kDefaultScale && usable.h >= kFrameHeight * kDefaultScale) {
    return kDefaultScale;
  }
  return 1;
}

// What the environment names as the display, for the message when none opens.
std::string DisplayDescription() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string description;
  if (x11 == nullptr) {
    description = "DISPLAY is not set";
  } else if (*x11 == '\0') {
    description = "DISPLAY is empty";
  } else {
    description = std::string("DISPLAY=") + x11;
  }
  if (wayland != nullptr && *wayland != '\0') description += std::string(", WAYLAND_DISPLAY=") + wayland;
  return description;
}

// Starts SDL's video on a desktop display. A driver named in SDL_VIDEODRIVER
// is taken as it stands; otherwise only X11 (for a non-empty DISPLAY) and
// Wayland (for a non-empty WAYLAND_DISPLAY) are tried, never SDL's fallbacks
// (offscreen, dummy), whose window nobody sees.
bool OpenDisplay() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const struct {
    const char* variable;
    const char* driver;
  } kDesktopDrivers[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const auto& desktop : kDesktopDrivers) {
    const char* name = std::getenv(desktop.variable);
    if (name == nullptr || *name == '\0') continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktop.driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

}  // namespace

// Owns the SDL resources behind WindowHost. The handles start as null or 0 and the flags as false,
// so the destructor copes with an object that Create has filled only in part.
struct WindowHost::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_AudioDeviceID audio = 0;
  bool audio_initialised = false;
  bool audio_tried = false;  // audio opens at the first bell
  bool video_initialised = false;
  std::vector<std::int16_t> tone;
  std::vector<std::uint8_t> frame;
  // The screen painted without the cursor, kept while its generation stands,
  // so that a blink only copies it and draws the cursor.
  std::vector<std::uint8_t> painted;
  bool painted_valid = false;
  std::uint64_t painted_generation = 0;
  std::deque<Key> keys;
  bool closed = false;
  // What the last frame showed, so that an unchanged screen is not presented
  // again.
  bool presented = false;
  std::uint64_t presented_generation = 0;
  bool presented_cursor = false;
  ScreenMode presented_mode = ScreenMode::kText;
  // Forces the next Present to draw although the screen has not changed, after the window was
  // exposed, resized or restored.
  bool needs_redraw = false;
  std::uint32_t last_present_ms = 0;
  std::uint32_t last_pump_ms = 0;

  // Releases in the reverse order of creation: SDL destroys a renderer's textures along with it,
  // so the texture has to go first, and SDL_Quit comes last because it shuts down what the other
  // calls rely on.
  ~Sdl() {
    if (audio != 0) SDL_CloseAudioDevice(audio);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (audio_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (video_initialised) SDL_Quit();
  }

  // Opens the sound device once, at the first bell: a program that never
  // rings never touches it (nor prints what a missing sound card prints).
  void OpenAudio() {
    if (audio_tried) return;
    // Set before the first step that can fail, so a machine without sound is tried once and not at
    // every bell.
    audio_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    audio_initialised = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioBufferSamples;
    SDL_AudioSpec obtained{};
    // The last argument allows no changes to the format, so SDL converts where the device differs
    // and the tone can be made for exactly the wanted rate.
    audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio == 0) return;
    tone = BeepTone(kAudioSampleRateHz);
    SDL_PauseAudioDevice(audio, 0);
  }

  // The cursor's blink phase, shared by every frame so that it blinks evenly.
  static bool CursorLit() {
    return (SDL_GetTicks() / static_cast<std::uint32_t>(kCursorBlinkHalfPeriodMs)) % 2 == 0;
  }

  [[nodiscard]] bool WorthPresenting(const Screen& screen, bool cursor_shown) const {
    return !presented || needs_redraw || screen.generation() != presented_generation ||
           screen.mode() != presented_mode || cursor_shown != presented_cursor;
  }

  void Present(const Screen& screen) {
    if (closed) return;
    // The cursor phase is read once, so that the comparison, the drawing and the remembered state
    // agree even if the blink flips meanwhile.
    const bool cursor_shown = screen.cursor_visible() && CursorLit();
    if (!WorthPresenting(screen, cursor_shown)) return;
    if (!painted_valid || painted_generation != screen.generation()) {
      ComposeFrame(screen, false, &painted);
      painted_valid = true;
      painted_generation = screen.generation();
    }
    // The cursor is drawn on a copy; drawn into the cached picture itself, it would still be there
    // in the dark half of the blink.
    frame = painted;
    if (cursor_shown) DrawFrameCursor(screen, &frame);
    SDL_UpdateTexture(texture, nullptr, frame.data(), kFrameWidth * kFrameBytesPerPixel);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    // Clearing to black paints the bars around the scaled frame, which the texture copy does not
    // reach.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    presented = true;
    presented_generation = screen.generation();
    presented_cursor = cursor_shown;
    presented_mode = screen.mode();
    needs_redraw = false;
    last_present_ms = SDL_GetTicks();
  }

  // Only hides the window; the destructor destroys it. Dropping the queued keys and setting the
  // flag makes the next WaitKey or PollKey answer nothing even if keys were waiting.
  void Close() {
    closed = true;
    keys.clear();
    SDL_HideWindow(window);
  }

  void Handle(const SDL_Event& event) {
    // Events that follow the close in the same batch must not refill the queue it emptied.
    if (closed) return;
    switch (event.type) {
      case SDL_QUIT:
        Close();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          Close();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          needs_redraw = true;
        }
        break;
      case SDL_TEXTINPUT:
        for (const Key key : TextInputKeys(event.text.text)) keys.push_back(key);
        break;
      case SDL_KEYDOWN:
        // The repeat flag is not looked at, so a held key queues again with each repeat SDL
        // reports.
        if (const std::optional<Key> key = KeyForPress(event.key)) keys.push_back(*key);
        break;
      default:
        break;
    }
  }

  void PumpEvents() {
    SDL_Event event{};
    while (SDL_PollEvent(&event) != 0) Handle(event);
    last_pump_ms = SDL_GetTicks();
  }

  // How long a key wait may sleep: until the cursor's next blink, or a while.
  static int WaitTimeoutMs(const Screen& screen) {
    if (!screen.cursor_visible()) return kIdleWaitMs;
    const auto half = static_cast<std::uint32_t>(kCursorBlinkHalfPeriodMs);
    // The extra millisecond lands the wake-up past the flip. With a half period of 250 ms, tick
    // 600 is 100 ms into its phase, so the wait is 150 + 1 = 151 ms; the result is never below 2.
    return static_cast<int>(half - SDL_GetTicks() % half) + 1;
  }
};

std::unique_ptr<WindowHost> WindowHost::Create(std::string* error) {
  // Ctrl+C and termination signals keep their usual effect; only closing the
  // window is an orderly end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "VORD");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  auto sdl = std::make_unique<Sdl>();
  auto fail = [error](const char* what) -> std::unique_ptr<WindowHost> {
    // Reads SDL's message before the clean-up calls run, as those could replace it.
    if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return fail("cannot open a window");
  // Set before the display is opened, so that SDL_Quit also runs when no display is found.
  sdl->video_initialised = true;
  if (!OpenDisplay()) {
    if (error != nullptr) *error = "no display could be opened (" + DisplayDescription() + ")";
    return nullptr;
  }

  const int scale = StartScale();
  sdl->window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kFrameWidth * scale, kFrameHeight * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl->window == nullptr) return fail("cannot open a window");
  SDL_SetWindowMinimumSize(sdl->window, kFrameWidth, kFrameHeight);

  sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
  if (sdl->renderer == nullptr) {
    sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdl->renderer == nullptr) return fail("cannot draw in the window");
  // SDL then picks the largest whole factor that fits and centres the frame: an output of 1500 x
  // 1000 pixels takes 2 x, or 1280 x 960, leaving bars of 110 at each side and 20 above and below.
  if (SDL_RenderSetLogicalSize(sdl->renderer, kFrameWidth, kFrameHeight) != 0 ||
      SDL_RenderSetIntegerScale(sdl->renderer, SDL_TRUE) != 0) {
    return fail("cannot scale the window");
  }
  sdl->texture = SDL_CreateTexture(sdl->renderer, SDL_PIXELFORMAT_RGB24,
                                   SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
  if (sdl->texture == nullptr) return fail("cannot draw in the window");
  SDL_SetTextureScaleMode(sdl->texture, SDL_ScaleModeNearest);

  // Typed characters reach Handle as SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(sdl)));
}

WindowHost::WindowHost(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}

WindowHost::~WindowHost() = default;

// The unsigned differences stay right when the 32-bit tick counter wraps: from 4294967290 to 10
// they give 16 ms. Events go first, so a close seen here already stops the Present below.
void WindowHost::ScreenWillChange(const Screen& screen) {
  const std::uint32_t now_ms = SDL_GetTicks();
  if (now_ms - sdl_->last_pump_ms >= kEventPumpIntervalMs) sdl_->PumpEvents();
  if (now_ms - sdl_->last_present_ms >= kFrameIntervalMs) sdl_->Present(screen);
}

// Presents before it looks at the queue, so the user sees the current screen even when a key is
// already waiting. A wait that times out only goes round again, which is what makes the cursor
// blink.
std::optional<Key> WindowHost::WaitKey(const Screen& screen) {
  sdl_->PumpEvents();
  for (;;) {
    if (sdl_->closed) return std::nullopt;
    sdl_->Present(screen);
    if (!sdl_->keys.empty()) {
      const Key key = sdl_->keys.front();
      sdl_->keys.pop_front();
      return key;
    }
    SDL_Event event{};
    if (SDL_WaitEventTimeout(&event, Sdl::WaitTimeoutMs(screen)) != 0) {
      sdl_->Handle(event);
      sdl_->PumpEvents();
    }
  }
}

// Same steps as WaitKey without the sleep: nothing means either no key yet or a closed window, and
// the result does not tell which.
std::optional<Key> WindowHost::PollKey(const Screen& screen) {
  sdl_->PumpEvents();
  sdl_->Present(screen);
  if (sdl_->closed || sdl_->keys.empty()) return std::nullopt;
  const Key key = sdl_->keys.front();
  sdl_->keys.pop_front();
  return key;
}

void WindowHost::Bell() {
  sdl_->OpenAudio();
  if (sdl_->audio == 0 || sdl_->tone.empty()) return;
  // Two bytes a sample: a quarter second at 48000 Hz is 12000 samples, or 24000 bytes. While that
  // much is still queued a new bell is dropped; once the device has taken part of it, one more
  // tone fits.
  const std::size_t tone_bytes = sdl_->tone.size() * sizeof(std::int16_t);
  // One tone at most waits behind the one that sounds, however fast bells come.
  if (SDL_GetQueuedAudioSize(sdl_->audio) >= tone_bytes) return;
  SDL_QueueAudio(sdl_->audio, sdl_->tone.data(), static_cast<std::uint32_t>(tone_bytes));
}

}  // namespace vord::platform::window
