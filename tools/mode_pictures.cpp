// Saves a picture of the running program's window in each shading mode, with quads and with cubes,
// and one in wireframe, pressing the program's own keys between them; then closes it with Esc.
// Used by the pictures script.
#include <cstdio>
#include <string>

#include "app/globals.h"
#include "program_window.h"

namespace {

// Every picture has a spinning object in view, so the frames that follow the last key show.
bool savePicture(XSession& x, Window window, const std::string& path) {
    if (!waitForNewFrames(x, window, framesAfterInput)) {
        std::fprintf(stderr, "mode_pictures: no new frames before %s\n", path.c_str());
        return false;
    }
    Screenshot shot = x.capture(window);
    if (shot.width != 800 || shot.height != 600 || !shot.savePng(path)) {
        std::fprintf(stderr, "mode_pictures: could not save %s (%d x %d)\n", path.c_str(),
                     shot.width, shot.height);
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    XSession x;
    if (!x.connected()) {
        std::fprintf(stderr, "mode_pictures: cannot open the X display\n");
        return 1;
    }
    Window window = showProgramWindow(x);
    if (window == 0) {
        std::fprintf(stderr, "mode_pictures: the program showed no frame\n");
        return 1;
    }
    bool saved = true;
    // The program starts in mode 1 with quads; a press of R in each mode brings it back to mode 1.
    for (const char* shape : {"quads", "cubes"}) {
        for (int mode = 1; mode <= shadingModeCount; ++mode) {
            saved = savePicture(x, window,
                                folder + "/" + shape + "_mode" + std::to_string(mode) + ".png") &&
                    saved;
            x.tapKey("r");
        }
        x.tapKey("s");
    }
    // Back on quads in mode 1: the outlines show both triangles of every quad.
    x.keyDown("p");
    saved = savePicture(x, window, folder + "/wireframe.png") && saved;
    x.keyUp("p");
    x.tapKey("Escape");
    return saved ? 0 : 1;
}
