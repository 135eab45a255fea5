// The pixel path: the picture goes out again only when a non-text pixel
// changed, text cells only when they changed, and chafa's encoding is the
// protocol's own.
#include "hosts/terminal/pixel_presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/pixel_image.h"

namespace vord::platform::terminal {
namespace {

// Returns short fixed marks in place of image data, so a test can find where the picture stands in
// the output and count how often it was encoded.
struct CountingEncoder : PictureEncoder {
  int pictures = 0;
  std::string Encode(const Screen& /*screen*/, int /*cell_width_px*/,
                     int /*cell_height_px*/) override {
    ++pictures;
    return "<picture>";
  }
  [[nodiscard]] std::string Erase() const override { return "<erase>"; }
};

// The pixel lies well away from the text at row 2, columns 3 and 4, so the screen has both
// something for the picture and something for the text cells.
Screen GraphicsScreen() {
  Screen screen;
  screen.SetGraphicsMode();
  screen.SetColour(kBrightWhite);
  screen.SetPixel(300, 200, kBrightWhite);
  screen.Locate(2, 3);
  screen.Write("R1");
  return screen;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// One presenter is used throughout, because each step depends on what the frame before it left
// remembered.
TEST(PixelPresenterTest, ThePictureIsSentAgainOnlyWhenAPixelChanged) {
  CountingEncoder encoder;
  PixelPresenter presenter(encoder);
  Screen screen = GraphicsScreen();
  const std::string first = presenter.Frame(screen, 8, 16, "<show>", "<hide>");
  EXPECT_EQ(encoder.pictures, 1);
  // The order matters: the old picture is erased, the cursor goes home, and only then is the new
  // picture sent, so that it starts in the top left corner.
  EXPECT_EQ(first.find("<erase>\x1b[H<picture>"), 0U);
  // The text cells after the picture, in bright white.
  EXPECT_NE(first.find("\x1b[2;3H\x1b[0;38;2;255;255;255;48;2;0;0;0mR"), std::string::npos);
  // The neighbouring cell carries its own position and full colours; it does not rely on where the
  // R left the cursor.
  EXPECT_NE(first.find("\x1b[2;4H\x1b[0;38;2;255;255;255;48;2;0;0;0m1"), std::string::npos);
  EXPECT_NE(first.find("<hide>"), std::string::npos);

  // An unchanged screen yields an empty string, without even a cursor sequence.
  EXPECT_EQ(presenter.Frame(screen, 8, 16, "<show>", "<hide>"), "");

  // Text only: the changed cells, no picture.
  screen.Locate(2, 3);
  screen.Write("R2");
  const std::string text_only = presenter.Frame(screen, 8, 16, "<show>", "<hide>");
  EXPECT_EQ(encoder.pictures, 1);
  // R is the same as before, so only the cell that went from 1 to 2 is sent, and one cell means
  // one colour sequence.
  EXPECT_EQ(Count(text_only, "\x1b[0;38;2;"), 1) << text_only;

  // A pixel outside every text cell: the picture again.
  screen.SetPixel(400, 300, kBrightWhite);
  presenter.Frame(screen, 8, 16, "<show>", "<hide>");
  EXPECT_EQ(encoder.pictures, 2);

  // After Forget the same screen counts as new, so the picture is encoded a third time although no
  // pixel changed.
  presenter.Forget();
  presenter.Frame(screen, 8, 16, "<show>", "<hide>");
  EXPECT_EQ(encoder.pictures, 3);
}

TEST(PixelPresenterTest, TheCursorComesLast) {
  CountingEncoder encoder;
  PixelPresenter presenter(encoder);
  Screen screen = GraphicsScreen();
  screen.Locate(29, 1);
  screen.SetCursorVisible(true);
  const std::string out = presenter.Frame(screen, 8, 16, "<show>", "<hide>");
  // Colours are reset first, then the cursor is moved, then shown. Anything written after the move
  // would shift the cursor away from row 29, column 1.
  const std::string tail = "\x1b[0m\x1b[29;1H<show>";
  // Without this check a shorter output would make the subtraction below wrap round, and substr
  // would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(PixelImageTest, EachProtocolHasItsOwnEncoding) {
  const struct {
    PixelProtocol protocol;
    const char* starts;
  } kCases[] = {
      {PixelProtocol::kSixel, "\x1bP"},
      {PixelProtocol::kKitty, "\x1b_G"},
      {PixelProtocol::kIterm2, "\x1b]1337;File="},
  };
  const Screen screen = GraphicsScreen();
  for (const auto& c : kCases) {
    PixelImage image(c.protocol);
    ASSERT_TRUE(image.Usable(8, 16));
    const std::string out = image.Encode(screen, 8, 16);
    // The protocol's introducer is looked for anywhere in the output, as other bytes may stand
    // before it.
    EXPECT_NE(out.find(c.starts), std::string::npos) << static_cast<int>(c.protocol);
  }
  // A cell size of zero gives nothing to scale to, so the image reports itself unusable.
  EXPECT_FALSE(PixelImage(PixelProtocol::kSixel).Usable(0, 0));
  EXPECT_EQ(PixelImage(PixelProtocol::kKitty).Erase(), "\x1b_Ga=d\x1b\\");
}

}  // namespace
}  // namespace vord::platform::terminal
