// The real program, started as a user starts it, in a real window on the test's X server.
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

#ifdef UNDER_WINE
// The picture at size x size, each pixel the mean of the block of the picture's pixels it covers.
Screenshot shrunk(const Screenshot& picture, int size) {
    int block = picture.width / size;
    Screenshot small;
    small.width = size;
    small.height = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sums[3] = {0, 0, 0};
            for (int dy = 0; dy < block; ++dy) {
                for (int dx = 0; dx < block; ++dx) {
                    Rgb colour = picture.at(x * block + dx, y * block + dy);
                    sums[0] += colour.r;
                    sums[1] += colour.g;
                    sums[2] += colour.b;
                }
            }
            for (int sum : sums) {
                small.rgb.push_back(
                    static_cast<unsigned char>((sum + block * block / 2) / (block * block)));
            }
        }
    }
    return small;
}

// How many of the icon's pixels differ from the expected picture's by more than within in a
// channel; the first of them is reported.
int pixelsUnlike(const Screenshot& icon, const Screenshot& expected, int within) {
    int differing = 0;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            if (!near(icon.at(x, y), expected.at(x, y), within) && differing++ == 0) {
                ADD_FAILURE() << icon.width << "-pixel icon at (" << x << ", " << y
                              << "): " << icon.at(x, y) << ", the package icon "
                              << expected.at(x, y);
            }
        }
    }
    return differing;
}

// The mean difference of two pictures of one size, over every channel of every pixel.
double meanDifference(const Screenshot& a, const Screenshot& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        sum += std::abs(a.rgb[i] - b.rgb[i]);
    }
    return sum / static_cast<double>(a.rgb.size());
}

// The icons a window gives the X server, checked for their sizes, big then small, and opaque.
void expectIconSizes(const std::vector<WindowIcon>& icons, int big, int small) {
    ASSERT_EQ(icons.size(), 2u);
    const int sizes[] = {big, small};
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i].pixels.width, sizes[i]) << "icon " << i;
        EXPECT_EQ(icons[i].pixels.height, sizes[i]) << "icon " << i;
        EXPECT_TRUE(icons[i].opaque) << "icon " << i;
    }
}

// Wine hands a window's icons to the X server, where a desktop's taskbar and window list show
// them. The Windows program's window takes the icon GLFW gives its window class, the program's
// resource GLFW_ICON: Windows' big icon and then its small one, at their sizes for 96 DPI, each the
// Debian package's icon scaled down, to within the rounding of that second scaling.
TEST_F(ProgramRunTest, ItsWindowShowsThePackageIcon) {
    Screenshot packageIcon = readPng(DEBIAN_PACKAGE_ICON);
    ASSERT_EQ(packageIcon.width, 64) << DEBIAN_PACKAGE_ICON;
    ASSERT_EQ(packageIcon.height, 64) << DEBIAN_PACKAGE_ICON;
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u) << run.errors();
    std::vector<WindowIcon> icons = x.windowIcons(window);
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);

    ASSERT_NO_FATAL_FAILURE(expectIconSizes(icons, 32, 16));
    for (const WindowIcon& icon : icons) {
        EXPECT_EQ(pixelsUnlike(icon.pixels, shrunk(packageIcon, icon.pixels.width), 1), 0)
            << "pixels of the " << icon.pixels.width << "-pixel icon unlike the package icon's";
    }
}

// The program at twice the usual DPI, as a HiDPI screen's display settings give it: the Wine
// prefix's LogPixels, which a Windows program reads as it starts, set to 192 for this test's run
// alone. GLFW, and the manifest before it, declare the program aware of the DPI, so Windows leaves
// its window at 800 x 600 pixels of its own rather than scaling it, and gives it icons of twice
// the size: a small one of 32 pixels, and a big one of 64, which Wine scales up from the 48-pixel
// image (the nearest in size) by a filter of its own: it differs from the package icon by 8.5 in
// the mean, where the package icon upside down differs from itself by 33.
// As on Windows, where a new scale takes effect at the next sign-in, each change of the setting
// is followed by a new Wine session on the same display. Wine 8 gave every program started after
// the change the new DPI throughout, but Wine 10's desktop keeps the DPI it started with as the
// screen's: GLFW then sized the window's frame for 96 DPI while Wine drew a frame for 192 inside
// it, leaving 798 x 573 pixels of picture under a caption of Wine's own in an 800 x 600 window.
class TwiceTheDpiTest : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        ASSERT_EQ(setLogPixels("192"), 0);
        ASSERT_EQ(runLauncher({"--restart"}), 0);
    }
    // Back to the prefix's own setting, which gives no value there: 96 DPI, for the tests after
    // this one on the same Wine server.
    void TearDown() override {
        EXPECT_EQ(setLogPixels(""), 0);
        EXPECT_EQ(runLauncher({"--restart"}), 0);
    }

    // Runs the program's launcher with the arguments; its exit status.
    static int runLauncher(const std::vector<std::string>& arguments) {
        const char* launcher = std::getenv(programLauncherVariable);
        ChildStart start;
        start.arguments = {launcher != nullptr ? launcher : ""};
        start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
        ChildProcess child = startChild(start);
        return waitForChild(child).status;
    }

    // Sets the value, or removes it where value is empty, through the program's launcher; the
    // reg tool's exit status.
    static int setLogPixels(const std::string& value) {
        std::vector<std::string> arguments = {"reg",
                                              value.empty() ? "delete" : "add",
                                              "HKCU\\Control Panel\\Desktop",
                                              "/v",
                                              "LogPixels",
                                              "/f"};
        if (!value.empty()) {
            arguments.insert(arguments.end(), {"/t", "REG_DWORD", "/d", value});
        }
        return runLauncher(arguments);
    }
};

TEST_F(TwiceTheDpiTest, ItsWindowKeeps800By600PixelsAndTakesIconsOfTwiceTheSize) {
    Screenshot packageIcon = readPng(DEBIAN_PACKAGE_ICON);
    ASSERT_EQ(packageIcon.width, 64) << DEBIAN_PACKAGE_ICON;
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u) << run.errors();
    int width = 0;
    int height = 0;
    x.windowSize(window, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(waitForNewFrames(x, window, framesOfARunGoingOn)) << "no new frames on screen";
    std::vector<WindowIcon> icons = x.windowIcons(window);
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine(lineEnd));

    ASSERT_NO_FATAL_FAILURE(expectIconSizes(icons, 64, 32));
    EXPECT_LT(meanDifference(icons[0].pixels, packageIcon), 12.0)
        << "the 64-pixel icon is unlike the package icon";
    EXPECT_EQ(pixelsUnlike(icons[1].pixels, shrunk(packageIcon, 32), 1), 0)
        << "pixels of the 32-pixel icon unlike the package icon's";
}
#endif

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
