#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScreenModel.h"
#include "tools/ChildProcess.h"
#include "tools/XSession.h"
#include "tools/XvfbServer.h"

// The built tavrin binary running on a private virtual display, stdout on a
// pipe, seen and driven from outside through a separate X connection.
class TavrinProcess {
public:
    // `wrapper` runs in front of the binary, e.g. valgrind and its options.
    explicit TavrinProcess(std::vector<std::string> wrapper = {});

    // Starts it and waits for the two start-up lines and the window.
    ::testing::AssertionResult start();

    // Captures the window until `ready` holds for a capture, within a bound.
    template <typename Pred>
    Image captureUntil(Pred ready, std::chrono::milliseconds bound = std::chrono::seconds(30));

    // Captures until every pixel of the window is what the screen model
    // gives for this view and marker pose at the window's current size (the
    // state's own size is ignored); the failure lists the first faults.
    ::testing::AssertionResult showsScene(screen::State scene = {},
                                          std::chrono::milliseconds bound = std::chrono::seconds(30));

    std::optional<std::string> line(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        return child->readLine(bound);
    }
    std::vector<std::string> linesUntilEnd(std::chrono::milliseconds bound = std::chrono::seconds(60));

    // A key tapped, with an optional modifier held, as the keyboard would.
    void tap(unsigned long keysym, unsigned long modifier = 0);
    void click(unsigned int button, int x, int y);

    XvfbServer server;
    std::unique_ptr<XSession> xs;
    XSession& x;
    std::unique_ptr<ChildProcess> child;
    Window window = 0;
    std::vector<std::string> startupLines;
    std::vector<std::string> wrapper;
};

template <typename Pred>
Image TavrinProcess::captureUntil(Pred ready, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    Image image = x.capture(window);
    while (!ready(image) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        image = x.capture(window);
    }
    return image;
}
