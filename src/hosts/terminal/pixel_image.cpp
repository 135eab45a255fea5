#include "hosts/terminal/pixel_image.h"

#include <chafa.h>

#include "hosts/terminal/rgba_picture.h"
#include "pc/screen_geometry.h"

namespace vord::platform::terminal {
namespace {

constexpr int kBytesPerPixel = kRgbaBytesPerPixel;

ChafaPixelMode PixelModeFor(PixelProtocol protocol) {
  switch (protocol) {
    case PixelProtocol::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case PixelProtocol::kIterm2:
      return CHAFA_PIXEL_MODE_ITERM2;
    case PixelProtocol::kSixel:
    case PixelProtocol::kNone:
      break;
  }
  return CHAFA_PIXEL_MODE_SIXELS;
}

}  // namespace

struct PixelImage::Chafa {
  ChafaTermInfo* info = nullptr;
  std::string rgba;
  ~Chafa() {
    if (info != nullptr) chafa_term_info_unref(info);
  }
};

PixelImage::PixelImage(PixelProtocol protocol)
    : chafa_(std::make_unique<Chafa>()), protocol_(protocol) {
  chafa_set_n_threads(1);
  // The terminal said which protocol it speaks; chafa's fallback entry
  // holds the sequences of every protocol.
  chafa_->info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

PixelImage::~PixelImage() = default;

bool PixelImage::Usable(int cell_width_px, int cell_height_px) const {
  if (protocol_ == PixelProtocol::kNone || chafa_->info == nullptr) return false;
  if (protocol_ == PixelProtocol::kSixel) return cell_width_px > 0 && cell_height_px > 0;
  return true;
}

std::string PixelImage::Encode(const Screen& screen, int cell_width_px, int cell_height_px) {
  if (cell_width_px <= 0 || cell_height_px <= 0) {
    cell_width_px = kGlyphWidth;
    cell_height_px = kGlyphHeight;
  }
  chafa_->rgba.assign(static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight * kBytesPerPixel),
                      '\0');
  const std::uint8_t* pixels = screen.pixels();
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const bool text = screen.GraphicsCellAt(y / kGlyphHeight + 1, x / kGlyphWidth + 1).is_text;
      PutRgba(&chafa_->rgba, static_cast<std::size_t>((y * kGraphicsWidth + x) * kBytesPerPixel),
              pixels[y * kGraphicsWidth + x], text ? 0x00 : 0xFF);
    }
  }
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, kGraphicsColumns, kGraphicsRows);
  chafa_canvas_config_set_cell_geometry(config, cell_width_px, cell_height_px);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, PixelModeFor(protocol_));
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(chafa_->rgba.data()), kGraphicsWidth,
                               kGraphicsHeight, kGraphicsWidth * kBytesPerPixel);
  std::string out;
  GString* printed = chafa_canvas_print(canvas, chafa_->info);
  if (printed != nullptr) {
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
  }
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return out;
}

std::string PixelImage::Erase() const {
  return protocol_ == PixelProtocol::kKitty ? std::string("\x1b_Ga=d\x1b\\") : std::string();
}

}  // namespace vord::platform::terminal
