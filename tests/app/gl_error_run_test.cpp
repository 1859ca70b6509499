// The real program under MESA_DEBUG, which makes Mesa print every GL error on standard error,
// driven through every input a user can give it.
#include <string>
#include <utility>

#include "gl_test_context.h"
#include "program_run.h"
#include "program_window.h"

namespace {

constexpr double exitSeconds = 30.0;

// The test's own context gives the version line the program must print.
class GlErrorRunTest : public GlTest {};

TEST_F(GlErrorRunTest, StartUpEveryKeyMouseScrollAndResizeRaiseNoGlError) {
    XSession x;
    ASSERT_TRUE(x.connected());
    ProgramRun run({PROGRAM_PATH, PROGRAM_DIR, {{"MESA_DEBUG", "1"}}, {}});
    Window window = showProgramWindow(x);
    ASSERT_NE(window, 0u) << run.errors();

    // Each input reaches the screen in the frames drawn after it, with or without a moving object
    // in view; the mouse turns the view where nothing moves.
    auto drawn = [&x, window] { return waitForFramesDrawn(x, window, framesAfterInput); };
    auto hold = [&x, &drawn](const char* key) {
        x.keyDown(key);
        EXPECT_TRUE(drawn()) << "no frames with " << key << " held";
        x.keyUp(key);
        EXPECT_TRUE(drawn()) << "no frames after " << key << " was released";
    };
    // Both meshes in each shading mode, filled and as wireframe.
    for (int mesh = 0; mesh < 2; ++mesh) {
        for (int mode = 0; mode < expectedShadingModes; ++mode) {
            hold("p");
            x.tapKey("r");
            EXPECT_TRUE(drawn()) << "no frames in mode " << (mode + 1) % expectedShadingModes + 1;
        }
        x.tapKey("s");
    }
    for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
        hold(arrow);
    }
    for (int step = 0; step < 20; ++step) {
        x.moveMouseBy(step % 2 == 0 ? 40 : -25, step % 3 == 0 ? -300 : 80);
        EXPECT_TRUE(waitForFramesDrawn(x, window, 1)) << "no frame after mouse step " << step;
    }
    // Past both ends of the zoom range.
    x.scroll(50);
    x.scroll(-130);
    // The second frame after a resize is drawn at the window's new size.
    for (auto [width, height] : {std::pair{1100, 900}, std::pair{200, 150}, std::pair{800, 600}}) {
        x.resize(window, width, height);
        EXPECT_TRUE(waitForFramesDrawn(x, window, 2)) << "no frame at " << width << " x " << height;
    }
    int width = 0;
    int height = 0;
    x.windowSize(window, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_TRUE(run.running());

    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.errors(), "");
    EXPECT_EQ(run.output(), expectedVersionLine());
}

}  // namespace
