// SPDX-License-Identifier: MIT
#include "tests/screen/ScreenModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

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

Rules rulesFor(const std::string& renderer) {
    if (renderer.rfind("llvmpipe", 0) == 0) {
        return {Lines::diamondExit, ConcaveFill::fanFromFirstVertex};
    }
    if (renderer.rfind("ANGLE (", 0) == 0 && renderer.find("Vulkan") != std::string::npos) {
        return {Lines::rectangle, ConcaveFill::withinHull};
    }
    return {Lines::withinAUnit, ConcaveFill::withinHull};
}

namespace {

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
std::string askDisplay(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        throw std::runtime_error(name != nullptr ? std::string("screen model: X display ") + name +
                                                       " refused the question of which GL draws"
                                                 : "screen model: no X display to ask which GL draws (DISPLAY is unset or refused)");
    }
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    std::string renderer;
    if (visual != nullptr) {
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes a{};
        a.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                            CWColormap, &a);
        GLXContext context = glXCreateContext(display, visual, nullptr, True);
        if (context != nullptr && glXMakeCurrent(display, window, context)) {
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            renderer = name != nullptr ? name : "";
            glXMakeCurrent(display, None, nullptr);
        }
        if (context != nullptr) {
            glXDestroyContext(display, context);
        }
        XDestroyWindow(display, window);
        XFreeColormap(display, a.colormap);
        XFree(visual);
    }
    XCloseDisplay(display);
    if (renderer.empty()) {
        throw std::runtime_error("screen model: the X display gave no GL context to ask which GL draws");
    }
    return renderer;
}

std::string rendererName(const char* display) {
    if (glXGetCurrentContext() != nullptr) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (name != nullptr) {
            return name;
        }
    }
    return askDisplay(display);
}
#else
// No GL of its own to ask here: the caller says which rules hold, as the
// browser's judge does from what WebGL reports.
std::string rendererName(const char*) { throw std::logic_error("screen model: no GL here to ask; give the State its rules"); }
#endif

}  // namespace

Rules rasteriserRules(const char* display) {
    static const Rules rules = rulesFor(rendererName(display));
    return rules;
}

Model::Model(const State& state) : s(state), cells(static_cast<std::size_t>(std::max(0, s.width * s.height)), kBlack) {
    if (!s.rules) {
        s.rules = rasteriserRules();
    }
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
    // The outline is not convex, so where the fill goes past it is the
    // rasteriser's: the notches, each a polygon outside the outline that
    // the fill may cover.
    std::vector<std::vector<Vec>> notches;
    if (s.rules->concave == ConcaveFill::fanFromFirstVertex) {
        // The fan's triangles wound against the outline.
        double winding = 0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            winding += cross(outline[i], outline[(i + 1) % outline.size()]);
        }
        for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
            const std::vector<Vec> t{outline[0], outline[i], outline[i + 1]};
            if (cross(t[1] - t[0], t[2] - t[0]) * winding < 0) {
                notches.push_back(t);
            }
        }
    } else {
        // The pockets between the outline and its convex hull: a vertex
        // inside a triangle of three others is off the hull, and each run
        // of such vertices, with the hull vertices at its ends, bounds one.
        const std::size_t n = outline.size();
        std::vector<bool> onHull(n, true);
        for (std::size_t v = 0; v < n; ++v) {
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = a + 1; b < n; ++b) {
                    for (std::size_t c = b + 1; c < n; ++c) {
                        if (v != a && v != b && v != c && insideTriangle(outline[v], outline[a], outline[b], outline[c])) {
                            onHull[v] = false;
                        }
                    }
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!onHull[i] || onHull[(i + 1) % n]) {
                continue;
            }
            std::vector<Vec> pocket{outline[i]};
            std::size_t j = (i + 1) % n;
            for (; !onHull[j]; j = (j + 1) % n) {
                pocket.push_back(outline[j]);
            }
            pocket.push_back(outline[j]);
            notches.push_back(pocket);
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
    // way, and allows one unit); under llvmpipe's rule, the same side for
    // every such line: see `ties`.
    // GL's own bound: a fragment a unit from the one that the rule gives,
    // across the line or along it, past the last fragment at an end too.
    // A rectangle lights the pixels whose centres it covers: within half a
    // pixel of the line square to it, so up to 0.71 across on the minor
    // axis (at 45 degrees), two at one step where the line passes near a
    // boundary.
    const Lines rule = s.rules->lines;
    const bool exact = rule == Lines::diamondExit;
    const double reach = rule == Lines::withinAUnit  ? 1.5 + kSubpixel
                         : rule == Lines::rectangle ? (0.5 + kSubpixel) * std::sqrt(2.0)
                                                    : 0.5 + kSubpixel;
    const double past = rule == Lines::withinAUnit ? 1.5 + kSubpixel : 1.0;
    const auto lights = [rule, reach, past](const Segment& l, double at, int k) {
        if (rule == Lines::rectangle) {
            const Vec centre = l.xMajor ? Vec{at, k + 0.5} : Vec{k + 0.5, at};
            return distanceToSegment(centre, l.a, l.b) < 0.5 + kSubpixel;
        }
        if (at < std::min(l.along0(), l.along1()) - past || at > std::max(l.along0(), l.along1()) + past) {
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
                    unsure = unsure || insidePolygon(p, n) || distanceToOutline(p, n) < kSubpixel;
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
    // (under GL's bound the whole line may sit a unit further along) and of
    // the window's edges, where clipping may move an end: the pixels it may
    // light there, all inside the window.
    const double clearEnd = rule == Lines::withinAUnit ? 2.5 : 1.5;
    const double clearEdge = reach + 1.0;
    for (const Segment& l : lines) {
        const auto anotherLights = [&](const Pixel& p) {
            for (const Segment& o : lines) {
                if (&o != &l && (o.xMajor ? lights(o, p.x + 0.5, p.row) : lights(o, p.row + 0.5, p.x))) {
                    return true;
                }
            }
            return false;
        };
        const int limit = l.xMajor ? s.width : s.height;
        const int across0 = l.xMajor ? s.height : s.width;
        const bool tie = exact && onBoundary(l);
        if (tie) {
            ties.push_back({l.xMajor, static_cast<int>(std::round(l.minorAt(l.along0()))), {}});
        }
        for (int m = 1; m + 1 < limit; ++m) {
            const double at = m + 0.5;
            if (at < std::min(l.along0(), l.along1()) + clearEnd || at > std::max(l.along0(), l.along1()) - clearEnd) {
                continue;
            }
            const double minor = l.minorAt(at);
            if (minor < clearEdge || minor > across0 - clearEdge) {
                continue;
            }
            std::vector<Pixel> step;
            for (int k = static_cast<int>(std::floor(minor - reach)) - 1; k <= static_cast<int>(std::ceil(minor + reach)); ++k) {
                if (lights(l, at, k)) {
                    step.push_back(l.xMajor ? Pixel{m, k} : Pixel{k, m});
                }
            }
            if (tie) {
                ties.back().steps.push_back(step);
            }
            std::vector<Pixel> alone;
            std::copy_if(step.begin(), step.end(), std::back_inserter(alone),
                         [&](const Pixel& p) { return !anotherLights(p); });
            own.push_back(rule == Lines::rectangle ? std::vector<Pixel>{} : alone);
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
    for (std::size_t i = 0; i < own.size(); ++i) {
        int green = 0;
        for (const Pixel& p : own[i]) {
            green += observed(p.x, p.row) == Rgb{0, 255, 0};
        }
        if (green > 1 && faults++ < shown) {
            report << "\n  frame line " << green << " pixels wide at one step:";
            for (const Pixel& p : steps[i]) {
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
