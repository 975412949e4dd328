// SPDX-License-Identifier: MIT
#include "tools/Image.h"

#include <png.h>

// Packs the pixels into three bytes each and hands them to libpng's simplified writer, after
// refusing an image whose pixel count does not match its sides.
bool writePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return false;
    }
    std::vector<png_byte> rows;
    rows.reserve(image.pixels.size() * 3);
    for (const Rgb& c : image.pixels) {
        rows.insert(rows.end(), {c.r, c.g, c.b});
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 means rows without padding: 2 pixels wide is 6 bytes a row.
    const bool written = png_image_write_to_file(&png, path.c_str(), 0, rows.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return written;
}
