// SPDX-License-Identifier: MIT
#include "tests/screen/ScreenModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace screen {

namespace {

struct Vec {
    double x;
    double y;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The scene as a user reads it off the screen: the marker outline local to
// its pose, the frame in plain world units.
constexpr std::array<Vec, 5> kOutline{{{10, 10}, {100, 20}, {50, 50}, {50, 100}, {20, 30}}};
constexpr std::array<Vec, 4> kFrameCorners{{{-200, -200}, {400, -200}, {400, 200}, {-200, 200}}};

// GL snaps vertices to at least 4 bits of subpixel precision: an edge may
// move by less than 1/16 pixel, a frame line's position likewise.
constexpr double kSubpixel = 1.0 / 16.0;

Vec turned(Vec p, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {std::cos(a) * p.x - std::sin(a) * p.y, std::sin(a) * p.x + std::cos(a) * p.y};
}

double distanceToSegment(Vec p, Vec a, Vec b) {
    const Vec ab = b - a;
    const Vec ap = p - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 == 0 ? 0 : std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0);
    const Vec d{ap.x - t * ab.x, ap.y - t * ab.y};
    return std::hypot(d.x, d.y);
}

// Even-odd crossing test.
bool insidePolygon(Vec p, const std::vector<Vec>& v) {
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < v[j].x + (p.y - v[j].y) * (v[i].x - v[j].x) / (v[i].y - v[j].y)) {
            inside = !inside;
        }
    }
    return inside;
}

bool insideTriangle(Vec p, Vec a, Vec b, Vec c) {
    const double d1 = cross(b - a, p - a);
    const double d2 = cross(c - b, p - b);
    const double d3 = cross(a - c, p - c);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

double distanceToOutline(Vec p, const std::vector<Vec>& v) {
    double d = HUGE_VAL;
    for (std::size_t i = 0; i < v.size(); ++i) {
        d = std::min(d, distanceToSegment(p, v[i], v[(i + 1) % v.size()]));
    }
    return d;
}

struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void add(Vec p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool near(Vec p, double margin) const {
        return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
    }
};

const char* colourName(Rgb c) {
    if (c == Rgb{0, 0, 0}) return "black";
    if (c == Rgb{255, 0, 0}) return "red";
    if (c == Rgb{0, 255, 0}) return "green";
    return nullptr;
}

std::uint8_t bitOf(Rgb c) {
    if (c == Rgb{0, 0, 0}) return kBlack;
    if (c == Rgb{255, 0, 0}) return kRed;
    if (c == Rgb{0, 255, 0}) return kGreen;
    return 0;
}

}  // namespace

std::string describe(std::uint8_t allowed) {
    std::string text;
    for (const auto& [bit, name] : {std::pair{kRed, "red"}, std::pair{kGreen, "green"}, std::pair{kBlack, "black"}}) {
        if ((allowed & bit) != 0) {
            if (!text.empty()) {
                text += " or ";
            }
            text += name;
        }
    }
    return text.empty() ? "nothing" : text;
}

Lines rasteriserLines() {
    const char* driver = std::getenv("GALLIUM_DRIVER");
    return driver == nullptr || *driver == '\0' || std::string(driver) == "llvmpipe" ? Lines::diamondExit
                                                                                     : Lines::withinAUnit;
}

Model::Model(const State& state) : s(state), cells(static_cast<std::size_t>(std::max(0, s.width * s.height)), kBlack) {
    if (s.width <= 0 || s.height <= 0) {
        return;
    }
    // Window pixel space, GL rows: a world point p shows at the window's
    // integer centre + view offset + p turned by the view angle.
    const Vec centre{static_cast<double>(s.width / 2) + s.viewX, static_cast<double>(s.height / 2) + s.viewY};
    const auto toWindow = [&](Vec world) {
        const Vec t = turned(world, s.viewAngle);
        return Vec{centre.x + t.x, centre.y + t.y};
    };

    std::vector<Vec> outline;
    Box outlineBox;
    for (const Vec& local : kOutline) {
        const Vec t = turned(local, s.shapeAngle);
        outline.push_back(toWindow({s.shapeX + t.x, s.shapeY + t.y}));
        outlineBox.add(outline.back());
    }
    // The outline is not convex. GL splits it into a fan from its first
    // vertex; a fan triangle wound against the outline is a notch that
    // the fan fills and the outline leaves out.
    double winding = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        winding += cross(outline[i], outline[(i + 1) % outline.size()]);
    }
    std::vector<std::vector<Vec>> notches;
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        const std::vector<Vec> t{outline[0], outline[i], outline[i + 1]};
        if (cross(t[1] - t[0], t[2] - t[0]) * winding < 0) {
            notches.push_back(t);
        }
    }

    struct Segment {
        Vec a;
        Vec b;
        bool xMajor;
        // Along the major axis: the segment's extent, and where on the minor
        // axis the line passes a given major coordinate.
        double along0() const { return xMajor ? a.x : a.y; }
        double along1() const { return xMajor ? b.x : b.y; }
        double minorAt(double at) const {
            const double t = (at - along0()) / (along1() - along0());
            return xMajor ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
        }
    };
    std::vector<Segment> lines;
    Box linesBox;
    for (std::size_t i = 0; i < kFrameCorners.size(); ++i) {
        const Vec a = toWindow(kFrameCorners[i]);
        const Vec b = toWindow(kFrameCorners[(i + 1) % kFrameCorners.size()]);
        lines.push_back({a, b, std::abs(b.x - a.x) >= std::abs(b.y - a.y)});
        linesBox.add(a);
        linesBox.add(b);
    }
    // The diamond-exit rule: along its major axis a line lights, at each
    // pixel centre, the one pixel across it whose centre is nearest, that
    // is within half a pixel, give or take the vertices' snapping. One
    // fragment more or fewer at each end is allowed. A line exactly on a
    // pixel boundary may light either side (GL moves it a tiny amount one
    // way, and allows one unit); which side is the rasteriser's rule, the
    // same for every such line: see `ties`.
    // A rasteriser that does not follow the rule keeps to GL's own bound:
    // within a unit of the pixel that the rule gives.
    const double reach = s.lines == Lines::diamondExit ? 0.5 + kSubpixel : 1.0;
    const auto lights = [reach](const Segment& l, double at, int k) {
        if (at < std::min(l.along0(), l.along1()) - 1.0 || at > std::max(l.along0(), l.along1()) + 1.0) {
            return false;
        }
        return std::abs(l.minorAt(at) - (k + 0.5)) < reach;
    };
    // Only an unturned line can lie exactly on a boundary: its ends stay
    // there at any subpixel precision.
    const auto onBoundary = [](const Segment& l) {
        const double a = l.xMajor ? l.a.y : l.a.x;
        const double b = l.xMajor ? l.b.y : l.b.x;
        return std::abs(a - b) < 1e-6 && std::abs(a - std::round(a)) < 1e-6;
    };

    for (int row = 0; row < s.height; ++row) {
        for (int x = 0; x < s.width; ++x) {
            const Vec p{x + 0.5, row + 0.5};
            std::uint8_t allowed = kBlack;
            if (outlineBox.near(p, 2.0)) {
                bool unsure = distanceToOutline(p, outline) < kSubpixel;
                for (const auto& n : notches) {
                    unsure = unsure || insideTriangle(p, n[0], n[1], n[2]) ||
                             distanceToOutline(p, n) < kSubpixel;
                }
                if (unsure) {
                    allowed |= kRed;
                } else if (insidePolygon(p, outline)) {
                    cells[index(x, row)] = kRed;
                    continue;
                }
            }
            if (linesBox.near(p, 2.0)) {
                for (const Segment& l : lines) {
                    if (l.xMajor ? lights(l, p.x, row) : lights(l, p.y, x)) {
                        allowed |= kGreen;
                    }
                }
            }
            cells[index(x, row)] = allowed;
        }
    }

    // One step per pixel along each line, clear of its ends and corners
    // and of the window's edges, where clipping may move an end: the pixels
    // it may light there, all inside the window.
    for (const Segment& l : lines) {
        const int limit = l.xMajor ? s.width : s.height;
        const int across0 = l.xMajor ? s.height : s.width;
        const bool tie = s.lines == Lines::diamondExit && onBoundary(l);
        if (tie) {
            ties.push_back({l.xMajor, static_cast<int>(std::round(l.minorAt(l.along0()))), {}});
        }
        for (int m = 1; m + 1 < limit; ++m) {
            const double at = m + 0.5;
            if (at < std::min(l.along0(), l.along1()) + 1.5 || at > std::max(l.along0(), l.along1()) - 1.5) {
                continue;
            }
            const double minor = l.minorAt(at);
            if (minor < 1.5 || minor > across0 - 1.5) {
                continue;
            }
            std::vector<Pixel> step;
            for (int k = static_cast<int>(std::floor(minor - 1.5)); k <= static_cast<int>(std::ceil(minor + 0.5)); ++k) {
                if (lights(l, at, k)) {
                    step.push_back(l.xMajor ? Pixel{m, k} : Pixel{k, m});
                }
            }
            if (tie) {
                ties.back().steps.push_back(step);
            }
            steps.push_back(step);
        }
    }
}

std::string Model::mismatches(const std::function<Rgb(int x, int row)>& observed, int shown) const {
    std::ostringstream report;
    int faults = 0;
    const auto where = [&](int x, int row) {
        std::ostringstream w;
        w << "pixel (" << x << ", GL row " << row << " = window row " << s.height - 1 - row << ")";
        return w.str();
    };
    const auto show = [&](Rgb c) {
        const char* name = colourName(c);
        return toString(c) + (name != nullptr ? std::string(" ") + name : std::string());
    };
    for (int row = 0; row < s.height; ++row) {
        for (int x = 0; x < s.width; ++x) {
            const Rgb seen = observed(x, row);
            const std::uint8_t may = allowed(x, row);
            if ((bitOf(seen) & may) == 0 && faults++ < shown) {
                report << "\n  " << where(x, row) << ": expected " << describe(may) << ", observed " << show(seen);
            }
        }
    }
    for (const auto& step : steps) {
        bool lit = false;
        for (const Pixel& p : step) {
            const Rgb seen = observed(p.x, p.row);
            lit = lit || seen == Rgb{0, 255, 0} || (seen == Rgb{255, 0, 0} && (allowed(p.x, p.row) & kRed) != 0);
        }
        if (!lit && faults++ < shown) {
            report << "\n  frame line not drawn across";
            for (const Pixel& p : step) {
                report << " " << where(p.x, p.row) << " observed " << show(observed(p.x, p.row)) << ";";
            }
        }
    }
    // Lines on pixel boundaries: each lit on one side, and every line of
    // one direction on the same side.
    for (const bool xMajor : {true, false}) {
        std::string sides;
        int below = 0;
        int above = 0;
        for (const Tie& t : ties) {
            if (t.xMajor != xMajor) {
                continue;
            }
            int lowLit = 0;
            int highLit = 0;
            for (const auto& step : t.steps) {
                const auto green = [&](const Pixel& p) { return observed(p.x, p.row) == Rgb{0, 255, 0}; };
                lowLit += step.size() == 2 && green(step[0]) && !green(step[1]);
                highLit += step.size() == 2 && green(step[1]) && !green(step[0]);
            }
            if (lowLit == highLit) {
                continue;
            }
            (lowLit > highLit ? below : above)++;
            std::ostringstream one;
            one << (sides.empty() ? "" : ", ") << "the line at " << (xMajor ? "GL row " : "column ") << t.boundary
                << " lit the " << (xMajor ? (lowLit > highLit ? "row below" : "row above")
                                          : (lowLit > highLit ? "column left" : "column right"));
            sides += one.str();
        }
        if (below > 0 && above > 0 && faults++ < shown) {
            report << "\n  frame lines on pixel boundaries lit different sides: " << sides;
        }
    }
    if (faults == 0) {
        return "";
    }
    std::ostringstream head;
    head << faults << " pixel fault(s) in the " << s.width << " x " << s.height << " window (view " << s.viewX << ", "
         << s.viewY << ", " << s.viewAngle << " deg; marker " << s.shapeX << ", " << s.shapeY << ", " << s.shapeAngle
         << " deg), first " << std::min(faults, shown) << ":";
    return head.str() + report.str();
}

std::string Model::mismatches(const Image& window, int shown) const {
    if (window.width != s.width || window.height != s.height) {
        std::ostringstream why;
        why << "the window is " << window.width << " x " << window.height << ", expected " << s.width << " x "
            << s.height;
        return why.str();
    }
    return mismatches([&](int x, int row) { return window.at(x, s.height - 1 - row); }, shown);
}

std::vector<Vertex> vertices(const State& s) {
    const Vec centre{static_cast<double>(s.width / 2) + s.viewX, static_cast<double>(s.height / 2) + s.viewY};
    std::vector<Vertex> all;
    const auto add = [&](const std::string& name, Vec local, Vec world) {
        const Vec t = turned(world, s.viewAngle);
        std::ostringstream n;
        n << name << " (" << local.x << ", " << local.y << ")";
        all.push_back({n.str(), centre.x + t.x, centre.y + t.y});
    };
    for (std::size_t i = 0; i < kOutline.size(); ++i) {
        const Vec t = turned(kOutline[i], s.shapeAngle);
        add("marker vertex " + std::to_string(i + 1) + ", local", kOutline[i], {s.shapeX + t.x, s.shapeY + t.y});
    }
    for (const Vec& c : kFrameCorners) {
        add("frame corner, world", c, c);
    }
    return all;
}

}  // namespace screen
