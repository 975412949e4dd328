// SPDX-License-Identifier: MIT
#include "tests/support/ProbeTargets.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace probes {

// A neighbour past the border counts as unlike, so a corner pixel needs only its two neighbours
// inside the picture to differ.
std::vector<Target> unlikeTheirNeighbours(const Image& picture, int spread) {
    const auto unlike = [&](int x, int y, Rgb c) { return !picture.contains(x, y) || !(picture.at(x, y) == c); };
    std::vector<Target> edge;
    // The map is ordered by packed colour, so the same picture gives the same targets in the same
    // order.
    std::map<std::uint32_t, std::vector<Target>> inner;  // by colour
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x, y);
            if (!(unlike(x - 1, y, c) && unlike(x + 1, y, c) && unlike(x, y - 1, c) && unlike(x, y + 1, c))) {
                continue;
            }
            const bool atEdge = x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1;
            std::ostringstream where;
            where << "(" << x << ", " << y << "), " << toString(c) << (atEdge ? " at the window's edge" : "")
                  << ", unlike its four neighbours";
            (atEdge ? edge : inner[c.r << 16 | c.g << 8 | c.b]).push_back({x, y, c, where.str()});
        }
    }
    for (const auto& [rgb, ones] : inner) {
        const std::size_t n = ones.size();
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(spread));
        for (std::size_t i = 0; i < take; ++i) {
            // Steps evenly through the n pixels of this colour: with n = 20 and take = 8 it picks
            // 0, 2, 5, 7, 10, 12, 15 and 17. With n no larger than spread, take equals n and each
            // one is kept.
            edge.push_back(ones[i * n / take]);
        }
    }
    return edge;
}

// The green check insists on row 0, while red counts anywhere in the picture. An empty list lacks
// both kinds.
std::string lacking(const std::vector<Target>& targets) {
    const auto any = [&](auto which) { return std::any_of(targets.begin(), targets.end(), which); };
    std::string why;
    if (!any([](const Target& t) { return t.y == 0 && t.colour == colour::green; })) {
        why += " none of a frame line on the top row;";
    }
    if (!any([](const Target& t) { return t.colour == colour::red; })) {
        why += " none at the polygon's tip;";
    }
    return why.empty() ? why : std::to_string(targets.size()) + " pixels unlike their neighbours," + why;
}

}  // namespace probes
