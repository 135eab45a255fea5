// The graphics screen as one picture for a terminal with sixel, kitty or
// iTerm2 graphics, encoded by chafa.
#pragma once

#include <memory>
#include <string>

#include "hosts/terminal/pixel_presenter.h"
#include "pc/screen.h"

namespace vord::platform::terminal {

enum class PixelProtocol { kNone, kSixel, kKitty, kIterm2 };

class PixelImage : public PictureEncoder {
 public:
  explicit PixelImage(PixelProtocol protocol);
  ~PixelImage() override;
  PixelImage(const PixelImage&) = delete;
  PixelImage& operator=(const PixelImage&) = delete;

  [[nodiscard]] PixelProtocol protocol() const { return protocol_; }
  // Whether the picture can be placed on cells of this size (sixels need
  // the terminal's cell size in pixels; 0 when unknown).
  [[nodiscard]] bool Usable(int cell_width_px, int cell_height_px) const;
  std::string Encode(const Screen& screen, int cell_width_px, int cell_height_px) override;
  [[nodiscard]] std::string Erase() const override;

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  PixelProtocol protocol_ = PixelProtocol::kNone;
};

}  // namespace vord::platform::terminal
