/*
 * Picks the picture protocol. A forced setting returns at once, whatever the terminal replied;
 * only kAuto reaches the replies, where kitty is preferred to sixel.
 */
#include "hosts/terminal/graphics_choice.h"

#include <algorithm>
#include <array>

namespace vord::platform::terminal {
namespace {

constexpr int kSixelAttribute = 4;

}  // namespace

PixelProtocol ProtocolFor(GraphicsSetting setting, const TerminalReplies& replies) {
  switch (setting) {
    case GraphicsSetting::kSixel:
      return PixelProtocol::kSixel;
    case GraphicsSetting::kKitty:
      return PixelProtocol::kKitty;
    case GraphicsSetting::kIterm2:
      return PixelProtocol::kIterm2;
    case GraphicsSetting::kSymbols:
      return PixelProtocol::kNone;
    case GraphicsSetting::kAuto:
      break;
  }
  if (replies.kitty_graphics_ok) return PixelProtocol::kKitty;
  // With 62, 4, 22 the search finds sixel; a lone 4 is only the class and gives none. The size
  // test also keeps begin() + 1 valid when no attributes came.
  const std::vector<int>& attributes = replies.attributes;
  // The first number is the terminal's class; the features follow.
  if (attributes.size() > 1 &&
      std::find(attributes.begin() + 1, attributes.end(), kSixelAttribute) != attributes.end()) {
    return PixelProtocol::kSixel;
  }
  return PixelProtocol::kNone;
}

}  // namespace vord::platform::terminal
