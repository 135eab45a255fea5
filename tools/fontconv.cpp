// vord_fontconv: builds the emulated PC's 8 x 16 code page 437 glyph table
// from bitmap fonts that FreeType reads (PCF, gzip-compressed or not).
//
//   vord_fontconv <font> <out.cpp> [<fallback font>...]
//
// Each code takes its glyph from the first font that has it: a font whose
// charset is IBM-CP437 is looked up by code, an ISO10646-1 (Unicode) font by
// the code's Unicode character. Code 0 is the PC's blank cell. Every font must
// be an 8 x 16 cell font; a code that no font covers is an error, and so is a
// table that fails the layout checks at the end.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/screen.h"

namespace {

using vord::platform::kFontGlyphs;
using vord::platform::kGlyphHeight;
using vord::platform::kGlyphWidth;

using Glyph = std::array<std::uint8_t, kGlyphHeight>;
using GlyphTable = std::array<Glyph, kFontGlyphs>;

enum class Charset { kCp437, kUnicode };

struct Font {
  std::string path;
  FT_Face face = nullptr;
  Charset charset = Charset::kCp437;
  int ascent_px = 0;  // rows from the top of the cell to the baseline
};

std::string BdfAtom(FT_Face face, const char* name) {
  BDF_PropertyRec property{};
  if (FT_Get_BDF_Property(face, name, &property) != 0) return {};
  if (property.type != BDF_PROPERTY_TYPE_ATOM || property.u.atom == nullptr) return {};
  return property.u.atom;
}

// Opens one font and checks that it is an 8 x 16 bitmap font in a known charset.
std::optional<Font> OpenFont(FT_Library library, const std::string& path) {
  Font font;
  font.path = path;
  if (FT_New_Face(library, path.c_str(), 0, &font.face) != 0) {
    std::fprintf(stderr, "vord_fontconv: cannot read the font %s\n", path.c_str());
    return std::nullopt;
  }
  FT_Face face = font.face;
  if (face->num_fixed_sizes != 1 || face->available_sizes[0].width != kGlyphWidth ||
      face->available_sizes[0].height != kGlyphHeight || FT_Select_Size(face, 0) != 0) {
    std::fprintf(stderr, "vord_fontconv: %s is not an 8 x 16 bitmap font\n", path.c_str());
    return std::nullopt;
  }
  if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0) {
    std::fprintf(stderr, "vord_fontconv: %s has no character map\n", path.c_str());
    return std::nullopt;
  }
  const std::string registry = BdfAtom(face, "CHARSET_REGISTRY");
  const std::string encoding = BdfAtom(face, "CHARSET_ENCODING");
  if (registry == "IBM" && encoding == "CP437") {
    font.charset = Charset::kCp437;
  } else if (registry == "ISO10646" && encoding == "1") {
    font.charset = Charset::kUnicode;
  } else {
    std::fprintf(stderr, "vord_fontconv: %s has the charset %s-%s, not IBM-CP437 or ISO10646-1\n",
                 path.c_str(), registry.c_str(), encoding.c_str());
    return std::nullopt;
  }
  font.ascent_px = static_cast<int>(face->size->metrics.ascender / 64);
  return font;
}

// The glyph of `character` in `font`, or nothing when the font lacks it.
// Reports a glyph that does not fit the cell and returns `ok` false.
std::optional<Glyph> LoadGlyph(const Font& font, std::uint8_t character, bool& ok) {
  const FT_ULong char_code = font.charset == Charset::kCp437
                                 ? character
                                 : static_cast<FT_ULong>(vord::platform::Cp437ToUnicode(character));
  const FT_UInt index = FT_Get_Char_Index(font.face, char_code);
  if (index == 0) return std::nullopt;
  if (FT_Load_Glyph(font.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
      font.face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    std::fprintf(stderr, "vord_fontconv: %s: cannot render the glyph of code %d\n",
                 font.path.c_str(), character);
    ok = false;
    return std::nullopt;
  }
  const FT_GlyphSlot slot = font.face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  Glyph glyph{};
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      if (((bits[column / 8] >> (7 - column % 8)) & 1) == 0) continue;
      const int y = font.ascent_px - slot->bitmap_top + static_cast<int>(row);
      const int x = slot->bitmap_left + static_cast<int>(column);
      if (x < 0 || x >= kGlyphWidth || y < 0 || y >= kGlyphHeight) {
        std::fprintf(stderr, "vord_fontconv: %s: the glyph of code %d leaves the 8 x 16 cell\n",
                     font.path.c_str(), character);
        ok = false;
        return std::nullopt;
      }
      glyph[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80U >> x);
    }
  }
  return glyph;
}

// Fills `table` from the fonts in order of preference; false when a code is
// missing from all of them or a glyph is unusable.
bool BuildTable(const std::vector<Font>& fonts, GlyphTable& table) {
  bool ok = true;
  table[0] = Glyph{};
  for (int code = 1; code < kFontGlyphs; ++code) {
    bool found = false;
    for (const Font& font : fonts) {
      if (auto glyph = LoadGlyph(font, static_cast<std::uint8_t>(code), ok)) {
        table[static_cast<std::size_t>(code)] = *glyph;
        found = true;
        break;
      }
    }
    if (!found) {
      std::fprintf(
          stderr, "vord_fontconv: no font has a glyph for code %d (U+%04X)\n", code,
          static_cast<unsigned>(vord::platform::Cp437ToUnicode(static_cast<std::uint8_t>(code))));
      ok = false;
    }
  }
  return ok;
}

// Checks that the table is in code page 437 order: a blank space, a full
// block, a double-line corner that meets the right and bottom edges.
bool CheckLayout(const GlyphTable& table) {
  const Glyph& space = table[0x20];
  const Glyph& block = table[0xDB];
  const Glyph& corner = table[0xC9];  // double down and right
  bool ok = true;
  for (int row = 0; row < kGlyphHeight; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (space[r] != 0 || block[r] != 0xFF) ok = false;
  }
  if ((corner[kGlyphHeight - 1] == 0) || (corner[0] != 0)) ok = false;
  bool reaches_right = false;
  for (const std::uint8_t bits : corner) reaches_right = reaches_right || (bits & 1U) != 0;
  if (!reaches_right) ok = false;
  if (!ok) std::fprintf(stderr, "vord_fontconv: the glyphs are not in code page 437 order\n");
  return ok;
}

bool WriteTable(const GlyphTable& table, const std::vector<Font>& fonts,
                const std::filesystem::path& out_path) {
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "vord_fontconv: cannot write %s\n", out_path.c_str());
    return false;
  }
  out << "// Generated by vord_fontconv from";
  for (const Font& font : fonts) out << ' ' << std::filesystem::path(font.path).filename().string();
  out << "; do not edit.\n"
         "// Derived from Terminus Font by Dimitar Toshkov Zhekov, SIL Open Font License 1.1\n"
         "// (LICENSES/Terminus-Font-OFL.txt).\n"
         "#include \"pc/font.h\"\n\n"
         "namespace vord::platform {\n\n"
         "const std::uint8_t kFont8x16[kFontGlyphs * kGlyphHeight] = {\n";
  char line[128] = {};
  for (int code = 0; code < kFontGlyphs; ++code) {
    out << "   ";
    for (const std::uint8_t bits : table[static_cast<std::size_t>(code)]) {
      std::snprintf(line, sizeof line, " 0x%02X,", bits);
      out << line;
    }
    std::snprintf(line, sizeof line, "  // %d\n", code);
    out << line;
  }
  out << "};\n\n}  // namespace vord::platform\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "vord_fontconv: cannot write %s\n", out_path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vord_fontconv <font> <out.cpp> [<fallback font>...]\n");
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "vord_fontconv: cannot start FreeType\n");
    return 1;
  }
  std::vector<std::string> paths = {argv[1]};
  for (int i = 3; i < argc; ++i) paths.emplace_back(argv[i]);
  std::vector<Font> fonts;
  for (const std::string& path : paths) {
    auto font = OpenFont(library, path);
    if (!font) return 1;
    fonts.push_back(*font);
  }
  GlyphTable table{};
  const std::filesystem::path out_path = argv[2];
  const bool ok =
      BuildTable(fonts, table) && CheckLayout(table) && WriteTable(table, fonts, out_path);
  for (Font& font : fonts) FT_Done_Face(font.face);
  FT_Done_FreeType(library);
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(out_path, ignored);
    return 1;
  }
  return 0;
}
