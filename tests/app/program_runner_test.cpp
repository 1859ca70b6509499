// The process runner's own failures: a run that cannot start says which call failed and why.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "program_run.h"

namespace {

struct UnstartableRun {
    const char* name;
    LaunchOptions options;
    // The line the run's standard error must hold.
    std::string reason;
};

// Failure messages show the case's name; without this overload GoogleTest would print the struct
// as raw bytes.
void PrintTo(const UnstartableRun& run, std::ostream* out) {
    *out << run.name;
}

class UnstartableRunTest : public testing::TestWithParam<UnstartableRun> {};

TEST_P(UnstartableRunTest, EndsWithStatus127AndSaysWhichCallFailedAndWhy) {
    ProgramRun run(GetParam().options);
    // Two cases name /bin/true, which exits with 0 once it runs, so 127 there tells a failed start
    // from a finished program.
    EXPECT_EQ(run.waitForExit(10.0), 127);
    EXPECT_EQ(run.output(), "");
    // The whole text is compared, final newline included, so a second message or a reason without
    // its path fails too.
    EXPECT_EQ(run.errors(), GetParam().reason);
}

// The empty first argument leaves the suite without a prefix. The lambda makes each name field
// part of a test name, so the names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    , UnstartableRunTest,
    testing::Values(
        UnstartableRun{"MissingExecutable",
                       {"/nonexistent/Tessaravine_Colors", "/", {}, {programLauncherVariable}},
                       "program_run: exec of /nonexistent/Tessaravine_Colors: No such file or "
                       "directory\n"},
        UnstartableRun{"MissingFolder",
                       {"/bin/true", "/nonexistent/folder", {}, {programLauncherVariable}},
                       "program_run: chdir to /nonexistent/folder: No such file or directory\n"},
        UnstartableRun{"MissingLauncher",
                       {"/bin/true", "/", {{programLauncherVariable, "/nonexistent/launcher"}}, {}},
                       "program_run: exec of the launcher /nonexistent/launcher: No such file or "
                       "directory\n"}),
    [](const testing::TestParamInfo<UnstartableRun>& info) { return info.param.name; });

}  // namespace
