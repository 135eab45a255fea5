#include "hosts/window/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/window/window_layout.h"
#include "hosts/window/window_presenter.h"
#include "pc/beep_tone.h"
#include "pc/console.h"
#include "pc/frame_pacer.h"
#include "pc/named_keys.h"
#include "pc/screen_frame.h"
#include "pc/text_input_keys.h"

namespace vord::platform::window {
namespace {

constexpr char kWindowTitle[] = "VORD";
constexpr int kDefaultScale = 2;
// Events are read at least this often while the program computes, so that a
// close or Ctrl+C ends it well within 100 ms.
constexpr std::uint32_t kEventPumpIntervalMs = 10;
// How long the visual bell inverts the window.
constexpr std::uint32_t kVisualBellMs = 150;
// The exit status of Ctrl+C in the window, as for SIGINT in a terminal.
constexpr int kInterruptStatus = 130;
// How long a key wait sleeps at most when no cursor blinks.
constexpr int kIdleWaitMs = 500;
// The most rows the window grows for, to show the lines beside the screen.
constexpr int kAsideMostRows = 6;
constexpr int kAudioSampleRateHz = 48000;
constexpr std::uint16_t kAudioBufferSamples = 1024;

// Keys that arrive as key presses rather than text, by the names of the
// shared key table. The keypad's cursor and editing keys count only without
// Num Lock; with it they type digits as text.
struct PressedKey {
  SDL_Keycode keycode;
  std::string_view name;
  bool only_without_num_lock;
};

constexpr std::array kPressedKeys = {
    PressedKey{SDLK_RETURN, "Enter", false},    PressedKey{SDLK_RETURN2, "Enter", false},
    PressedKey{SDLK_KP_ENTER, "Enter", false},  PressedKey{SDLK_BACKSPACE, "Backspace", false},
    PressedKey{SDLK_TAB, "Tab", false},         PressedKey{SDLK_ESCAPE, "Escape", false},
    PressedKey{SDLK_UP, "ArrowUp", false},      PressedKey{SDLK_DOWN, "ArrowDown", false},
    PressedKey{SDLK_LEFT, "ArrowLeft", false},  PressedKey{SDLK_RIGHT, "ArrowRight", false},
    PressedKey{SDLK_HOME, "Home", false},       PressedKey{SDLK_END, "End", false},
    PressedKey{SDLK_PAGEUP, "PageUp", false},   PressedKey{SDLK_PAGEDOWN, "PageDown", false},
    PressedKey{SDLK_INSERT, "Insert", false},   PressedKey{SDLK_DELETE, "Delete", false},
    PressedKey{SDLK_F1, "F1", false},           PressedKey{SDLK_F2, "F2", false},
    PressedKey{SDLK_F3, "F3", false},           PressedKey{SDLK_F4, "F4", false},
    PressedKey{SDLK_F5, "F5", false},           PressedKey{SDLK_F6, "F6", false},
    PressedKey{SDLK_F7, "F7", false},           PressedKey{SDLK_F8, "F8", false},
    PressedKey{SDLK_F9, "F9", false},           PressedKey{SDLK_F10, "F10", false},
    PressedKey{SDLK_F12, "F12", false},         PressedKey{SDLK_KP_8, "ArrowUp", true},
    PressedKey{SDLK_KP_2, "ArrowDown", true},   PressedKey{SDLK_KP_4, "ArrowLeft", true},
    PressedKey{SDLK_KP_6, "ArrowRight", true},  PressedKey{SDLK_KP_7, "Home", true},
    PressedKey{SDLK_KP_1, "End", true},         PressedKey{SDLK_KP_9, "PageUp", true},
    PressedKey{SDLK_KP_3, "PageDown", true},    PressedKey{SDLK_KP_0, "Insert", true},
    PressedKey{SDLK_KP_PERIOD, "Delete", true},
};

std::optional<Key> KeyForPress(const SDL_KeyboardEvent& press) {
  const bool num_lock = (press.keysym.mod & KMOD_NUM) != 0;
  for (const PressedKey& entry : kPressedKeys) {
    if (entry.keycode != press.keysym.sym) continue;
    if (entry.only_without_num_lock && num_lock) return std::nullopt;
    return KeyForName(entry.name);
  }
  return std::nullopt;
}

// The whole factor for the first window: 2 x when the desktop's usable area
// holds it, else 1 x.
int StartScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  if (usable.w >= kFrameWidth * kDefaultScale && usable.h >= kFrameHeight * kDefaultScale) {
    return kDefaultScale;
  }
  return 1;
}

// What the settings name as the display, for the message when none opens.
std::string DisplayDescription(const Settings& settings) {
  std::string description;
  if (!settings.display) {
    description = "DISPLAY is not set";
  } else if (settings.display->empty()) {
    description = "DISPLAY is empty";
  } else {
    description = "DISPLAY=" + *settings.display;
  }
  if (settings.wayland_display && !settings.wayland_display->empty())
    description += ", WAYLAND_DISPLAY=" + *settings.wayland_display;
  return description;
}

// Starts SDL's video on a desktop display. A driver named in SDL_VIDEODRIVER
// is taken as it stands; otherwise only X11 (for a non-empty DISPLAY) and
// Wayland (for a non-empty WAYLAND_DISPLAY) are tried, never SDL's fallbacks
// (offscreen, dummy), whose window nobody sees.
bool OpenDisplay(const Settings& settings) {
  if (settings.video_driver && !settings.video_driver->empty()) {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  const struct {
    const std::optional<std::string>& name;
    const char* driver;
  } kDesktopDrivers[] = {{settings.display, "x11"}, {settings.wayland_display, "wayland"}};
  for (const auto& desktop : kDesktopDrivers) {
    if (!desktop.name || desktop.name->empty()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktop.driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

// Standard error sent to /dev/null while it lives: the sound libraries print
// their complaints about a missing sound card there, into the terminal the
// window was started from.
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = ::dup(STDERR_FILENO);
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_device >= 0) ::dup2(null_device, STDERR_FILENO);
    if (null_device >= 0) ::close(null_device);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

struct WindowHost::Sdl {
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowPresenter> presenter;
  SDL_AudioDeviceID audio = 0;
  bool audio_initialised = false;
  bool audio_tried = false;  // audio opens at the first bell
  BellStyle bell_style = BellStyle::kSound;
  std::vector<std::int16_t> tone;
  std::deque<Key> keys;
  bool closed = false;
  bool interrupted = false;  // Ctrl+C
  bool fullscreen = false;
  bool aside_grown = false;  // the window grew once to show the lines beside the screen
  bool flashing = false;
  std::uint32_t flash_end_ms = 0;
  FramePacer pacer;
  std::uint32_t last_pump_ms = 0;

  // The window goes at once; SDL's video is left for the end of the process
  // to close. SDL sends its wake-up messages to the window over a second X
  // connection, and closing that connection (in SDL_Quit) can read back the
  // error of one that reached the server after the window was destroyed:
  // Xlib's default handler would then print it and end the program with
  // status 1. Nothing of the display's state outlives the connection.
  ~Sdl() {
    presenter.reset();
    if (audio != 0) SDL_CloseAudioDevice(audio);
    if (audio_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (window != nullptr) SDL_DestroyWindow(window);
  }

  // Opens the sound device once, at the first bell: a program that never
  // rings never touches it. Whatever the sound libraries say meanwhile goes
  // nowhere.
  void OpenAudio() {
    if (audio_tried) return;
    audio_tried = true;
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    audio_initialised = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioBufferSamples;
    SDL_AudioSpec obtained{};
    audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio == 0) return;
    tone = BeepTone(kAudioSampleRateHz);
    SDL_PauseAudioDevice(audio, 0);
  }

  void Flash() {
    flashing = true;
    flash_end_ms = SDL_GetTicks() + kVisualBellMs;
  }

  [[nodiscard]] bool Flashed() {
    if (flashing && static_cast<std::int32_t>(SDL_GetTicks() - flash_end_ms) >= 0) {
      flashing = false;
    }
    return flashing;
  }

  // The cursor's blink phase, shared by every frame so that it blinks evenly.
  static bool CursorLit() {
    return (SDL_GetTicks() / static_cast<std::uint32_t>(kCursorBlinkHalfPeriodMs)) % 2 == 0;
  }

  void Present(const Screen& screen) {
    if (closed) return;
    presenter->Show(screen, CursorLit(), Flashed());
    pacer.FrameEnded(FramePacer::Clock::now());
  }

  void Close() {
    closed = true;
    keys.clear();
    SDL_HideWindow(window);
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    presenter->Invalidate();
  }

  // Keys the host keeps for itself: fullscreen (F11, Alt+Enter) and Ctrl+C.
  bool HostKey(const SDL_KeyboardEvent& press) {
    const SDL_Keycode sym = press.keysym.sym;
    const bool alt = (press.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (press.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
      if (press.repeat == 0) ToggleFullscreen();
      return true;
    }
    if (ctrl && sym == SDLK_c) {
      interrupted = true;
      Close();
      return true;
    }
    return false;
  }

  void Handle(const SDL_Event& event) {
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
                   event.window.event == SDL_WINDOWEVENT_RESIZED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          presenter->Invalidate();
        }
        break;
      case SDL_TEXTINPUT:
        for (const Key key : TextInputKeys(event.text.text)) keys.push_back(key);
        break;
      case SDL_KEYDOWN:
        if (HostKey(event.key)) break;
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

  // Ctrl+C ends the program wherever it stands.
  void EndIfInterrupted() const {
    if (interrupted) throw ProgramExit{kInterruptStatus};
  }

  // How long a key wait may sleep: until the cursor's next blink or the end
  // of a flash, or a while.
  int WaitTimeoutMs(const Screen& screen) {
    const std::uint32_t now = SDL_GetTicks();
    int timeout = kIdleWaitMs;
    if (screen.cursor_visible()) {
      const auto half = static_cast<std::uint32_t>(kCursorBlinkHalfPeriodMs);
      timeout = static_cast<int>(half - now % half) + 1;
    }
    if (Flashed()) {
      timeout = std::min(timeout, static_cast<int>(flash_end_ms - now) + 1);
    }
    return timeout;
  }
};

Expected<std::unique_ptr<WindowHost>> WindowHost::Create(const Settings& settings) {
  // Ctrl+C and termination signals keep their usual effect; only closing the
  // window is an orderly end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "VORD");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  auto sdl = std::make_unique<Sdl>();
  sdl->bell_style = settings.bell;
  auto fail = [](const char* what) { return Error{std::string(what) + ": " + SDL_GetError()}; };
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return fail("cannot open a window");
  if (!OpenDisplay(settings)) {
    const std::string why = SDL_GetError();
    return Error{"no display could be opened (" + DisplayDescription(settings) +
                 (why.empty() ? std::string() : ": " + why) + ")"};
  }

  // On X11 the window's pixels go to the display as they are (shared
  // memory), only the rectangles that changed: no GPU context, whose
  // software fallback alone would keep a core busy. Other drivers (Wayland)
  // have no such path and keep SDL's texture.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  const int scale = StartScale();
  sdl->window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kFrameWidth * scale, kFrameHeight * scale, SDL_WINDOW_RESIZABLE);
  if (sdl->window == nullptr) return fail("cannot open a window");
  SDL_SetWindowMinimumSize(sdl->window, kFrameWidth, kFrameHeight);
  if (SDL_GetWindowSurface(sdl->window) == nullptr) return fail("cannot draw in the window");
  sdl->presenter = std::make_unique<WindowPresenter>(sdl->window, settings.scaling);

  SDL_StartTextInput();
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(sdl)));
}

WindowHost::WindowHost(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}

WindowHost::~WindowHost() = default;

void WindowHost::ScreenWillChange(const Screen& screen) {
  if (SDL_GetTicks() - sdl_->last_pump_ms >= kEventPumpIntervalMs) sdl_->PumpEvents();
  sdl_->EndIfInterrupted();
  if (sdl_->closed) throw ProgramExit{0};
  if (sdl_->pacer.FrameDueBeforeChange(FramePacer::Clock::now(), FramePacer::Cost::kCheap)) {
    sdl_->Present(screen);
  }
}

std::optional<Key> WindowHost::WaitKey(const Screen& screen) {
  sdl_->PumpEvents();
  for (;;) {
    sdl_->EndIfInterrupted();
    if (sdl_->closed) return std::nullopt;
    sdl_->Present(screen);
    if (!sdl_->keys.empty()) {
      const Key key = sdl_->keys.front();
      sdl_->keys.pop_front();
      return key;
    }
    SDL_Event event{};
    if (SDL_WaitEventTimeout(&event, sdl_->WaitTimeoutMs(screen)) != 0) {
      sdl_->Handle(event);
      sdl_->PumpEvents();
    }
  }
}

std::optional<Key> WindowHost::PollKey(const Screen& screen) {
  sdl_->PumpEvents();
  sdl_->EndIfInterrupted();
  sdl_->Present(screen);
  if (sdl_->closed || sdl_->keys.empty()) return std::nullopt;
  const Key key = sdl_->keys.front();
  sdl_->keys.pop_front();
  return key;
}

void WindowHost::ShowAside(const std::vector<AsideLine>& lines) {
  sdl_->presenter->SetAside(lines);
  // A window without room for the lines grows, the frame staying centred,
  // unless it fills the screen or the user has made it as large as it is.
  if (lines.empty() || sdl_->closed || sdl_->presenter->AsideFits()) return;
  const std::uint32_t flags = SDL_GetWindowFlags(sdl_->window);
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) !=
      0) {
    return;
  }
  if (sdl_->aside_grown) return;
  sdl_->aside_grown = true;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdl_->window, &width, &height);
  // As many rows as the display leaves room for, up to what the lines take.
  SDL_Rect usable{0, 0, width, height};
  SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl_->window)), &usable);
  int rows = std::min(sdl_->presenter->AsideRowsWanted(), kAsideMostRows);
  while (rows > 0 && height + AsideGrowthPx(sdl_->presenter->place(), rows) > usable.h) --rows;
  if (rows == 0) return;
  const int grown = height + AsideGrowthPx(sdl_->presenter->place(), rows);
  SDL_SetWindowSize(sdl_->window, width, grown);
  // Up as far as it must go to stay on the display.
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(sdl_->window, &x, &y);
  if (y + grown > usable.y + usable.h) {
    SDL_SetWindowPosition(sdl_->window, x, std::max(usable.y, usable.y + usable.h - grown));
  }
  sdl_->presenter->Invalidate();
}

void WindowHost::Bell() {
  if (sdl_->bell_style == BellStyle::kSound) sdl_->OpenAudio();
  if (sdl_->audio == 0 || sdl_->tone.empty()) {
    sdl_->Flash();
    return;
  }
  const std::size_t tone_bytes = sdl_->tone.size() * sizeof(std::int16_t);
  // One tone at most waits behind the one that sounds, however fast bells come.
  if (SDL_GetQueuedAudioSize(sdl_->audio) >= tone_bytes) return;
  SDL_QueueAudio(sdl_->audio, sdl_->tone.data(), static_cast<std::uint32_t>(tone_bytes));
}

}  // namespace vord::platform::window
