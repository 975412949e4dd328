// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/Image.h"

namespace {

// Reads a PNG back through libpng as 8-bit RGB, whatever it was written as.
Image readPng(const std::string& path) {
    // Stays empty when reading fails, so the caller's size check reports it.
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return image;
    }
    // Set after the header is read and before the buffer is sized, since PNG_IMAGE_SIZE depends on
    // the format; libpng converts the pixels to it.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without padding, which lets the loop below walk the
    // bytes in threes.
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        image.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return image;
}

TEST(Image, APngWrittenReadsBackPixelForPixelTopRowFirst) {
    // Odd sizes and every channel distinct, so a swapped channel, a flipped
    // image or a dropped column shows.
    Image image;
    image.width = 7;
    image.height = 3;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Pixel (2, 1) becomes (20, 101, 252). Over the image red stays within 0 to 60, green
            // within 100 to 102 and blue within 247 to 255, so the channels never overlap and no
            // value wraps.
            image.pixels.push_back({static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 + y),
                                    static_cast<std::uint8_t>(255 - x - y)});
        }
    }
    // The process id keeps test processes running side by side off each other's file.
    const std::string path = ::testing::TempDir() + "tavrin-image-test-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(writePng(path, image));
    const Image back = readPng(path);
    // Removed before the checks, so a failed assertion leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            EXPECT_EQ(back.at(x, y), image.at(x, y)) << "pixel (" << x << ", " << y << "): expected "
                                                     << toString(image.at(x, y)) << ", read "
                                                     << toString(back.at(x, y));
        }
    }
}

TEST(Image, AnUnwritablePathOrAnEmptyImageIsAFailure) {
    Image one;
    one.width = 1;
    one.height = 1;
    one.pixels = {{1, 2, 3}};
    EXPECT_FALSE(writePng("/nonexistent/dir/shot.png", one));
    // The directory here can be written to, so the refusal comes from the image having no pixels.
    EXPECT_FALSE(writePng(::testing::TempDir() + "tavrin-empty.png", Image{}));
}

}  // namespace
