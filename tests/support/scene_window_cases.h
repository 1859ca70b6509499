// The scene's cases in the real program's window, written once for a session that is X11 or
// Wayland: what each key, the wheel and the mouse do to the picture, from the starting view.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "program_window.h"
#include "scene_colours.h"
#include "screenshot.h"

// What the cases do to the program's window, whichever window system shows it. The window has
// shown its first frame and has the keyboard.
struct SceneSession {
    // The window's picture, one pixel for each of the window's; empty when it cannot be taken.
    std::function<Screenshot()> capture;
    std::function<void(const char*)> keyDown;
    std::function<void(const char*)> keyUp;
    // Puts the pointer over the window's middle, where a compositor gives the window the wheel's
    // clicks and the pointer's motion; an X server gives them to the focused window wherever the
    // pointer is.
    std::function<void()> pointAtWindow;
    // The mouse moved by a distance, and the wheel turned by whole clicks, positive ones up.
    std::function<void(int, int)> movePointerBy;
    std::function<void(int)> scroll;
    // The pixels at the window's edges that the session's picture may blend with what lies beside
    // the window, which the checks leave out.
    int edge = 0;
};

// Share of a rectangle of the window that some object covers.
inline double coverage(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    return 1.0 - shot.shareNear(x0, y0, x1, y1, clearColour, screenTolerance);
}

// Waits until shown(the window's picture) is true; false when the picture could not be taken,
// or programStartSeconds passed first.
inline bool waitForPicture(const SceneSession& session,
                           const std::function<bool(const Screenshot&)>& shown) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(programStartSeconds);
    for (;;) {
        Screenshot shot = session.capture();
        if (shot.rgb.empty() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (shown(shot)) {
            return true;
        }
        sleepSeconds(0.01);
    }
}

// The window once the picture has changed framesAfterInput times: the last input has reached the
// screen. Every view the cases reach has a spinning object in it, so new frames show.
inline Screenshot settled(const SceneSession& session) {
    Screenshot last = session.capture();
    int changes = 0;
    bool changed = waitForPicture(session, [&](const Screenshot& shot) {
        if (shot.rgb != last.rgb) {
            ++changes;
            last = shot;
        }
        return changes >= framesAfterInput;
    });
    EXPECT_TRUE(changed) << "no new frames on the window";
    return last;
}

inline void press(const SceneSession& session, const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        session.keyDown(key);
        session.keyUp(key);
        settled(session);
    }
}

// Objects spin, so coverage is averaged over a few frames.
inline double averageCoverage(const SceneSession& session, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += coverage(settled(session), x0, y0, x1, y1);
    }
    return sum / 4;
}

// The share of the light cube's patch, left of where it stands from the starting view, that a
// turn of the view to the right has brought the cube to.
inline double lightCubeInPatch(const SceneSession& session) {
    return settled(session).shareNear(520, 20, 560, 60, lightCubeColour, screenTolerance);
}

// The mouse moved 100 pixels right in ten steps, each seen on the screen: 10 degrees.
inline void turnRightByTenDegrees(const SceneSession& session) {
    for (int step = 0; step < 10; ++step) {
        session.movePointerBy(10, 0);
        settled(session);
    }
}

// The light cube stands still, up and to the right of the starting view: its front face covers
// the corner right of x 648 and above y 126, shown in the light cube's mode alone.
inline void expectTheThirdPressOfRToShowTheLightCubeAndTheFourthToRemoveIt(
    const SceneSession& session) {
    const int e = session.edge;
    auto cornerShare = [&] {
        return settled(session).shareNear(720, e, 800 - e, 90, lightCubeColour, screenTolerance);
    };
    EXPECT_LT(cornerShare(), 0.01);
    press(session, "r", 3);
    EXPECT_GT(cornerShare(), 0.95);
    press(session, "r");
    EXPECT_LT(cornerShare(), 0.01);
}

// A cube holds the quad in its place as a cross-section, so it always covers more of the window;
// held P outlines the cubes, and released fills them again.
inline void expectSToShowCubesAndHeldPTheirWireframe(const SceneSession& session) {
    double quads = averageCoverage(session, 0, 0, 800, 600);
    press(session, "s");
    double cubes = averageCoverage(session, 0, 0, 800, 600);
    EXPECT_GT(cubes, 1.2 * quads) << "quads " << quads << ", cubes " << cubes;
    session.keyDown("p");
    double wireframe = averageCoverage(session, 0, 0, 800, 600);
    session.keyUp("p");
    double refilled = averageCoverage(session, 0, 0, 800, 600);
    EXPECT_LT(wireframe, 0.4 * cubes) << "cubes " << cubes << ", wireframe " << wireframe;
    EXPECT_GT(refilled, 0.8 * cubes) << "cubes " << cubes << ", refilled " << refilled;
}

// With cubes, object 0 covers the centre whatever its spin, and grows as the camera nears it.
inline void expectTheUpArrowToBringObjectZeroCloser(const SceneSession& session) {
    press(session, "s");
    double before = averageCoverage(session, 200, 100, 600, 500);
    // Held until object 0 fills the centre, some 2.5 units on; it fills it for some 2.5 more,
    // until the camera comes out through the cube's back: far more than the way walked in the few
    // frames between the picture and the release.
    session.keyDown("Up");
    bool neared = waitForPicture(
        session, [](const Screenshot& shot) { return coverage(shot, 200, 100, 600, 500) >= 0.99; });
    session.keyUp("Up");
    EXPECT_TRUE(neared) << "object 0 never filled the centre";
    double after = averageCoverage(session, 200, 100, 600, 500);
    EXPECT_GT(after, before + 0.2) << "before " << before << ", after " << after;
    EXPECT_GT(after, 0.9);
}

inline void expectScrollingUpToZoomIn(const SceneSession& session) {
    press(session, "s");
    session.pointAtWindow();
    double before = averageCoverage(session, 200, 100, 600, 500);
    session.scroll(20);
    double after = averageCoverage(session, 200, 100, 600, 500);
    EXPECT_GT(after, before + 0.2) << "before " << before << ", after " << after;
}

// In the light cube's mode, turning 10 degrees right moves the light cube's left side from x 579
// to about x 410, over a patch that was clear of it; the cube is nearer than anything else there.
// The view must not have turned yet.
inline void expectTheMouseToTurnTheViewRight(const SceneSession& session) {
    session.pointAtWindow();
    EXPECT_LT(lightCubeInPatch(session), 0.05) << "the view had turned before the mouse moved";
    // The first cursor event only records where the cursor is.
    session.movePointerBy(1, 0);
    settled(session);
    turnRightByTenDegrees(session);
    EXPECT_GT(lightCubeInPatch(session), 0.95);
}
