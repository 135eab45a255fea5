/*
 * A state machine that takes terminal input one byte at a time, so a sequence or character may be
 * split over several Feed calls. Byte collects the sequence and moves between states; FinishCsi
 * and FinishString judge it once its last byte is in, and bytes outside sequences are put together
 * into characters. Keys queue up for NextKey, while answers to queries go into the replies and
 * never become keys. The caller has to call Timeout after a quiet spell, since a lone ESC looks
 * just like the start of a sequence.
 */
#include "hosts/terminal/key_parser.h"

#include <cwchar>
#include <utility>

#include "hosts/terminal/key_translation.h"

namespace vord::platform::terminal {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
// Longest sequence kept whole; the rest of a longer one is dropped unread.
constexpr std::size_t kMaxSequenceBytes = 256;

struct NamedSequence {
  const char* bytes;
  Scan scan;
};

// clang-format off
constexpr NamedSequence kStandardSequences[] = {
    {"\x1b[A", Scan::kUp},       {"\x1b[B", Scan::kDown},     {"\x1b[C", Scan::kRight},
    {"\x1b[D", Scan::kLeft},     {"\x1bOA", Scan::kUp},       {"\x1bOB", Scan::kDown},
    {"\x1bOC", Scan::kRight},    {"\x1bOD", Scan::kLeft},     {"\x1b[H", Scan::kHome},
    {"\x1b[F", Scan::kEnd},      {"\x1bOH", Scan::kHome},     {"\x1bOF", Scan::kEnd},
    {"\x1b[1~", Scan::kHome},    {"\x1b[4~", Scan::kEnd},     {"\x1b[7~", Scan::kHome},
    {"\x1b[8~", Scan::kEnd},     {"\x1b[2~", Scan::kInsert},  {"\x1b[3~", Scan::kDelete},
    {"\x1b[5~", Scan::kPageUp},  {"\x1b[6~", Scan::kPageDown},
    {"\x1bOP", Scan::kF1},       {"\x1bOQ", Scan::kF2},       {"\x1bOR", Scan::kF3},
    {"\x1bOS", Scan::kF4},       {"\x1b[11~", Scan::kF1},     {"\x1b[12~", Scan::kF2},
    {"\x1b[13~", Scan::kF3},     {"\x1b[14~", Scan::kF4},     {"\x1b[15~", Scan::kF5},
    {"\x1b[17~", Scan::kF6},     {"\x1b[18~", Scan::kF7},     {"\x1b[19~", Scan::kF8},
    {"\x1b[20~", Scan::kF9},     {"\x1b[21~", Scan::kF10},    {"\x1b[23~", Scan::kF11},
    {"\x1b[24~", Scan::kF12},    {"\x1b[[A", Scan::kF1},      {"\x1b[[B", Scan::kF2},
    {"\x1b[[C", Scan::kF3},      {"\x1b[[D", Scan::kF4},      {"\x1b[[E", Scan::kF5},
};
// clang-format on

bool IsCsiParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsCsiIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsCsiFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The numbers of a CSI sequence's parameter text ("?62;4" gives 62, 4).
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  int number = 0;
  bool have = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Digits are ignored once the number has reached 100000, so it never exceeds 999999 and
      // cannot overflow.
      if (number < 100000) number = number * 10 + (c - '0');
      have = true;
    } else if (c == ';') {
      // An empty field before a semicolon counts as 0, but an empty last one is left out: "1;;4"
      // gives 1, 0, 4 and "62;" gives 62 alone.
      numbers.push_back(have ? number : 0);
      number = 0;
      have = false;
    }
  }
  if (have) numbers.push_back(number);
  return numbers;
}

}  // namespace

// The numeric keypad in application mode (which keypad transmit mode turns
// on in xterm): ESC O and a letter for each key, typed as the key's character.
constexpr std::string_view kKeypadLetters = "pqrstuvwxynkmjoXM";
// Matched to the letters by position, so both strings must keep the same length and order: ESC O p
// types 0, and ESC O M, paired with the carriage return, is Enter.
constexpr std::string_view kKeypadCharacters = "0123456789.+-*/=\r";

std::vector<KeySequence> StandardKeySequences() {
  std::vector<KeySequence> sequences;
  for (const NamedSequence& named : kStandardSequences) {
    sequences.push_back(KeySequence{named.bytes, ExtendedKey(named.scan)});
  }
  for (std::size_t i = 0; i < kKeypadLetters.size(); ++i) {
    const char character = kKeypadCharacters[i];
    sequences.push_back(
        KeySequence{std::string("\x1bO") + kKeypadLetters[i],
                    CharKey(character == '\r' ? kEnter : static_cast<std::uint8_t>(character))});
  }
  return sequences;
}

KeyParser::KeyParser(std::vector<KeySequence> sequences, bool utf8)
    : sequences_(std::move(sequences)), utf8_(utf8) {}

void KeyParser::Feed(std::string_view bytes) {
  for (const char byte : bytes) Byte(static_cast<unsigned char>(byte));
}

// Only an ESC with nothing after it becomes a key. Any other partial sequence or character is
// discarded, while queued keys and noted replies stay.
void KeyParser::Timeout() {
  if (state_ == State::kEscape) Emit(CharKey(kEscape));
  state_ = State::kGround;
  sequence_.clear();
  utf8_bytes_.clear();
  utf8_needed_ = 0;
}

std::optional<Key> KeyParser::NextKey() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyParser::Byte(unsigned char byte) {
  // Stored before the state is looked at, so the finishing methods see the final byte too. Once
  // the limit is reached the states still follow each byte, and the end of an overlong sequence is
  // recognised.
  if (sequence_.size() < kMaxSequenceBytes) sequence_.push_back(static_cast<char>(byte));
  switch (state_) {
    case State::kGround:
      // Outside a sequence nothing is collected, so the byte just stored is removed again; an ESC
      // is put back as the first byte of a new sequence.
      sequence_.clear();
      if (byte == kEsc) {
        utf8_bytes_.clear();
        utf8_needed_ = 0;
        sequence_.push_back(static_cast<char>(byte));
        state_ = State::kEscape;
        return;
      }
      break;
    case State::kEscape:
      switch (byte) {
        case '[':
          state_ = State::kCsi;
          return;
        case 'O':
          state_ = State::kSs3;
          return;
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X':
          state_ = State::kString;
          return;
        // The second ESC may itself begin a sequence, so only the first becomes a key: ESC ESC [ A
        // gives Escape, then Up.
        case kEsc:
          Emit(CharKey(kEscape));
          sequence_.assign(1, static_cast<char>(kEsc));
          return;
        default:
          // Escape, then the key typed with it (Alt+key).
          Emit(CharKey(kEscape));
          state_ = State::kGround;
          sequence_.clear();
          break;
      }
      break;
    case State::kCsi:
      if (IsCsiParameter(byte) || IsCsiIntermediate(byte)) return;
      // ESC [ [ A to E: the Linux console's F1 to F5.
      if (byte == '[' && sequence_.size() == 3) return;
      // '[' lies in the final range as well, which is why the console's ESC [ [ has to be let
      // through before this test.
      if (IsCsiFinal(byte)) {
        FinishCsi();
        return;
      }
      // Any control character but ESC goes on to the character code below: a carriage return here
      // drops the sequence and is typed as Enter.
      if (AbandonSequence(byte)) return;
      break;
    case State::kSs3:
      // Lets a form such as ESC O 5 P be taken whole, so that P is not typed when the sequence is
      // unknown.
      if (IsCsiParameter(byte)) return;
      if (IsCsiFinal(byte)) {
        FinishCsi();
        return;
      }
      if (AbandonSequence(byte)) return;
      break;
    case State::kMouseBytes:
      // The report's bytes are counted, not examined, since a raw byte could otherwise be mistaken
      // for a key.
      if (--mouse_bytes_left_ == 0) {
        state_ = State::kGround;
        sequence_.clear();
      }
      return;
    case State::kString:
      if (byte == kBel) {
        FinishString();
      } else if (byte == kEsc) {
        state_ = State::kStringEscape;
      }
      return;
    // ESC and a backslash end the string. Another ESC keeps waiting for the backslash; any other
    // byte returns to the string's text.
    case State::kStringEscape:
      if (byte == '\\') {
        FinishString();
      } else if (byte != kEsc) {
        state_ = State::kString;
      }
      return;
  }
  // A character byte.
  if (!utf8_ || byte < 0x80) {
    // A single-byte character arriving in the middle of a multi-byte one means the rest is not
    // coming, so the partial one is dropped.
    utf8_bytes_.clear();
    utf8_needed_ = 0;
    if (byte < 0x80) {
      Character(byte);
    } else {
      // The locale decides what a high byte means; one that is no character by itself is ignored.
      const wint_t wide = btowc(byte);
      if (wide != WEOF) Character(static_cast<char32_t>(wide));
    }
    return;
  }
  if ((byte & 0xC0) == 0x80) {
    if (utf8_bytes_.empty()) return;  // a stray continuation byte
    utf8_bytes_.push_back(static_cast<char>(byte));
    if (utf8_bytes_.size() < utf8_needed_) return;
    // The lead byte's length bits are masked off, then each continuation byte adds six bits: C3 A9
    // gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t code = static_cast<unsigned char>(utf8_bytes_[0]) &
                    (utf8_needed_ == 2 ? 0x1F : (utf8_needed_ == 3 ? 0x0F : 0x07));
    for (std::size_t i = 1; i < utf8_bytes_.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(utf8_bytes_[i]) & 0x3F);
    }
    utf8_bytes_.clear();
    utf8_needed_ = 0;
    Character(code);
    return;
  }
  // Starting afresh here also discards an unfinished character when a new lead byte interrupts it.
  utf8_bytes_.assign(1, static_cast<char>(byte));
  utf8_needed_ = (byte & 0xE0) == 0xC0 ? 2 : ((byte & 0xF0) == 0xE0 ? 3 : 4);
  if ((byte & 0xF8) == 0xF8) utf8_bytes_.clear();  // not a lead byte
}

// The state must be back to ground before the ESC is passed to Byte again; that call then opens a
// new sequence and goes no deeper.
bool KeyParser::AbandonSequence(unsigned char byte) {
  state_ = State::kGround;
  sequence_.clear();
  if (byte != kEsc) return false;
  Byte(byte);
  return true;
}

void KeyParser::Character(char32_t character) {
  if (const std::optional<Key> key = KeyForCharacter(character)) Emit(*key);
}

// Compares the whole sequence, so a known one that is a prefix of another cannot match early;
// among equal entries the first wins. Known keys are tried before mouse reports and replies.
void KeyParser::FinishCsi() {
  state_ = State::kGround;
  for (const KeySequence& known : sequences_) {
    if (known.bytes == sequence_) {
      Emit(known.key);
      sequence_.clear();
      return;
    }
  }
  // ESC [ M and three raw bytes: an X10 mouse report.
  if (sequence_ == "\x1b[M") {
    state_ = State::kMouseBytes;
    mouse_bytes_left_ = 3;
    return;
  }
  // ESC [ ? a ; b ... c: the primary device attributes.
  const std::string_view text(sequence_);
  // For ESC [ ? 62 ; 4 c, the three leading bytes and the final c are cut off, leaving "62;4" for
  // Parameters.
  if (text.size() >= 4 && text[1] == '[' && text[2] == '?' && text.back() == 'c') {
    replies_.device_attributes = true;
    replies_.attributes = Parameters(text.substr(3, text.size() - 4));
  }
  sequence_.clear();
}

void KeyParser::FinishString() {
  state_ = State::kGround;
  // ESC _ G <keys> ; <message> ESC \ : the kitty graphics protocol's answer.
  const std::string_view text(sequence_);
  // A reply such as G i=31;OK sets both flags; one with another message, or without a semicolon,
  // sets only the first. Other strings are dropped.
  if (text.size() >= 3 && text[1] == '_' && text[2] == 'G') {
    replies_.kitty_graphics = true;
    const std::size_t semicolon = text.find(';');
    replies_.kitty_graphics_ok =
        semicolon != std::string_view::npos && text.substr(semicolon + 1, 2) == "OK";
  }
  sequence_.clear();
}

}  // namespace vord::platform::terminal
