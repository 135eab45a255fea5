// Golden pictures of the result screen in its four schematic variants, as the
// whole program draws them on the scripted host: NPN and PNP, each with the
// plain and the swamped emitter. Each picture is held as the hash of its RGB
// pixels (the pixels a PNG of the screen holds); a picture that differs is
// written as a PNG file whose path the failure names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "control/main_loop.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "pc/png/png_writer.h"
#include "pc/screen_rgb.h"
#include "values/standard_value_table.h"

namespace vord::control {
namespace {

struct Variant {
  const char* name;
  const char* answers[6];
  float pnp;
  float swamped;
  std::uint64_t picture_hash;  // FNV-1a of the RGB pixels
};

const Variant kVariants[] = {
    {"npn", {"N", "12", "", "0.01", "", "5"}, 0, 0, 0xcea1e16daee4166aULL},
    {"npn_swamped", {"N", "12", "", "0.1", "", "5"}, 0, 1, 0xc18ee02ccc25f689ULL},
    {"pnp", {"P", "-12", "", "0.01", "", "5"}, 1, 0, 0x2f25a5b26c11332bULL},
    {"pnp_swamped", {"P", "-12", "", "0.1", "", "5"}, 1, 1, 0x5c66f640c095ff81ULL},
};

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

TEST(SchematicPictures, EachVariantDrawsItsGoldenPicture) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    platform::Keys keys;
    for (const char* answer : variant.answers) keys.Line(answer);
    keys.Type("y");
    platform::ScriptedHost host(keys);
    // The screen as it stands when the program waits at the closing question.
    std::optional<platform::Screen> result;
    host.set_on_wait([&result](const platform::Screen& screen) {
      if (screen.mode() == platform::ScreenMode::kGraphics) result = screen;
    });
    platform::Screen screen;
    platform::Console console(screen, host);
    values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
    design::DesignRecord record;
    RunOnePass(console, record, shelf);
    ASSERT_EQ(record.pnp, variant.pnp);
    ASSERT_EQ(record.swamped, variant.swamped);
    ASSERT_TRUE(result.has_value());

    int width = 0;
    int height = 0;
    const std::uint64_t hash = Fnv1a(platform::RenderRgb(*result, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    if (hash != variant.picture_hash) {
      const std::filesystem::path written =
          std::filesystem::temp_directory_path() / ("vord-schematic-" + std::string(variant.name) +
                                                    "-" + std::to_string(::getpid()) + ".png");
      const Status saved = platform::WritePng(*result, written);
      ADD_FAILURE() << "the picture's hash is 0x" << std::hex << hash << ", not 0x"
                    << variant.picture_hash << "; "
                    << (saved ? "it is written to " + written.string() : saved.error());
    }
  }
}

}  // namespace
}  // namespace vord::control
