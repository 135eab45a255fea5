#include "hosts/terminal/narrow_characters.h"

namespace vord::platform::terminal {
namespace {

struct LineDrawing {
  char32_t character;
  char letter;  // of the VT100 special graphics set
};

// Code page 437's lines and blocks as the VT100 line-drawing set: q -, x |,
// l m k j the corners, t u w v n the tees and the cross, a the checker
// board, 0 the block.
// clang-format off
constexpr LineDrawing kLineDrawings[] = {
    {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'},
    {U'┌', 'l'}, {U'╔', 'l'}, {U'╒', 'l'}, {U'╓', 'l'},
    {U'┐', 'k'}, {U'╗', 'k'}, {U'╕', 'k'}, {U'╖', 'k'},
    {U'└', 'm'}, {U'╚', 'm'}, {U'╘', 'm'}, {U'╙', 'm'},
    {U'┘', 'j'}, {U'╝', 'j'}, {U'╛', 'j'}, {U'╜', 'j'},
    {U'├', 't'}, {U'╠', 't'}, {U'╞', 't'}, {U'╟', 't'},
    {U'┤', 'u'}, {U'╣', 'u'}, {U'╡', 'u'}, {U'╢', 'u'},
    {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'}, {U'╥', 'w'},
    {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'}, {U'╨', 'v'},
    {U'┼', 'n'}, {U'╬', 'n'}, {U'╪', 'n'}, {U'╫', 'n'},
    {U'░', 'a'}, {U'▒', 'a'}, {U'▓', 'a'}, {U'█', '0'},
};

constexpr LineDrawing kStandIns[] = {
    {U'Ω', 'O'}, {U'µ', 'u'}, {U'·', '.'}, {U'∙', '.'}, {U'•', '*'}, {U'°', 'o'},
    {U'▀', '"'}, {U'▄', '_'}, {U'▌', '['}, {U'▐', ']'}, {U'■', '#'},
};
// clang-format on

}  // namespace

NarrowGlyph NarrowGlyphFor(char32_t character, bool in_charset) {
  if (character < 0x80 || in_charset) return {};
  for (const LineDrawing& line : kLineDrawings) {
    if (line.character == character) return {NarrowGlyph::Kind::kLineDrawing, line.letter};
  }
  for (const LineDrawing& stand_in : kStandIns) {
    if (stand_in.character == character) return {NarrowGlyph::Kind::kStandIn, stand_in.letter};
  }
  return {NarrowGlyph::Kind::kStandIn, '?'};
}

}  // namespace vord::platform::terminal
