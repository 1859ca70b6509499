// The real program as a native Wayland window, on a private headless compositor whose output has
// the scale TESSARAVINE_WAYLAND_SCALE gives (1 without it), driven by a virtual keyboard and
// pointer, its picture read back from the compositor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "private_display.h"
#include "program_run.h"
#include "program_window.h"
#include "scene_colours.h"
#include "scene_window_cases.h"
#include "wayland_session.h"

namespace {

constexpr const char* title = PROGRAM_WINDOW_TITLE;
constexpr double exitSeconds = 15.0;
constexpr int tolerance = screenTolerance;

double outputScale() {
    const char* scale = std::getenv("TESSARAVINE_WAYLAND_SCALE");
    return scale != nullptr ? std::atof(scale) : 1.0;
}

LaunchOptions fromBuildDirectory() {
    return {PROGRAM_PATH, PROGRAM_DIR, {}, {}};
}

// The GL version line alone, such as "4.5 (Core Profile) Mesa 25.0.7".
bool onlyAVersionLine(const std::string& output) {
    return std::regex_match(output, std::regex("[0-9]+\\.[0-9]+ [^\n]*\n"));
}

// At a fractional scale the compositor blends the window's outermost pixels with what lies beside
// the window, as it filters the scaled picture: the checks below leave them out.
constexpr int edge = 2;

// The scene as the whole window shows it from the starting view: about an eighth covered, and
// something in each quarter of the window. A picture drawn into a framebuffer larger than the
// viewport fills only the lower-left part, and the upper and right quarters show the clear colour
// alone.
bool wholePicture(const Screenshot& shot) {
    double whole = coverage(shot, edge, edge, 800 - edge, 600 - edge);
    return whole > 0.08 && whole < 0.3 && coverage(shot, edge, edge, 400, 300) > 0.005 &&
           coverage(shot, 400, edge, 800 - edge, 300) > 0.005 &&
           coverage(shot, 400, 300, 800 - edge, 600 - edge) > 0.005;
}

// The program started on the session's compositor with its window shown; every test ends it and
// expects a clean exit with only the version line printed, and nothing on standard error.
class WaylandWindowTest : public testing::Test {
  protected:
    explicit WaylandWindowTest(bool pointerLock = true) : session(outputScale(), pointerLock) {}

    void SetUp() override {
        ASSERT_TRUE(session.started()) << session.failure();
        LaunchOptions options = fromBuildDirectory();
        session.addTo(options);
        run = std::make_unique<ProgramRun>(options);
        window = session.waitForWindow(title, programStartSeconds);
        ASSERT_TRUE(window.found) << "no window titled " << title << "; still running "
                                  << run->running() << "; its output: " << run->output()
                                  << "; its errors: " << run->errors();
        const std::string problem =
            waitForFirstFrame([this] { return session.capture(window); }, edge);
        ASSERT_EQ(problem, "") << "the window titled " << title << " is there, " << window.width
                               << " x " << window.height << ", but shows no frame of the scene";
    }
    void TearDown() override {
        if (run == nullptr) {
            return;
        }
        if (run->running()) {
            session.tapKey("Escape");
        }
        EXPECT_EQ(run->waitForExit(exitSeconds), 0) << run->errors();
        EXPECT_TRUE(onlyAVersionLine(run->output())) << run->output();
        EXPECT_EQ(run->errors(), "");
    }

    // The window's middle on the output, where the pointer gives the window its motion and the
    // wheel's clicks.
    void pointAtWindow() { session.movePointerTo(window.x + 400, window.y + 300); }

    WaylandSession session;
    std::unique_ptr<ProgramRun> run;
    WaylandWindow window;
    const SceneSession scene{[this] { return session.capture(window); },
                             [this](const char* key) { session.keyDown(key); },
                             [this](const char* key) { session.keyUp(key); },
                             [this] { pointAtWindow(); },
                             [this](int dx, int dy) { session.movePointerBy(dx, dy); },
                             [this](int clicks) { session.scroll(clicks); },
                             edge};
};

TEST_F(WaylandWindowTest, OpensANativeWindowWithTheDesktopEntrysAppIdAndTheWholePicture) {
    EXPECT_EQ(window.shell, "xdg_shell");
    EXPECT_EQ(window.appId, PROGRAM_DESKTOP_ENTRY);
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_TRUE(waitForPicture(scene, wholePicture))
        << "at output scale " << outputScale() << " the picture does not fill the window";
}

TEST_F(WaylandWindowTest, ThirdPressOfRShowsTheLightCubeAndTheFourthRemovesIt) {
    expectTheThirdPressOfRToShowTheLightCubeAndTheFourthToRemoveIt(scene);
}

TEST_F(WaylandWindowTest, SShowsCubesAndHoldingPShowsTheirWireframe) {
    expectSToShowCubesAndHeldPTheirWireframe(scene);
}

TEST_F(WaylandWindowTest, HoldingTheUpArrowBringsObjectZeroCloser) {
    expectTheUpArrowToBringObjectZeroCloser(scene);
}

// The wheel's clicks go to the window under the pointer.
TEST_F(WaylandWindowTest, ScrollingUpOverTheWindowZoomsIn) {
    expectScrollingUpToZoomIn(scene);
}

// The compositor locks the pointer for the window only once the pointer is over it: motion
// beside the window leaves the view alone.
TEST_F(WaylandWindowTest, MovingTheMouseOverTheWindowTurnsTheView) {
    press(scene, "r", 3);
    session.movePointerTo(window.x / 2, window.y / 2);
    settled(scene);
    turnRightByTenDegrees(scene);
    EXPECT_LT(lightCubeInPatch(scene), 0.05)
        << "the view turned with the pointer beside the window";
    expectTheMouseToTurnTheViewRight(scene);
}

TEST_F(WaylandWindowTest, ClosedByTheCompositorItEndsWithStatusZero) {
    session.close(title);
    EXPECT_EQ(run->waitForExit(exitSeconds), 0);
}

// A compositor that refuses to lock the pointer leaves the program running, its keys working.
class RefusedPointerLockTest : public WaylandWindowTest {
  protected:
    RefusedPointerLockTest() : WaylandWindowTest(false) {}
};

TEST_F(RefusedPointerLockTest, TheProgramRunsOnAndItsKeysWork) {
    pointAtWindow();
    session.movePointerBy(10, 0);
    press(scene, "r", 3);
    EXPECT_GT(settled(scene).shareNear(720, edge, 800 - edge, 90, lightCubeColour, tolerance),
              0.95);
    EXPECT_TRUE(run->running());
}

// Where WAYLAND_DISPLAY names a compositor that is gone (a session that ended, an environment
// copied from another), the program opens on the X server that DISPLAY names; with neither, it
// cannot start, and ends with status -1 without a word.
class StaleWaylandDisplayTest : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/tessaravine-stale-wayland.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtimeDir = folder;
        options.setEnv = {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtimeDir}};
    }
    void TearDown() override { std::filesystem::remove_all(runtimeDir); }

    std::string runtimeDir;
    LaunchOptions options = fromBuildDirectory();
};

TEST_F(StaleWaylandDisplayTest, BesideAWorkingX11DisplayTheProgramOpensThere) {
    PrivateDisplay display;
    ASSERT_EQ(display.error(), "");
    setenv("DISPLAY", display.name().c_str(), 1);
    options.setEnv.emplace_back("DISPLAY", display.name());
    ProgramRun run(options);
    XSession x;
    ASSERT_TRUE(x.connected());
    ASSERT_NE(showProgramWindow(x), 0u) << run.output() << run.errors();
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_TRUE(onlyAVersionLine(run.output())) << run.output();
    EXPECT_EQ(run.errors(), "");
}

TEST_F(StaleWaylandDisplayTest, WithoutAnX11DisplayTheProgramEndsWithMinusOneSilently) {
    options.unsetEnv.push_back("DISPLAY");
    ProgramRun run(options);
    EXPECT_EQ(run.waitForExit(exitSeconds), 255);
    EXPECT_EQ(run.output(), "");
    EXPECT_EQ(run.errors(), "");
}

// The run command from a Wayland session, and the private X server of the commands and tests that
// take pictures, as the user of a Wayland desktop meets them.
class WaylandSessionScriptsTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(session.started()) << session.failure(); }

    WaylandSession session{1.0};
};

TEST_F(WaylandSessionScriptsTest, TheRunCommandOpensTheProgramOnTheSession) {
    LaunchOptions options{PROJECT_SOURCE_DIR "/scripts/run.sh", PROJECT_SOURCE_DIR, {}, {}};
    session.addTo(options);
    ProgramRun run(options);
    WaylandWindow window = session.waitForWindow(title, programStartSeconds);
    ASSERT_TRUE(window.found) << run.output() << run.errors();
    EXPECT_EQ(window.shell, "xdg_shell");
    // Keys sent before the first frame could reach the window before its key callback is set.
    EXPECT_EQ(waitForFirstFrame([&] { return session.capture(window); }, edge), "");
    session.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0) << run.output() << run.errors();
    EXPECT_EQ(run.output().find("private X server"), std::string::npos) << run.output();
}

// With a stale WAYLAND_DISPLAY and no DISPLAY, the run command says where it looked and takes its
// screenshot on a private X server, as it does without any display.
TEST_F(StaleWaylandDisplayTest, TheRunCommandSaysWhereItLookedAndRunsOnAPrivateXServer) {
    options.executable = PROJECT_SOURCE_DIR "/scripts/run.sh";
    options.workDir = PROJECT_SOURCE_DIR;
    options.unsetEnv.push_back("DISPLAY");
    ProgramRun run(options);
    EXPECT_EQ(run.waitForExit(programStartSeconds), 0) << run.output() << run.errors();
    EXPECT_NE(run.output().find("No compositor listens on " + runtimeDir +
                                "/wayland-9, which WAYLAND_DISPLAY names, and DISPLAY is not set"),
              std::string::npos)
        << run.output();
    EXPECT_NE(run.output().find("Screenshot: "), std::string::npos) << run.output();
}

// Whatever starts the program on a private X server, from a Wayland session too, has it open
// there: the screenshot tool finds its window, and the session never shows it.
TEST_F(WaylandSessionScriptsTest, APrivateXServerKeepsTheProgramOffTheSession) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaravine-private-x";
    std::filesystem::create_directories(folder);
    std::filesystem::path script = folder / "take_screenshot.sh";
    std::filesystem::path picture = folder / "screenshot.png";
    std::filesystem::remove(picture);
    std::ofstream(script) << "#!/bin/bash\n"
                          << "source '" PROJECT_SOURCE_DIR "/scripts/common.sh'\n"
                          << "start_private_display\n"
                          << "run_program_with_tool '" WINDOW_SHOT "' 0 '" << picture.string()
                          << "' -- '" PROGRAM_PATH "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    LaunchOptions options{script.string(), PROGRAM_DIR, {}, {}};
    session.addTo(options);
    ProgramRun run(options);
    bool shownOnTheSession = false;
    while (run.running() && !shownOnTheSession) {
        shownOnTheSession = session.window(title).found;
        sleepSeconds(0.05);
    }
    EXPECT_FALSE(shownOnTheSession) << "the program opened on the Wayland session";
    EXPECT_EQ(run.waitForExit(programStartSeconds), 0) << run.output() << run.errors();
    EXPECT_TRUE(std::filesystem::exists(picture));
    std::filesystem::remove_all(folder);
}

}  // namespace
