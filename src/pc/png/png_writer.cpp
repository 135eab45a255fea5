// Writes RenderRgb's picture with libpng's simplified API.
#include "pc/png/png_writer.h"

#include <png.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/output_file.h"
#include "pc/screen_geometry.h"
#include "pc/screen_rgb.h"

namespace vord::platform {
namespace {

constexpr int kBytesPerPixel = 3;

// libpng's description of an RGB picture of that size.
png_image RgbImage(int width, int height) {
  png_image image;
  // libpng expects the fields not set below, its internal pointer included, to be zero before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

Status WritePng(const Screen& screen, const std::filesystem::path& path) {
  int width = 0;
  int height = 0;
  // RenderRgb fills in width and height, so it has to run before RgbImage reads them.
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width, &height);
  png_image image = RgbImage(width, height);
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Goes in as the buffer's capacity and comes back as the number of bytes written. The buffer
  // holds the largest PNG possible for this image, so one call is enough.
  png_alloc_size_t size = bytes.size();
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), width * kBytesPerPixel,
                                nullptr) == 0) {
    Error error{path.string() + ": " + image.message};
    png_image_free(&image);
    return error;
  }
  // Written whole or not at all, as every file the programs write.
  return WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
}

Expected<std::vector<std::uint8_t>> EncodePng(const Screen& screen) {
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> rgb = RenderRgb(screen, &width, &height);
  // Every pixel is one of the 16 palette colours, so the picture goes out as
  // palette indices: a third of the data, compressed several times faster.
  std::array<std::uint8_t, kPalette.size() * kBytesPerPixel> colormap{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colormap[i * kBytesPerPixel] = kPalette[i].r;
    colormap[i * kBytesPerPixel + 1] = kPalette[i].g;
    colormap[i * kBytesPerPixel + 2] = kPalette[i].b;
  }
  // One byte per pixel, where `rgb` has three.
  std::vector<std::uint8_t> indices(rgb.size() / kBytesPerPixel);
  std::size_t last = 0;
  for (std::size_t p = 0; p < indices.size(); ++p) {
    const std::uint8_t* pixel = rgb.data() + p * kBytesPerPixel;
    // The previous pixel's index is tried first, so a run of one colour costs one comparison per
    // pixel.
    if (std::memcmp(pixel, colormap.data() + last * kBytesPerPixel, kBytesPerPixel) != 0) {
      // The search stops at the last entry without testing it: a pixel that matches none of the
      // others gets index 15. That relies on RenderRgb using palette colours only.
      for (last = 0; last + 1 < kPalette.size(); ++last) {
        if (std::memcmp(pixel, colormap.data() + last * kBytesPerPixel, kBytesPerPixel) == 0) break;
      }
    }
    indices[p] = static_cast<std::uint8_t>(last);
  }
  png_image image = RgbImage(width, height);
  // Format and colour count must be set before the size macro below, which reads both.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  // Asks libpng for speed over the smallest file.
  image.flags |= PNG_IMAGE_FLAG_FAST;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = bytes.size();
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), width,
                                colormap.data()) != 0) {
    // Cuts the worst-case buffer down to the bytes written.
    bytes.resize(size);
    return bytes;
  }
  Error error{image.message};
  png_image_free(&image);
  return error;
}

}  // namespace vord::platform
