// SPDX-License-Identifier: MIT
// Feeds arbitrary event sequences to a fresh viewer drawing into a real
// window, and checks after every event that the console says exactly what
// the event must say: one well-formed line for a reporting event, nothing
// for the rest, pan lines equal to the fuzzer's own sum of the view keys'
// and the drags' steps, and zero bytes for any probe outside the
// framebuffer.

#include <GL/freeglut.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Window.h"
#include "tests/support/CapturedConsole.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/KeyCommands.h"
#include "tests/support/TestWindow.h"
#include "viewer/SceneViewer.h"

namespace {

// The real window's size, read once at start-up. Reshape events go to the viewer alone, so these
// stay the bounds that probes are judged by.
int windowWidth = 0;
int windowHeight = 0;

// Aborting is what makes libFuzzer stop and keep the input that broke the rule.
[[noreturn]] void fail(const std::string& what, const std::string& got) {
    std::fprintf(stderr, "invariant broken: %s\nconsole: \"%s\"\n", what.c_str(), got.c_str());
    std::abort();
}

// Decodes the fuzzer's bytes into event fields. Past the end byte() gives 0, so an event cut short
// still gets all its fields, the missing ones as zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // The cast to 16 bits brings in negative coordinates: two bytes of 0xFF give -1, where
    // uint16() gives 65535.
    int int16() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
    int uint16() { return byte() | (byte() << 8); }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The whole captured text is compared, so a missing line, a second line or a missing newline fails
// too.
void expectKeyLine(const std::string& got, char key, bool pressed) {
    const std::string want = lines::key(key, pressed) + "\n";
    if (got != want) {
        fail("key line \"" + want + "\"", got);
    }
}

void expectProbeLine(const std::string& got, const SceneViewer& viewer, int x, int y) {
    unsigned bytes[4];
    if (got.empty() || got.back() != '\n' || !lines::readProbe(got.substr(0, got.size() - 1), x, y, bytes)) {
        fail("one probe line for (" + std::to_string(x) + ", " + std::to_string(y) + ")", got);
    }
    // Window y counts down from the top, GL rows up from the bottom. The flip uses the viewer's
    // height, the bounds the real window's: with a viewer height of 1000 over a window 600 high, y
    // = 0 gives row 999, which is outside and must read as zeros.
    const int row = viewer.height - y - 1;
    const bool outside = x < 0 || x >= windowWidth || row < 0 || row >= windowHeight;
    if (outside && (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0) {
        fail("zero bytes for a probe outside the framebuffer", got);
    }
}

// The pan line for the offset the fuzzer summed itself, step by step.
void expectPanLine(const std::string& got, float sumX, float sumY) {
    const std::string want = lines::pan(sumX, sumY) + "\n";
    if (got != want) {
        fail("pan line \"" + want + "\" from the sum of the steps", got);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    rig::openTestWindow(argc, *argv, "Tavrin fuzz");
    // Lets pending window events be handled before the size is read.
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
    }
    windowWidth = glutGet(GLUT_WINDOW_WIDTH);
    windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CapturedConsole console;
    SceneViewer viewer(console.file());
    viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT);
    viewer.buildScene();
    // Drops whatever the set-up printed, so that the first event is judged by its own output
    // alone.
    console.take();

    // The fuzzer's own account of the pointer, the drag and the pan.
    int pointerX = 0;
    int pointerY = 0;
    bool dragging = false;
    float panX = 0;
    float panY = 0;
    Input in(data, size);
    // Each pass takes at least one byte, so the loop ends with the input; the cap bounds the time
    // a long input takes.
    for (int events = 0; !in.empty() && events < 512; ++events) {
        switch (in.byte() % 6) {
            case 0:
            case 1: {
                const bool pressed = (in.byte() & 1) != 0;
                const std::uint8_t raw = in.byte();
                // The break leaves the switch only: the event's bytes are used up and the next
                // event follows.
                if (raw == 'q' || raw == 'Q') {
                    break;  // ends the process by design
                }
                const char key = static_cast<char>(std::tolower(raw));
                viewer.onKey(key, pressed);
                expectKeyLine(console.take(), key, pressed);
                const keys::Change* c = keys::commandOf(key);
                // A release must print its line too but adds nothing to the pan; a key without a
                // command has no step to add.
                if (pressed && c != nullptr) {
                    panX += c->viewX;
                    panY += c->viewY;
                }
                break;
            }
            case 2: {
                // Signed bytes reach from -128 to 127, so buttons and states that GLUT never sends
                // are tried as well.
                const int button = static_cast<std::int8_t>(in.byte());
                const int state = static_cast<std::int8_t>(in.byte());
                const int x = in.int16();
                const int y = in.int16();
                // Copied before the call, since the handler may change it.
                const int wasDragging = viewer.dragging;
                viewer.onMouseButton(button, state, x, y);
                const std::string got = console.take();
                if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
                    expectProbeLine(got, viewer, x, y);
                } else if (!got.empty()) {
                    fail("no line for button " + std::to_string(button) + " state " + std::to_string(state),
                         got);
                }
                // Only the right button may change the drag: a press starts it and any other state
                // ends it. Other buttons must leave it as it was.
                const int wantDragging =
                    button == GLUT_RIGHT_BUTTON ? (state == GLUT_DOWN ? 1 : 0) : wasDragging;
                // Every button event moves the stored pointer, whatever the button, so the next
                // motion is measured from here.
                pointerX = x;
                pointerY = y;
                dragging = button == GLUT_RIGHT_BUTTON ? state == GLUT_DOWN : dragging;
                if (viewer.dragging != wantDragging || viewer.lastPointerX != x || viewer.lastPointerY != y) {
                    fail("button state and stored pointer", got);
                }
                break;
            }
            case 3: {
                const int x = in.int16();
                const int y = in.int16();
                viewer.onMouseMotion(x, y);
                const std::string got = console.take();
                const int dx = x - pointerX;
                const int dy = y - pointerY;
                pointerX = x;
                pointerY = y;
                if (dragging) {
                    panX += lines::panStep(dx);
                    // Window y grows downwards and the pan upwards, hence the sign: a move from y
                    // = 100 to y = 90 has dy = -10 and adds panStep(10).
                    panY += lines::panStep(-dy);
                    expectPanLine(got, panX, panY);
                } else if (!got.empty()) {
                    fail("no line for motion without a right drag", got);
                }
                break;
            }
            case 4: {
                // Sizes run from 0 to 65535, so empty windows are included.
                const int w = in.uint16();
                const int h = in.uint16();
                viewer.reshape(w, h);
                if (!console.take().empty()) {
                    fail("no line for a reshape", "");
                }
                break;
            }
            default:
                if ((in.byte() & 1) != 0) {
                    viewer.render();
                } else {
                    viewer.drawScene();
                }
                if (!console.take().empty()) {
                    fail("no line for drawing", "");
                }
                break;
        }
    }
    // GL hands out its error flags one per call. Emptying them keeps one input's errors from the
    // next; they are not counted as failures.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}
