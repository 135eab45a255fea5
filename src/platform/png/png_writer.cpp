// Writes RenderRgb's picture with libpng's simplified API.
#include "platform/png/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen_rgb.h"

namespace vord::platform {

bool WritePng(const Screen& screen, const std::filesystem::path& path, std::string* error) {
  constexpr int kBytesPerPixel = 3;
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width, &height);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int written =
      png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * kBytesPerPixel, nullptr);
  if (written == 0) {
    if (error != nullptr) {
      *error = path.string();
      *error += ": ";
      *error += image.message;
    }
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace vord::platform
