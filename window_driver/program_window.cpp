#include "program_window.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Every frame clears the whole window, so none leaves a pixel of pure magenta, a colour that
// neither the clear colour, the vertex colours' blends nor the pictures hold.
constexpr Rgb paint{255, 0, 255};

bool painted(const Screenshot& shot) {
    return shot.shareNear(0, 0, shot.width, shot.height, paint, 0) > 0.0;
}

auto startDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::duration<double>(programStartSeconds);
}

}  // namespace

Window showProgramWindow(XSession& x) {
    Window window = x.waitForWindow(programTitle, programStartSeconds);
    if (window == 0) {
        std::string seen;
        for (const auto& [other, name] : x.viewableWindows()) {
            seen += (seen.empty() ? "\"" : ", \"") + name + "\"";
        }
        std::fprintf(stderr,
                     "No window named \"%s\" appeared on the display %s within %.0f s; the "
                     "windows with a name there: %s\n",
                     programTitle, x.displayName().c_str(), programStartSeconds,
                     seen.empty() ? "none" : seen.c_str());
        return 0;
    }
    std::string problem = waitForFirstFrame([&x, window] { return x.capture(window); }, 0,
                                            [&x, window] { x.paint(window, paint); });
    if (!problem.empty()) {
        int width = 0;
        int height = 0;
        x.windowSize(window, width, height);
        std::fprintf(stderr,
                     "The window \"%s\" is on the display %s, %d x %d, but shows no frame of the "
                     "scene: %s\n",
                     programTitle, x.displayName().c_str(), width, height, problem.c_str());
        return 0;
    }
    x.focus(window);
    return window;
}

std::string waitForFirstFrame(const std::function<Screenshot()>& capture, int edge,
                              const std::function<void()>& paintOver) {
    // More new pictures than a first frame drawn over what the window system left there makes:
    // the program is drawing frames, and none of them is the scene's.
    constexpr int changesOfFramesComing = 5;
    // A picture that stays the same, as the clear colour alone does, is painted over after this
    // many captures, so that the next frame shows as a change.
    constexpr int capturesBeforePainting = 10;
    constexpr int cornerX = 40;
    constexpr int cornerY = 30;
    auto deadline = startDeadline();
    Screenshot shot = capture();
    // The last picture that was not the paint, which the report shows.
    Screenshot seenLast = shot;
    int changes = 0;
    int unchanged = 0;
    bool paintShown = false;
    for (;;) {
        if (shot.rgb.empty()) {
            return "the window went before it showed a frame";
        }
        if (shot.shareNear(edge, edge, cornerX, cornerY, clearColour, screenTolerance) >= 0.99) {
            return "";
        }
        bool late = std::chrono::steady_clock::now() > deadline;
        if (changes >= changesOfFramesComing || late) {
            std::ostringstream seen;
            seen << changes << " new pictures came"
                 << (late ? " in " + std::to_string(static_cast<int>(programStartSeconds)) + " s"
                          : "")
                 << ", and its top-left corner, (" << edge << ", " << edge << ") to (" << cornerX
                 << ", " << cornerY << "), shows "
                 << commonColours(seenLast, edge, edge, cornerX, cornerY)
                 << " where a frame shows the clear colour " << clearColour << " (within "
                 << screenTolerance << ")";
            return seen.str();
        }
        if (paintOver && ++unchanged >= capturesBeforePainting) {
            paintOver();
            paintShown = true;
            unchanged = 0;
        }
        sleepSeconds(0.02);
        Screenshot next = capture();
        // A picture that holds the paint is no frame; one without it, after the paint, is.
        if (!painted(next)) {
            if (next.rgb != shot.rgb || paintShown) {
                ++changes;
                unchanged = 0;
            }
            paintShown = false;
            seenLast = next;
        }
        shot = std::move(next);
    }
}

bool waitForPicture(XSession& x, Window window,
                    const std::function<bool(const Screenshot&)>& shown) {
    auto deadline = startDeadline();
    for (;;) {
        Screenshot shot = x.capture(window);
        if (shot.rgb.empty() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (shown(shot)) {
            return true;
        }
        sleepSeconds(0.01);
    }
}

bool waitForFramesDrawn(XSession& x, Window window, int count) {
    auto covered = [](const Screenshot& shot) { return !painted(shot); };
    for (int frame = 0; frame < count; ++frame) {
        x.paint(window, paint);
        if (!waitForPicture(x, window, covered)) {
            return false;
        }
    }
    return true;
}

bool waitForClearColourAlone(XSession& x, Window window) {
    return waitForPicture(x, window, [](const Screenshot& shot) {
        return shot.shareNear(0, 0, shot.width, shot.height, clearColour, screenTolerance) >= 1.0;
    });
}

bool waitForNewFrames(XSession& x, Window window, int count) {
    auto deadline = startDeadline();
    Screenshot last = x.capture(window);
    for (int changes = 0; changes < count;) {
        if (last.rgb.empty() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        sleepSeconds(0.01);
        Screenshot shot = x.capture(window);
        if (shot.rgb != last.rgb) {
            ++changes;
            last = std::move(shot);
        }
    }
    return true;
}
