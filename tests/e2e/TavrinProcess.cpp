#include "tests/e2e/TavrinProcess.h"

#include <X11/keysym.h>

#include <sstream>
#include <thread>

namespace {

struct Probe {
    int wx;
    int wy;
    bool line;
    Rgb colour;
    const char* why;
};

// World points of the marker (local to its pose) and of the frame and the
// background (plain world), with the colour the window must show there.
const Probe kMarker[] = {{40, 25, false, {255, 0, 0}, "polygon (40, 25)"},
                         {70, 30, false, {255, 0, 0}, "polygon (70, 30)"},
                         {45, 60, false, {255, 0, 0}, "polygon (45, 60)"}};
const Probe kWorld[] = {
    {-100, -200, true, {0, 255, 0}, "frame bottom"}, {400, 100, true, {0, 255, 0}, "frame right"},
    {100, 200, true, {0, 255, 0}, "frame top"},      {-200, -50, true, {0, 255, 0}, "frame left"},
    {0, -100, false, {0, 0, 0}, "inside the frame"}, {-400, 250, false, {0, 0, 0}, "outside"},
    {500, -250, false, {0, 0, 0}, "outside"}};

}  // namespace

std::string sceneMismatch(const Image& image, int viewDx, int viewDy, int shapeDx, int shapeDy) {
    if (image.empty()) {
        return "no capture";
    }
    std::ostringstream why;
    // World (0, 0) sits at column w/2 and GL row h/2, i.e. window row h-1-h/2.
    const auto check = [&](const Probe& p, int ox, int oy) {
        const int x = image.width / 2 + p.wx + ox;
        const int y = image.height - 1 - (image.height / 2 + p.wy + oy);
        if (x < 1 || y < 1 || x >= image.width - 1 || y >= image.height - 1) {
            return;
        }
        bool found = false;
        const int slack = p.line ? 1 : 0;
        for (int dy = -slack; dy <= slack; ++dy) {
            for (int dx = -slack; dx <= slack; ++dx) {
                found = found || image.at(x + dx, y + dy) == p.colour;
            }
        }
        if (!found) {
            why << " window pixel (" << x << ", " << y << ")" << (p.line ? " +-1" : "") << " [" << p.why
                << "]: expected " << toString(p.colour) << ", observed " << toString(image.at(x, y)) << ";";
        }
    };
    for (const Probe& p : kMarker) {
        check(p, viewDx + shapeDx, viewDy + shapeDy);
    }
    for (const Probe& p : kWorld) {
        check(p, viewDx, viewDy);
    }
    return why.str();
}

TavrinProcess::TavrinProcess(std::vector<std::string> wrapperArgs)
    : xs(std::make_unique<XSession>(server.running() ? server.display().c_str() : "")),
      x(*xs),
      wrapper(std::move(wrapperArgs)) {}

::testing::AssertionResult TavrinProcess::start() {
    if (!server.running()) {
        return ::testing::AssertionFailure() << "no virtual display: " << server.failure();
    }
    if (!x.connected()) {
        return ::testing::AssertionFailure() << "cannot open the X display " << server.display();
    }
    std::vector<std::string> argv = wrapper;
    argv.emplace_back(TAVRIN_BINARY);
    child = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"DISPLAY=" + server.display()});
    if (!child->started()) {
        return ::testing::AssertionFailure() << "could not start " << TAVRIN_BINARY;
    }
    for (int i = 0; i < 2; ++i) {
        auto l = child->readLine(std::chrono::seconds(120));
        if (!l) {
            return ::testing::AssertionFailure()
                   << "start-up line " << i + 1 << " never came; stderr: " << child->errors();
        }
        startupLines.push_back(*l);
    }
    window = x.findWindow("Tavrin", std::chrono::seconds(60));
    if (window == 0) {
        return ::testing::AssertionFailure() << "no window titled Tavrin";
    }
    // Without a window manager the toolkit's default position leaves the
    // window a pixel off screen, where the server has no pixels to show;
    // place it as a window manager would.
    x.move(window, 0, 0);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TavrinProcess::showsScene(int viewDx, int viewDy, int shapeDx, int shapeDy,
                                                     std::chrono::milliseconds bound) {
    const Image image = captureUntil(
        [&](const Image& i) { return sceneMismatch(i, viewDx, viewDy, shapeDx, shapeDy).empty(); }, bound);
    const std::string why = sceneMismatch(image, viewDx, viewDy, shapeDx, shapeDy);
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << image.width << " x " << image.height << " window:" << why;
}

std::vector<std::string> TavrinProcess::linesUntilEnd(std::chrono::milliseconds bound) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (auto l = child->readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
               deadline - std::chrono::steady_clock::now()))) {
        lines.push_back(*l);
    }
    return lines;
}

void TavrinProcess::tap(unsigned long keysym, unsigned long modifier) {
    x.focus(window);
    if (modifier != 0) {
        x.key(modifier, true);
    }
    x.key(keysym, true);
    x.key(keysym, false);
    if (modifier != 0) {
        x.key(modifier, false);
    }
}

void TavrinProcess::click(unsigned int button, int px, int py) {
    x.pointerTo(window, px, py);
    x.button(button, true);
    x.button(button, false);
}
