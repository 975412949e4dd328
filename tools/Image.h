// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

inline std::string toString(const Rgb& c) {
    char text[24];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
    return text;
}

// The colours the tests look for: the scene's three, and two that only
// test drawables paint.
namespace colour {
constexpr Rgb black{0, 0, 0};
constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb yellow{255, 255, 0};
}  // namespace colour

// A captured window, rows top-down as on screen.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Writes an 8-bit RGB PNG; false if the file could not be written.
bool writePng(const std::string& path, const Image& image);
