// The real program, started as a user starts it, in a real window on the test's X server.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "build_library_preload.h"
#include "gl_test_context.h"
#include "program_platform.h"
#include "program_run.h"
#include "program_window.h"
#include "scene_window_cases.h"

namespace {

namespace fs = std::filesystem;

constexpr double exitSeconds = 15.0;

LaunchOptions fromBuildDirectory() {
    return {PROGRAM_PATH, PROGRAM_DIR, {}, {}};
}

class ProgramRunTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(x.connected());
    }

    // The Windows program is the one the Windows build made last, which a change to the sources
    // leaves as it was until that build is made again.
    Window showWindow() {
        Window window = showProgramWindow(x);
        if (window == 0 && underWine) {
            std::fprintf(stderr,
                         "The program run is %s, as the windows-cross build made it last; after a "
                         "change to the sources, build it again: cmake --build --preset "
                         "windows-cross\n",
                         PROGRAM_PATH);
        }
        return window;
    }

    XSession x;
};

TEST_F(ProgramRunTest, PrintsTheVersionOpensItsWindowAndEscEndsItWithStatusZero) {
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u) << "no frame of the scene in a window titled " << programTitle
                          << " (what the window showed is above); still running: " << run.running()
                          << "; its output: " << run.output() << "; its errors: " << run.errors();

    EXPECT_EQ(x.windowName(window), programTitle);
    // A desktop shows the desktop entry's name and icon beside the window whose class is the
    // entry's name. Wine gives a Windows program's window a class of its own.
    if (!underWine) {
        EXPECT_EQ(x.windowClass(window), std::make_pair(std::string(PROGRAM_DESKTOP_ENTRY),
                                                        std::string(PROGRAM_DESKTOP_ENTRY)));
    }
    int width = 0;
    int height = 0;
    x.windowSize(window, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(run.running());

    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine(lineEnd));
}

// Outside a desktop session (a CI job, a service, a root shell) there is neither a Wayland display
// nor a session's runtime folder. A GLFW that tries Wayland before X11 would make libwayland
// complain on standard error there; the program must write the same as anywhere else.
TEST_F(ProgramRunTest, OutsideADesktopSessionItWritesNothingToStandardError) {
    LaunchOptions options = fromBuildDirectory();
    options.unsetEnv = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    ProgramRun run(options);
    Window window = showWindow();
    ASSERT_NE(window, 0u) << run.errors();
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine(lineEnd));
    EXPECT_EQ(programErrors(run.errors()), "") << run.errors();
}

TEST_F(ProgramRunTest, TheCloseButtonEndsItWithStatusZero) {
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u);
    x.clickCloseButton(window);
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine(lineEnd));
}

TEST_F(ProgramRunTest, MouseMotionAndScrollingNeitherCrashNorPrint) {
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u);
    for (int step = 0; step < 20; ++step) {
        x.moveMouseBy(step % 2 == 0 ? 37 : -15, step % 3 == 0 ? -400 : 90);
    }
    x.scroll(30);
    x.scroll(-150);
    // Where the view ends depends on how many motions each event poll reads, since the pointer
    // stops at the screen's edge until the program puts it back at the window's centre: on a busy
    // machine it may look where nothing moves, so the frames drawn after the input are those that
    // cover the window painted over.
    EXPECT_TRUE(waitForFramesDrawn(x, window, framesAfterInput))
        << "no frames drawn after the input";
    EXPECT_TRUE(run.running());
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine(lineEnd));
}

struct FailedStart {
    const char* name;
    LaunchOptions options;
    const char* output;
};

void PrintTo(const FailedStart& start, std::ostream* out) {
    *out << start.name;
}

class FailedStartTest : public testing::TestWithParam<FailedStart> {};

TEST_P(FailedStartTest, ExitsWithMinusOne) {
    ProgramRun run(GetParam().options);
    EXPECT_EQ(run.waitForExit(exitSeconds), 255);
    EXPECT_EQ(run.output(), withLineEnds(GetParam().output));
    EXPECT_EQ(programErrors(run.errors()), "") << run.errors();
}

std::vector<FailedStart> failedStarts() {
    std::vector<FailedStart> starts{
        {"NoDisplay", {PROGRAM_PATH, PROGRAM_DIR, {}, {"DISPLAY", "WAYLAND_DISPLAY"}}, ""},
        // The driver then offers no 3.3 core context, so window creation fails.
        {"NoCore33Context",
         {PROGRAM_PATH, PROGRAM_DIR, {{"MESA_GL_VERSION_OVERRIDE", "3.2"}}, {}},
         ""},
    };
#ifdef REFUSE_GL_ENTRY_POINTS
    // A Linux shared object that takes the place of GLFW's lookup: only the Linux program, which
    // loads GLFW as a shared library, can be given it.
    const fs::path refusal = REFUSE_GL_ENTRY_POINTS;
    starts.push_back({"NoGlEntryPoints",
                      {PROGRAM_PATH,
                       PROGRAM_DIR,
                       {{"LD_PRELOAD", preloadAfterCurrent(refusal.filename().string())},
                        {"LD_LIBRARY_PATH", libraryPathFor(refusal)}},
                       {}},
                      "Failed to initialize GLAD\n"});
#endif
    return starts;
}

INSTANTIATE_TEST_SUITE_P(, FailedStartTest, testing::ValuesIn(failedStarts()),
                         [](const testing::TestParamInfo<FailedStart>& info) {
                             return info.param.name;
                         });

// The program run from its build directory, its window shown and given the keyboard; every test
// ends it with Esc and expects a clean exit with only the version line printed.
class SceneWindowTest : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        run = std::make_unique<ProgramRun>(fromBuildDirectory());
        window = showWindow();
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        if (window != 0) {
            x.tapKey("Escape");
            EXPECT_EQ(run->waitForExit(exitSeconds), 0);
            EXPECT_EQ(run->output(), expectedVersionLine(lineEnd));
        }
    }

    std::unique_ptr<ProgramRun> run;
    Window window = 0;
    const SceneSession session{[this] { return x.capture(window); },
                               [this](const char* key) { x.keyDown(key); },
                               [this](const char* key) { x.keyUp(key); },
                               [] {},
                               [this](int dx, int dy) { x.moveMouseBy(dx, dy); },
                               [this](int clicks) { x.scroll(clicks); }};
};

TEST_F(SceneWindowTest, ThirdPressOfRShowsTheLightCubeAndTheFourthRemovesIt) {
    expectTheThirdPressOfRToShowTheLightCubeAndTheFourthToRemoveIt(session);
}

TEST_F(SceneWindowTest, SShowsCubesAndHoldingPShowsTheirWireframe) {
    expectSToShowCubesAndHeldPTheirWireframe(session);
}

TEST_F(SceneWindowTest, HoldingTheUpArrowBringsObjectZeroCloser) {
    expectTheUpArrowToBringObjectZeroCloser(session);
}

TEST_F(SceneWindowTest, ScrollingUpZoomsIn) {
    expectScrollingUpToZoomIn(session);
}

TEST_F(SceneWindowTest, MovingTheMouseRightTurnsTheViewRight) {
    press(session, "r", 3);
    expectTheMouseToTurnTheViewRight(session);
}

}  // namespace
