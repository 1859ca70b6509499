// The real program on a display with a reparenting window manager, as on a developer's desktop:
// its window sits inside the manager's frame, and is still found, driven and read back there.
#include <cstdlib>

#include "gl_test_context.h"
#include "private_display.h"
#include "program_run.h"
#include "program_window.h"

namespace {

// The display with its window manager comes first, so that the shared context and the session
// both connect to it. It lasts as long as the process: the shared context is only ended at exit.
PrivateDisplay& managedDisplay() {
    static PrivateDisplay display(WindowManager::openbox);
    return display;
}

class WindowManagerTest : public GlTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(display.error(), "");
        setenv("DISPLAY", display.name().c_str(), 1);
        GlTest::SetUp();
    }

    PrivateDisplay& display = managedDisplay();
};

Window parentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    XFree(children);
    return parent;
}

TEST_F(WindowManagerTest, TheProgramsWindowIsFoundInItsFrameDrivenAndReadBack) {
    XSession x;
    ASSERT_TRUE(x.connected());
    ProgramRun run({PROGRAM_PATH, PROGRAM_DIR, {}, {}});
    Window window = showProgramWindow(x);
    ASSERT_NE(window, 0u) << run.errors();

    Display* own = XOpenDisplay(display.name().c_str());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(parentOf(own, window), DefaultRootWindow(own))
        << "the window manager left the window unframed, so this proves nothing";
    XCloseDisplay(own);

    // Three presses of R reach mode 4, whose light cube shows in the top-right corner.
    Screenshot before = x.capture(window);
    EXPECT_LT(before.shareNear(720, 0, 800, 90, lightCubeColour, screenTolerance), 0.01);
    for (int press = 0; press < 3; ++press) {
        x.tapKey("r");
        ASSERT_TRUE(waitForNewFrames(x, window, framesAfterInput));
    }
    Screenshot lit = x.capture(window);
    EXPECT_EQ(lit.width, 800);
    EXPECT_EQ(lit.height, 600);
    EXPECT_GT(lit.shareNear(720, 0, 800, 90, lightCubeColour, screenTolerance), 0.95);

    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(15.0), 0);
    EXPECT_EQ(run.output(), expectedVersionLine());
}

}  // namespace
