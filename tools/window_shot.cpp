// Saves a PNG of the program's window, a given number of seconds after its first frame, then
// closes it with Esc. Used by the run script on machines without a display of their own, and by
// the test command's frame-cost measure, which lets the program draw for a while.
#include <cstdio>
#include <cstdlib>

#include "program_window.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS OUTPUT.png\n", argv[0]);
        return 2;
    }
    XSession session;
    if (!session.connected()) {
        std::fprintf(stderr, "window_shot: cannot open the X display\n");
        return 1;
    }
    Window window = showProgramWindow(session);
    if (window == 0) {
        std::fprintf(stderr, "window_shot: the program showed no frame\n");
        return 1;
    }
    sleepSeconds(std::atof(argv[1]));
    Screenshot shot = session.capture(window);
    bool saved = shot.width > 0 && shot.savePng(argv[2]);
    session.tapKey("Escape");
    return saved ? 0 : 1;
}
