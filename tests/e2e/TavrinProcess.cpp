#include "tests/e2e/TavrinProcess.h"

#include <X11/keysym.h>

#include <thread>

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
            const auto ended = child->wait(std::chrono::milliseconds(0));
            return ::testing::AssertionFailure() << "start-up line " << i + 1 << " never came"
                                                 << (ended ? "; it ended with " + toString(*ended) : "")
                                                 << "; stderr: " << child->errors();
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

::testing::AssertionResult TavrinProcess::showsScene(screen::State scene, std::chrono::milliseconds bound) {
    if (!x.clientSize(window, scene.width, scene.height)) {
        return ::testing::AssertionFailure() << "the window is gone";
    }
    const screen::Model model(scene);
    const Image image = captureUntil([&](const Image& i) { return model.mismatches(i, 0).empty(); }, bound);
    const std::string why = model.mismatches(image);
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the X server's copy of the window: " << why;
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
