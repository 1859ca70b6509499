// The real program, started as a user starts it, in a real window on the test's X server.
#include <filesystem>
#include <string>

#include "gl_test_context.h"
#include "program_window.h"

namespace {

namespace fs = std::filesystem;

const char* title = "Tessaravine_Colors";

// Long enough for a sanitizer build on a busy two-core machine to reach its first frames.
constexpr double startSeconds = 30.0;
constexpr double exitSeconds = 15.0;

// The version line the program must print: the same driver's answer, asked here directly.
std::string expectedVersionLine() {
    return std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + "\n";
}

LaunchOptions fromBuildDirectory() {
    return {PROGRAM_PATH, PROGRAM_DIR, {}, {}};
}

class ProgramRunTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(x.connected());
    }

    // Waits for the window, lets a few frames pass, and gives it the keyboard.
    Window showWindow() {
        Window window = x.waitForWindow(title, startSeconds);
        if (window != 0) {
            sleepSeconds(0.5);
            x.focus(window);
        }
        return window;
    }

    XSession x;
};

TEST_F(ProgramRunTest, PrintsTheVersionOpensItsWindowAndEscEndsItWithStatusZero) {
    ProgramRun run(fromBuildDirectory());
    Window window = showWindow();
    ASSERT_NE(window, 0u) << "no window titled " << title;

    EXPECT_EQ(x.windowName(window), title);
    int width = 0;
    int height = 0;
    x.windowSize(window, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(run.running());

    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine());
}

TEST_F(ProgramRunTest, MouseMotionAndScrollingNeitherCrashNorPrint) {
    ProgramRun run(fromBuildDirectory());
    ASSERT_NE(showWindow(), 0u);
    for (int step = 0; step < 20; ++step) {
        x.moveMouseBy(step % 2 == 0 ? 37 : -15, step % 3 == 0 ? -400 : 90);
        sleepSeconds(0.02);
    }
    x.scroll(30);
    x.scroll(-150);
    sleepSeconds(0.3);
    EXPECT_TRUE(run.running());
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    EXPECT_EQ(run.output(), expectedVersionLine());
}

struct FailedStart {
    const char* name;
    LaunchOptions options;
};

class FailedStartTest : public testing::TestWithParam<FailedStart> {};

TEST_P(FailedStartTest, ExitsWithMinusOneAndPrintsNothing) {
    ProgramRun run(GetParam().options);
    EXPECT_EQ(run.waitForExit(exitSeconds), 255);
    EXPECT_EQ(run.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , FailedStartTest,
    testing::Values(
        FailedStart{"NoDisplay", {PROGRAM_PATH, PROGRAM_DIR, {}, {"DISPLAY", "WAYLAND_DISPLAY"}}},
        // The driver then offers no 3.3 core context, so window creation fails.
        FailedStart{"NoCore33Context",
                    {PROGRAM_PATH, PROGRAM_DIR, {{"MESA_GL_VERSION_OVERRIDE", "3.2"}}, {}}}),
    [](const testing::TestParamInfo<FailedStart>& info) { return info.param.name; });

TEST_F(ProgramRunTest, MissingVertexShaderIsReportedAndTheProgramRunsOnUntilEsc) {
    char pattern[] = "/tmp/program_run_test_XXXXXX";
    fs::path folder = mkdtemp(pattern);
    fs::copy_file(fs::path(PROGRAM_DIR) / "Tessaravine_Colors_shader.fs",
                  folder / "Tessaravine_Colors_shader.fs");
    fs::copy(fs::path(PROGRAM_DIR) / "resources", folder / "resources",
             fs::copy_options::recursive);

    LaunchOptions options = fromBuildDirectory();
    options.workDir = folder.string();
    ProgramRun run(options);
    Window window = showWindow();
    ASSERT_NE(window, 0u);
    sleepSeconds(0.5);
    EXPECT_TRUE(run.running());
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);

    std::string output = run.output();
    std::string version = expectedVersionLine();
    ASSERT_EQ(output.rfind(version, 0), 0u) << output;
    std::string afterVersion = output.substr(version.size());
    EXPECT_EQ(afterVersion.rfind("ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ", 0), 0u) << output;
    fs::remove_all(folder);
}

}  // namespace
