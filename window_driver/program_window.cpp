#include "program_window.h"

#include <chrono>

Window showProgramWindow(XSession& x) {
    Window window = x.waitForWindow(programTitle, programStartSeconds);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(programStartSeconds);
    while (window != 0 &&
           x.capture(window).shareNear(0, 0, 40, 30, clearColour, screenTolerance) < 0.99) {
        if (std::chrono::steady_clock::now() > deadline) {
            return 0;
        }
        sleepSeconds(0.05);
    }
    if (window != 0) {
        x.focus(window);
    }
    return window;
}
