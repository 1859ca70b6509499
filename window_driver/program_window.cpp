#include "program_window.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace {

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
    auto deadline = startDeadline();
    for (Screenshot shot = x.capture(window);
         shot.shareNear(0, 0, 40, 30, clearColour, screenTolerance) < 0.99;
         shot = x.capture(window)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Its first pixel tells a window that stayed as the X server left it from one whose
            // corner something else covers, such as a frame drawn inside the window.
            Rgb corner = shot.rgb.empty() ? Rgb{} : shot.at(0, 0);
            std::fprintf(stderr,
                         "The window named \"%s\" showed no frame within %.0f s: its top-left "
                         "corner never held the clear colour; its first pixel: %d, %d, %d\n",
                         programTitle, programStartSeconds, corner.r, corner.g, corner.b);
            return 0;
        }
        sleepSeconds(0.05);
    }
    x.focus(window);
    return window;
}

bool waitForPicture(XSession& x, Window window,
                    const std::function<bool(const Screenshot&)>& shown) {
    auto deadline = startDeadline();
    for (;;) {
        Screenshot shot = x.capture(window);
        // The empty test must come before shown: an empty shot has a share of 0.0 for every
        // colour, which waitForFramesDrawn would take for a covered window.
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
    // Every frame clears the whole window, so none leaves a pixel of pure magenta, a colour that
    // neither the clear colour, the vertex colours' blends nor the pictures hold.
    constexpr Rgb paint{255, 0, 255};
    auto covered = [paint](const Screenshot& shot) {
        return shot.shareNear(0, 0, shot.width, shot.height, paint, 0) == 0.0;
    };
    for (int frame = 0; frame < count; ++frame) {
        x.paint(window, paint);
        // Each round starts a fresh deadline, so the time limit holds per frame, not for all count
        // frames together.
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
        // last moves on only at a change, so each capture is compared with the latest differing
        // picture: captures A, A, B, B, C make 2 changes.
        if (shot.rgb != last.rgb) {
            ++changes;
            last = std::move(shot);
        }
    }
    return true;
}
