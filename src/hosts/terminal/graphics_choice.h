// How the graphics screen is shown: as a picture (sixel, kitty, iTerm2) or
// as symbol characters. VORD_GRAPHICS forces a choice (io/settings.h);
// "auto" (and an unset or unknown value) asks the terminal, before the title screen, with the
// kitty graphics query and the primary device attributes query.
#pragma once

#include <chrono>
#include <string_view>

#include "hosts/terminal/key_parser.h"
#include "hosts/terminal/pixel_image.h"
#include "io/settings.h"

namespace vord::platform::terminal {

// The queries, kitty's first: every terminal that answers at all answers
// the device attributes query, so its reply ends the wait.
inline constexpr std::string_view kGraphicsQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// The longest wait for the reply, once, before the title screen.
inline constexpr std::chrono::milliseconds kGraphicsQueryTimeout{200};

// Whether the reply to the queries has come.
[[nodiscard]] inline bool GraphicsQueryAnswered(const TerminalReplies& replies) {
  return replies.device_attributes;
}

// The protocol for `setting`; for kAuto, what the replies say: kitty when
// its query was answered OK, sixel when the device attributes include 4,
// else none (symbols).
PixelProtocol ProtocolFor(GraphicsSetting setting, const TerminalReplies& replies);

}  // namespace vord::platform::terminal
