// What the terminal host decides from the environment and the terminal's
// replies: the graphics protocol, the terminfo entry, and how characters
// show under a character set other than UTF-8.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/narrow_characters.h"
#include "hosts/terminal/terminal_setup.h"

namespace vord::platform::terminal {
namespace {

// An empty list stands for a terminal that never answered. The flag is set before the list is
// moved from, since a moved-from vector can no longer be relied on to tell. Both kitty flags get
// the same value.
TerminalReplies Replies(std::vector<int> attributes, bool kitty_ok = false) {
  TerminalReplies replies;
  replies.device_attributes = !attributes.empty();
  replies.attributes = std::move(attributes);
  replies.kitty_graphics = kitty_ok;
  replies.kitty_graphics_ok = kitty_ok;
  return replies;
}

TEST(GraphicsChoiceTest, TheSettingOrTheRepliesDecide) {
  // The first attribute is the terminal's class, so 4 means sixel only in a later place: {62, 4}
  // has it, {4, 1, 2} does not. A named protocol is taken even without a reply, and "symbols"
  // turns graphics off even when both protocols are on offer.
  const struct {
    const char* setting;
    TerminalReplies replies;
    PixelProtocol want;
  } kCases[] = {
      {nullptr, Replies({63, 1, 2, 4, 6}), PixelProtocol::kSixel},
      {"auto", Replies({62, 4}), PixelProtocol::kSixel},
      {"auto", Replies({4, 1, 2}), PixelProtocol::kNone},   // class 4, no sixel
      {"auto", Replies({1, 2}), PixelProtocol::kNone},      // tmux without sixel
      {"auto", Replies({1, 2, 4}), PixelProtocol::kSixel},  // tmux built with sixel
      {"auto", Replies({}), PixelProtocol::kNone},
      {"auto", Replies({62}, true), PixelProtocol::kKitty},
      {"sixel", Replies({}), PixelProtocol::kSixel},
      {"kitty", Replies({}), PixelProtocol::kKitty},
      {"iterm", Replies({}), PixelProtocol::kIterm2},
      {"symbols", Replies({62, 4}, true), PixelProtocol::kNone},
      {"SIXEL", Replies({}), PixelProtocol::kNone},  // unknown: auto
  };
  for (const auto& c : kCases) {
    // Takes the place of the process environment, so the tests do not depend on the shell they run
    // in. Any other name reads as unset.
    const auto lookup = [&](const char* name) {
      return std::string_view(name) == "VORD_GRAPHICS" ? c.setting : nullptr;
    };
    std::ostringstream warnings;
    // Goes the whole way from the setting's text to the protocol. The unset case needs its own
    // word in the message, because a null pointer must not be streamed as a string.
    EXPECT_EQ(ProtocolFor(ReadSettings(lookup, "vord", warnings).graphics, c.replies), c.want)
        << (c.setting != nullptr ? c.setting : "unset");
  }
}

TEST(TerminalSetupTest, AMissingEntryHasStandIns) {
  EXPECT_EQ(TerminalEntriesFor("xterm-direct"),
            (std::vector<std::string>{"xterm-direct", "xterm-256color", "xterm"}));
  EXPECT_EQ(TerminalEntriesFor("xterm-256color"),
            (std::vector<std::string>{"xterm-256color", "xterm"}));
  EXPECT_EQ(TerminalEntriesFor(nullptr), (std::vector<std::string>{"xterm-256color", "xterm"}));
}

// A character the set contains is shown as it is, so Ω stays Ω there and becomes O elsewhere. The
// line letters belong to the terminal's alternate character set, which has single lines only: ╔
// and ┌ would both be l.
TEST(NarrowCharactersTest, LinesBecomeTheLineDrawingSetAndTheRestStandIns) {
  using Kind = NarrowGlyph::Kind;
  const struct {
    char32_t character;
    bool in_charset;
    Kind kind;
    char letter;
  } kCases[] = {
      {U'A', false, Kind::kAsIs, ' '},        {U'é', true, Kind::kAsIs, ' '},
      {U'╔', false, Kind::kLineDrawing, 'l'}, {U'═', false, Kind::kLineDrawing, 'q'},
      {U'║', false, Kind::kLineDrawing, 'x'}, {U'╝', false, Kind::kLineDrawing, 'j'},
      {U'█', false, Kind::kLineDrawing, '0'}, {U'Ω', false, Kind::kStandIn, 'O'},
      {U'Ω', true, Kind::kAsIs, ' '},         {U'♥', false, Kind::kStandIn, '?'},
  };
  for (const auto& c : kCases) {
    const NarrowGlyph glyph = NarrowGlyphFor(c.character, c.in_charset);
    EXPECT_EQ(glyph.kind, c.kind) << "U+" << std::hex << static_cast<int>(c.character);
    // A character shown as it is needs no letter; the blanks in those rows are only fillers.
    if (c.kind != Kind::kAsIs) {
      EXPECT_EQ(glyph.letter, c.letter);
    }
  }
}

}  // namespace
}  // namespace vord::platform::terminal
