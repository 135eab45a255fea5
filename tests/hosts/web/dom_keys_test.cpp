// The web page's key events (KeyboardEvent.key) as the PC's keys.
#include "hosts/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vord::platform {
namespace {

struct Case {
  std::string_view dom_key;
  std::vector<Key> keys;
};

TEST(DomKeys, NamedKeysAndTextAsTheWindowDeliversThem) {
  const Case cases[] = {
      {"Enter", {CharKey(kEnter)}},
      {"Backspace", {CharKey(kBackspace)}},
      {"Tab", {CharKey(kTab)}},
      {"Escape", {CharKey(kEscape)}},
      {"ArrowUp", {ExtendedKey(Scan::kUp)}},
      {"Delete", {ExtendedKey(Scan::kDelete)}},
      {"F1", {ExtendedKey(Scan::kF1)}},
      {"F12", {ExtendedKey(Scan::kF12)}},
      {"N", {CharKey('N')}},
      {"n", {CharKey('n')}},
      {" ", {CharKey(' ')}},
      {".", {CharKey('.')}},
      {"\xCE\xA9", {CharKey(234)}},  // omega, the ohm sign of code page 437
      {"\xC3\xA9", {CharKey(130)}},  // e acute
  };
  for (const Case& c : cases) EXPECT_EQ(DomKeyToKeys(c.dom_key), c.keys) << c.dom_key;
}

TEST(DomKeys, KeysThatTypeNothingGiveNoKey) {
  const std::string_view nothing[] = {
      "Shift",
      "Control",
      "Alt",
      "Meta",
      "CapsLock",
      "NumLock",
      "Dead",
      "Unidentified",
      "F13",
      "enter",
      "",
      "ab",
      "\xE2\x82\xAC",      // the euro sign: not in code page 437
      "\xF0\x9F\x98\x80",  // an emoji
      "\xFF",              // not UTF-8
  };
  for (const std::string_view dom_key : nothing) {
    EXPECT_TRUE(DomKeyToKeys(dom_key).empty()) << dom_key;
  }
}

}  // namespace
}  // namespace vord::platform
