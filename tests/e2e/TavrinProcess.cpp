// SPDX-License-Identifier: MIT
#include "tests/e2e/TavrinProcess.h"

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "TavrinBinary.h"
#include "tools/WindowPixel.h"

namespace e2e {

std::chrono::milliseconds scaled(std::chrono::milliseconds bound) {
    static const double factor = [] {
        const char* text = std::getenv("TAVRIN_E2E_TIME_SCALE");
        const double f = text != nullptr ? std::atof(text) : 1.0;
        return f > 0 ? f : 1.0;
    }();
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(bound.count()) * factor));
}

}  // namespace e2e

namespace {

std::string fromEnvironment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// A command word as the shell would find it: names without a slash are
// looked up on PATH, since the child is started without a shell.
std::string onPath(const std::string& word) {
    if (word.find('/') != std::string::npos) {
        return word;
    }
    std::istringstream path(fromEnvironment("PATH", "/usr/bin:/bin"));
    for (std::string dir; std::getline(path, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + word;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return word;
}

std::unique_ptr<XvfbServer> privateServer() {
    if (std::getenv("TAVRIN_E2E_DISPLAY") != nullptr && *std::getenv("TAVRIN_E2E_DISPLAY") != '\0') {
        return nullptr;
    }
    return std::make_unique<XvfbServer>();
}

}  // namespace

TavrinProcess::TavrinProcess(std::vector<std::string> wrapperArgs)
    : server(privateServer()),
      display(server ? server->display() : fromEnvironment("TAVRIN_E2E_DISPLAY", "")),
      xs(std::make_unique<XSession>(display.c_str())),
      x(*xs),
      wrapper(std::move(wrapperArgs)) {
    // The model's rules are those of the GL on the display the program
    // draws on, which this process need not have in $DISPLAY.
    screen::rasteriserRules(display.c_str());
}

TavrinProcess::Allowance TavrinProcess::residentGrowthAllowance(long ownKiB) const {
    // Under an emulator the resident memory is the emulator's process too:
    // its translations and their allocator grow in steps of a megabyte or
    // two whatever the program does, seen also with the host's own binary.
    // Under Wine it is Wine's own side as well: with Tavrin left alone, no
    // input at all, its heap rose and fell by a megabyte every 13 s or so,
    // and a storm on a busy machine caught it high. There a check can only
    // see growth past that allowance.
    if (!fromEnvironment("TAVRIN_EMULATOR", "").empty()) {
        return {ownKiB + 4096, "under an emulator, whose own growth is allowed for"};
    }
    return {ownKiB, ""};
}

lines::Expected TavrinProcess::panLine(const std::string& exact, bool lastOfDrag) const {
    if (!managedDesktop) {
        return lines::Expected::exactly(exact);
    }
    return lastOfDrag ? lines::Expected::nearPan(exact) : lines::Expected::anyPan();
}

std::optional<lines::Expected> TavrinProcess::fastPanLine(const std::string& exact, bool lastOfDrag) const {
    if (!windowsProgram()) {
        return panLine(exact, lastOfDrag);
    }
    if (lastOfDrag) {
        return lines::Expected::panRun(exact);
    }
    return std::nullopt;
}

void TavrinProcess::sizeLimits(int& minW, int& minH, int& maxW, int& maxH) {
    int screenW = 0;
    int screenH = 0;
    x.screenSize(screenW, screenH);
    minW = 1;
    minH = 1;
    maxW = screenW;
    maxH = screenH;
    if (!windowsProgram()) {
        return;
    }
    const auto limit = [&](int w, int h, int& gotW, int& gotH) {
        x.resize(window, w, h);
        // Settled once the window has the size asked for and its client
        // the same size twice, 100 ms apart.
        int lastW = -1;
        int lastH = -1;
        const auto settled = [&] {
            int tw = 0;
            int th = 0;
            const bool same = x.clientSize(window, tw, th) && tw == w && th == h && drawnSize(gotW, gotH) &&
                              gotW == lastW && gotH == lastH;
            lastW = gotW;
            lastH = gotH;
            return same;
        };
        const auto poll = e2e::scaled(std::chrono::milliseconds(100));
        waitUntil(settled, 100 * poll, poll);
    };
    limit(1, 1, minW, minH);
    limit(screenW, screenH, maxW, maxH);
}

bool TavrinProcess::windowsProgram() const {
    const std::string binary = fromEnvironment("TAVRIN_E2E_BINARY", TAVRIN_BINARY);
    return binary.size() > 4 && binary.compare(binary.size() - 4, 4, ".exe") == 0;
}

::testing::AssertionResult TavrinProcess::start(const std::vector<std::string>& arguments) {
    using std::chrono::seconds;
    if (server && !server->running()) {
        return ::testing::AssertionFailure() << "no virtual display: " << server->failure();
    }
    if (!x.connected()) {
        return ::testing::AssertionFailure() << "cannot open the X display " << display;
    }
    // Another Tavrin on a shared desktop would be taken for this one; the
    // previous test's may still be on its way out.
    if (!windowGone(e2e::scaled(seconds(30)))) {
        return ::testing::AssertionFailure() << "a window titled Tavrin is already on " << display;
    }
    std::vector<std::string> argv;
    std::istringstream emulator(fromEnvironment("TAVRIN_EMULATOR", ""));
    for (std::string word; emulator >> word;) {
        argv.push_back(argv.empty() ? onPath(word) : word);
    }
    argv.insert(argv.end(), wrapper.begin(), wrapper.end());
    argv.push_back(fromEnvironment("TAVRIN_E2E_BINARY", TAVRIN_BINARY));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    child = std::make_unique<ChildProcess>(
        argv, std::vector<std::string>{"DISPLAY=" + displayVariable.value_or(display)}, streams);
    if (!child->started()) {
        return ::testing::AssertionFailure() << "could not start " << argv.front();
    }
    for (int i = 0; i < (streams.stdoutPiped() ? 2 : 0); ++i) {
        auto l = child->readLine(e2e::scaled(seconds(120)));
        if (!l) {
            const auto ended = child->wait(std::chrono::milliseconds(0));
            return ::testing::AssertionFailure()
                   << "start-up line " << i + 1 << " never came"
                   << (ended ? "; it ended with " + toString(*ended) : "") << "; stderr: " << child->errors();
        }
        startupLines.push_back(*l);
    }
    managedDesktop = x.selectionOwned("WM_S0");
    // Where it first showed, before settling moves it on a bare server.
    if (const Window shown = x.findWindow("Tavrin", e2e::scaled(seconds(60))); shown != 0) {
        x.rootPosition(shown, placedX, placedY);
        window = x.settledWindow("Tavrin", e2e::scaled(seconds(60)));
    }
    if (window == 0) {
        return ::testing::AssertionFailure()
               << "no window titled Tavrin" << (managedDesktop ? " that the window manager took on" : "");
    }
    // Some window managers place the window only once it shows its first
    // frame (weston moves it by its frame's margin then), and a pointer event
    // sent across a move lands elsewhere in the window.
    if (managedDesktop) {
        const screen::WindowPixel at = screen::kInsidePolygonAtRest;
        const auto drawnSomething = [&] {
            const Image i = x.capture(x.drawn(window));
            return i.contains(at.x, at.y) && i.at(at.x, at.y) != Rgb{0, 0, 0};
        };
        if (!waitUntil(drawnSomething, e2e::scaled(seconds(60)))) {
            return ::testing::AssertionFailure() << "the window showed no frame under the window manager";
        }
        if (!x.standsStill(window, e2e::scaled(std::chrono::milliseconds(500)), e2e::scaled(seconds(60)))) {
            return ::testing::AssertionFailure() << "the window manager kept moving the window";
        }
    }
    // As a user would: the pointer over the window and one click in it, with
    // the middle button, which Tavrin reports nothing for.
    click(2, 20, 20);
    // Then no key until the window has the keyboard: a window manager hands
    // the focus over in its own time, or leaves the program to take it (Wine's
    // windows do), and a key sent before then goes to what had the focus.
    if (!waitUntil([&] { return x.keyboardGoesTo(window); }, e2e::scaled(seconds(30)))) {
        return ::testing::AssertionFailure() << "the window did not take the keyboard focus after a click in it";
    }
    return ::testing::AssertionSuccess();
}

TavrinProcess::~TavrinProcess() {
    // On a shared desktop the next test must not find this window.
    if (!server && child && x.connected()) {
        child->kill(SIGKILL);
        child->wait(e2e::scaled(std::chrono::seconds(30)));
        windowGone(e2e::scaled(std::chrono::seconds(30)));
    }
}

bool TavrinProcess::windowGone(std::chrono::milliseconds bound) {
    return waitUntil([&] { return x.findWindow("Tavrin", std::chrono::milliseconds(0)) == 0; }, bound);
}

::testing::AssertionResult TavrinProcess::resize(int width, int height) {
    x.resize(window, width, height);
    int w = 0;
    int h = 0;
    const auto applied = [&] {
        return x.clientSize(window, w, h) && w == width && h == height && drawnSize(w, h) && w == width &&
               h == height;
    };
    if (waitUntil(applied, e2e::scaled(std::chrono::seconds(30)))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "asked for " << width << " x " << height << ", the window stayed " << w << " x " << h;
}

::testing::AssertionResult TavrinProcess::makeRoom(int px, int py) {
    int screenW = 0;
    int screenH = 0;
    x.screenSize(screenW, screenH);
    const auto fits = [&] {
        int rx = 0;
        int ry = 0;
        return x.rootPosition(window, rx, ry) && rx + px >= 0 && ry + py >= 0 && rx + px < screenW &&
               ry + py < screenH;
    };
    if (fits()) {
        return ::testing::AssertionSuccess();
    }
    x.move(window, 0, 0);
    if (waitUntil(fits, e2e::scaled(std::chrono::seconds(30)))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "window pixel (" << px << ", " << py << ") is not on the " << screenW << " x " << screenH
           << " screen, even with the window at the top left";
}

void TavrinProcess::killServer() {
    if (server) {
        server->kill();
    }
}

::testing::AssertionResult TavrinProcess::showsScene(screen::State scene, std::chrono::milliseconds bound) {
    int w = 0;
    int h = 0;
    if (!drawnSize(w, h)) {
        return ::testing::AssertionFailure() << "the window is gone";
    }
    // The model for the size each capture has: a window still settling into
    // a new size is judged at the size it shows.
    std::optional<screen::Model> model;
    const auto modelFor = [&](const Image& i) -> const screen::Model& {
        if (!model || model->state().width != i.width || model->state().height != i.height) {
            scene.width = i.width;
            scene.height = i.height;
            model.emplace(scene);
        }
        return *model;
    };
    const Image image = captureUntil(
        [&](const Image& i) { return !i.empty() && modelFor(i).mismatches(i, 0).empty(); }, bound);
    if (image.empty()) {
        return ::testing::AssertionFailure() << "the X server gave no picture of the window";
    }
    const std::string why = modelFor(image).mismatches(image);
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the X server's copy of the window: " << why;
}

bool TavrinProcess::drawnSize(int& width, int& height) {
    return x.clientSize(x.drawn(window), width, height);
}

std::vector<std::string> TavrinProcess::linesUntilEnd(std::chrono::milliseconds bound) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + e2e::scaled(bound);
    while (auto l = child->readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
               deadline - std::chrono::steady_clock::now()))) {
        lines.push_back(*l);
    }
    return lines;
}

::testing::AssertionResult TavrinProcess::quit(std::chrono::milliseconds bound) {
    tap(XK_q);
    const auto rest = linesUntilEnd(bound);
    const std::vector<std::string> wanted{lines::key('q', true), "Exit"};
    const auto status = wait(bound);
    std::string said;
    for (const auto& l : rest) {
        said += "\n  \"" + l + "\"";
    }
    if (rest != wanted) {
        return ::testing::AssertionFailure() << "after q, expected exactly \"KEY q down\" then \"Exit\"; got "
                                             << rest.size() << " line(s):" << said;
    }
    if (!status) {
        return ::testing::AssertionFailure() << "still running after q and Exit";
    }
    if (!status->exited || status->code != 0) {
        return ::testing::AssertionFailure()
               << "after q: " << toString(*status) << "; stderr: " << child->errors();
    }
    return ::testing::AssertionSuccess();
}

void TavrinProcess::tap(unsigned long keysym, unsigned long modifier) {
    if (!x.pointerInside(window)) {
        int w = 0;
        int h = 0;
        x.clientSize(window, w, h);
        x.pointerTo(window, w / 2, h / 2);
    }
    if (modifier != 0) {
        x.key(modifier, true);
    }
    x.key(keysym, true);
    x.key(keysym, false);
    if (modifier != 0) {
        x.key(modifier, false);
    }
}

void TavrinProcess::hold(unsigned long keysym, std::chrono::milliseconds duration) {
    if (!x.pointerInside(window)) {
        int w = 0;
        int h = 0;
        x.clientSize(window, w, h);
        x.pointerTo(window, w / 2, h / 2);
    }
    x.key(keysym, true);
    std::this_thread::sleep_for(duration);  // the hold itself, not a wait for anything
    x.key(keysym, false);
}

void TavrinProcess::click(unsigned int button, int px, int py) {
    x.pointerTo(window, px, py);
    x.button(button, true);
    x.button(button, false);
}
