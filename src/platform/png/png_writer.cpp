// Writes RenderRgb's picture with libpng's simplified API.
#include "platform/png/png_writer.h"

#include <png.h>

#include <cstring>

#include "platform/screen_rgb.h"

namespace vord::platform {
namespace {

constexpr int kBytesPerPixel = 3;

// libpng's description of an RGB picture of that size.
png_image RgbImage(int width, int height) {
  png_image image;
  // libpng wants the structure zeroed, its opaque pointer null above all, with the version set
  // before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

bool WritePng(const Screen& screen, const std::filesystem::path& path, std::string* error) {
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width, &height);
  png_image image = RgbImage(width, height);
  // The row stride is positive, so rows run from the top down; at 3 bytes a pixel, a 640-pixel row
  // takes 1920. The 0 asks for no conversion to 8 bits, and nullptr means no colour map.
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

std::optional<std::vector<std::uint8_t>> EncodePng(const Screen& screen, std::string* error) {
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width, &height);
  png_image image = RgbImage(width, height);
  // The first call only measures; the second writes into a buffer that size.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), width * kBytesPerPixel,
                                nullptr) != 0) {
    // The first call left the needed length in size. The second reads it as the buffer's capacity
    // and stores the bytes really written, which the resize then applies.
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(),
                                  width * kBytesPerPixel, nullptr) != 0) {
      bytes.resize(size);
      return bytes;
    }
  }
  // A failed measurement and a failed write both end here, with libpng's text in image.message.
  if (error != nullptr) *error = image.message;
  png_image_free(&image);
  return std::nullopt;
}

}  // namespace vord::platform
