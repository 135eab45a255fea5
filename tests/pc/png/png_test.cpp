// Pictures of the screen: the PNG file read back with libpng, and the RGB
// rendering it is made from.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/png/png_writer.h"
#include "pc/screen.h"
#include "pc/screen_rgb.h"

namespace vord::platform {
namespace {

// A picture read back as packed RGB, three bytes a pixel with the top row first. The default
// state, 0 x 0 with no pixels, stands for a file that could not be read.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // The colour at (x, y) as 0xRRGGBB.
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    // At width 640 the pixel (1, 18) is number 18 * 640 + 1 = 11521 and starts at byte 34563.
    // Nothing checks the range, so a test asserts the picture's size before it asks for pixels.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

Picture ReadPng(const std::filesystem::path& path) {
  png_image image;
  // libpng's simplified API wants the structure zeroed and the version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  // The format has to be chosen between the two read calls: the first fills in the file's own
  // format, and PNG_IMAGE_SIZE works out the buffer size from whatever is set here.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) return picture;
  // The size is filled in only after both calls succeed, so a failed read keeps width 0 and trips
  // the size assertion in the test.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb = std::move(buffer);
  return picture;
}

// Gives each test a path in the temporary folder and removes the file afterwards. The process
// number in the name keeps test processes running at the same time from overwriting each other's
// file.
class PngFile : public ::testing::Test {
 protected:
  PngFile()
      : path_(std::filesystem::temp_directory_path() /
              ("vord_png_test_" + std::to_string(getpid()) + ".png")) {}
  ~PngFile() override {
    // The overload with an error code does not throw on a file system error, which matters inside
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::filesystem::path path_;
};

TEST_F(PngFile, GraphicsScreenReadsBack) {
  Screen screen;
  screen.SetGraphicsMode();
  screen.DrawBox(1, 18, 638, 463, kBrightWhite);
  screen.FloodFill(2, 19, kBlue, kBrightWhite);
  // Two neighbouring pixels of different colours would expose a shift or a mirrored row. They are
  // set after the fill so that it cannot paint over them.
  screen.SetPixel(300, 200, kYellow);
  screen.SetPixel(301, 200, kCyan);
  const Status written = WritePng(screen, path_);
  ASSERT_TRUE(written) << written.error();

  const Picture picture = ReadPng(path_);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.At(0, 0), 0x000000U);
  EXPECT_EQ(picture.At(1, 18), 0xFFFFFFU);
  EXPECT_EQ(picture.At(2, 19), 0x0000AAU);
  EXPECT_EQ(picture.At(300, 200), 0xFFFF55U);
  EXPECT_EQ(picture.At(301, 200), 0x00AAAAU);
  EXPECT_EQ(picture.At(639, 479), 0x000000U);

  int width = 0;
  int height = 0;
  // The checks above pin a few known colours; this one compares every byte with the renderer's own
  // output.
  EXPECT_EQ(RenderRgb(screen, &width, &height), picture.rgb);
}

TEST_F(PngFile, TextScreenIsDrawnWithTheFont) {
  Screen screen;
  screen.SetColours(kYellow, kBlue);
  screen.Locate(25, 80);
  // Row 25, column 80 covers x 632 to 639 and y 384 to 399, so the two pixels checked below are
  // opposite corners of that cell.
  screen.Write("\xDB");  // full block in the last cell
  screen.Locate(2, 3);
  screen.Write("A");
  ASSERT_TRUE(WritePng(screen, path_).ok());

  const Picture picture = ReadPng(path_);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  constexpr std::uint32_t kYellowRgb = 0xFFFF55;
  constexpr std::uint32_t kBlueRgb = 0x0000AA;
  EXPECT_EQ(picture.At(0, 0), 0x000000U);  // untouched cell: black
  EXPECT_EQ(picture.At(639, 399), kYellowRgb);
  EXPECT_EQ(picture.At(632, 384), kYellowRgb);
  for (int y = 0; y < kGlyphHeight; ++y) {  // cell (2, 3): x 16-23, y 16-31
    for (int x = 0; x < kGlyphWidth; ++x) {
      const bool ink = ((GlyphRow('A', y) >> (7 - x)) & 1) != 0;
      ASSERT_EQ(picture.At(16 + x, 16 + y), ink ? kYellowRgb : kBlueRgb) << x << "," << y;
    }
  }
}

TEST_F(PngFile, EncodedPictureHoldsTheRenderedPixels) {
  // Both modes go through the encoder because their pictures differ in height and in how the
  // pixels are made.
  for (const bool graphics : {true, false}) {
    Screen screen;
    if (graphics) {
      screen.SetGraphicsMode();
      screen.DrawBox(1, 18, 638, 463, kBrightWhite);
      screen.FloodFill(2, 19, kBlue, kBrightWhite);
      screen.DrawCircle(320, 240, 20, kYellow);
    } else {
      screen.SetColours(kYellow, kBlue);
      screen.Locate(2, 3);
      screen.Write("VORD \xEA");
    }
    const Expected<std::vector<std::uint8_t>> bytes = EncodePng(screen);
    ASSERT_TRUE(bytes) << bytes.error();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The decoder reads from the encoded bytes in both calls, so they must stay alive and
    // unchanged until the second has returned.
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0);
    int width = 0;
    int height = 0;
    // RenderRgb also fills in width and height, so the size checks have to come after it.
    EXPECT_EQ(decoded, RenderRgb(screen, &width, &height)) << (graphics ? "graphics" : "text");
    EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(height));
  }
}

TEST_F(PngFile, UnwritablePathIsReported) {
  Screen screen;
  // The file's folder does not exist, so the write must fail, and the message must name the path.
  const Status written = WritePng(screen, path_.parent_path() / "no such folder" / "x.png");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("no such folder"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace vord::platform
