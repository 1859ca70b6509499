// Saves a PNG of the program's window once it has run for a while, then closes it with Esc.
// Used by the run script on machines without a display of their own.
#include <cstdio>
#include <cstdlib>

#include "x_session.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW_TITLE SECONDS OUTPUT.png\n", argv[0]);
        return 2;
    }
    XSession session;
    if (!session.connected()) {
        std::fprintf(stderr, "window_shot: cannot open the X display\n");
        return 1;
    }
    Window window = session.waitForWindow(argv[1], 30.0);
    if (window == 0) {
        std::fprintf(stderr, "window_shot: no window titled %s appeared\n", argv[1]);
        return 1;
    }
    sleepSeconds(std::atof(argv[2]));
    Screenshot shot = session.capture(window);
    bool saved = shot.width > 0 && shot.savePng(argv[3]);
    session.focus(window);
    session.tapKey("Escape");
    return saved ? 0 : 1;
}
