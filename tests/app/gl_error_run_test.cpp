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

    auto hold = [&x](const char* key, double seconds) {
        x.keyDown(key);
        sleepSeconds(seconds);
        x.keyUp(key);
        sleepSeconds(0.1);
    };
    // Both meshes in each of the four shading modes, filled and as wireframe.
    for (int mesh = 0; mesh < 2; ++mesh) {
        for (int mode = 0; mode < 4; ++mode) {
            sleepSeconds(0.15);
            hold("p", 0.15);
            x.tapKey("r");
        }
        x.tapKey("s");
    }
    for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
        hold(arrow, 0.3);
    }
    for (int step = 0; step < 20; ++step) {
        x.moveMouseBy(step % 2 == 0 ? 40 : -25, step % 3 == 0 ? -300 : 80);
        sleepSeconds(0.02);
    }
    // Past both ends of the zoom range.
    x.scroll(50);
    x.scroll(-130);
    for (auto [width, height] : {std::pair{1100, 900}, std::pair{200, 150}, std::pair{800, 600}}) {
        x.resize(window, width, height);
        sleepSeconds(0.3);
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
