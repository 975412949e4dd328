// SPDX-License-Identifier: MIT
// Runs the viewer as the program does, on a real window, and leaves through
// exit() as 'q' does. With --leak the scene forgets its marker without
// deleting it: the kind of fault in Tavrin's own code that the leak checker
// must report, however the driver's leaks are suppressed.

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

#include "app/Window.h"
#include "tests/support/TestWindow.h"
#include "viewer/SceneViewer.h"

int main(int argc, char** argv) {
    const bool leak = argc > 1 && std::strcmp(argv[1], "--leak") == 0;
    rig::openTestWindow(&argc, argv, "Tavrin leak probe");
    glutDisplayFunc([] { SceneViewer::instance().render(); });
    SceneViewer& viewer = SceneViewer::instance();
    if (!viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT)) {
        return 1;
    }
    viewer.buildScene();
    for (int frame = 0; frame < 3; ++frame) {
        viewer.render();
        glutMainLoopEvent();
    }
    if (leak) {
        viewer.scene.clear();
        viewer.controlled = nullptr;
    }
    std::exit(EXIT_SUCCESS);
}
