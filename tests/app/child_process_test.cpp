// Child processes as the window driver, the tools and the tests start them: a start that fails
// says which call failed and leaves no child; one that succeeds runs the program with the
// descriptors, environment and folder asked for, and is waited for, with or without a deadline.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace {

// Names each parameterised case after its own name field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A start of a program that is not the test's, with none of the test's preloads: the sanitizer
// runtime would judge the program's own leaks.
ChildStart withoutPreloads(const std::vector<std::string>& arguments) {
    ChildStart start;
    start.arguments = arguments;
    start.environment = environmentWith({}, {"LD_PRELOAD"});
    return start;
}

ChildStart shellRunning(const std::string& script) {
    return withoutPreloads({"/bin/sh", "-c", script});
}

// An unlinked file that holds what a child writes, and gives it back.
struct CapturedText {
    std::FILE* file = std::tmpfile();
    CapturedText() = default;
    CapturedText(const CapturedText&) = delete;
    CapturedText& operator=(const CapturedText&) = delete;
    ~CapturedText() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    int fd() const { return file == nullptr ? -1 : fileno(file); }
    std::string text() const {
        std::string read;
        std::rewind(file);
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            read += static_cast<char>(c);
        }
        return read;
    }
};

struct FailedChildStart {
    const char* name;
    std::vector<std::string> arguments;
    bool searchPath;
    std::string workDir;
    bool closeOtherDescriptors;
    const char* failedCall;
};

void PrintTo(const FailedChildStart& start, std::ostream* out) {
    *out << start.name;
}

class FailedChildStartTest : public testing::TestWithParam<FailedChildStart> {};

TEST_P(FailedChildStartTest, SaysWhichCallFailedAndWhyAndLeavesNoChild) {
    ChildStart start;
    start.arguments = GetParam().arguments;
    start.searchPath = GetParam().searchPath;
    start.workDir = GetParam().workDir;
    start.closeOtherDescriptors = GetParam().closeOtherDescriptors;
    ChildProcess child = startChild(start);
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.failedCall, GetParam().failedCall);
    EXPECT_EQ(child.error, ENOENT);
}

INSTANTIATE_TEST_SUITE_P(
    , FailedChildStartTest,
    testing::Values(
        FailedChildStart{"MissingProgram", {"/nonexistent/program"}, false, "", false, "exec"},
        // A bare name is a path in the folder the child starts in, unless the PATH is searched.
        FailedChildStart{"BareNameNotSearched", {"true"}, false, "/", false, "exec"},
        FailedChildStart{
            "NameOnNoPathFolder", {"tessaravine-no-such-program"}, true, "", false, "exec"},
        FailedChildStart{
            "MissingFolder", {"/bin/true"}, false, "/nonexistent/folder", false, "chdir"},
        // The failure's report must outlive the closing of the parent's other descriptors.
        FailedChildStart{
            "MissingProgramAfterClosing", {"/nonexistent/program"}, false, "", true, "exec"}),
    caseName<FailedChildStart>);

struct Ending {
    const char* name;
    const char* script;
    int status;
    int signal;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class EndingTest : public testing::TestWithParam<Ending> {};

TEST_P(EndingTest, IsReportedOnceTheChildIsReaped) {
    ChildProcess child = startChild(shellRunning(GetParam().script));
    ASSERT_GT(child.pid, 0) << child.failedCall;
    std::optional<ChildExit> ended = waitForChild(child, 10.0);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->status, GetParam().status);
    EXPECT_EQ(ended->signal, GetParam().signal);
    EXPECT_GT(ended->peakResidentKilobytes, 0);
    EXPECT_EQ(child.pid, -1);
}

INSTANTIATE_TEST_SUITE_P(, EndingTest,
                         testing::Values(Ending{"ExitsWithZero", "exit 0", 0, 0},
                                         Ending{"ExitsWithThree", "exit 3", 3, 0},
                                         Ending{"EndedByASignal", "kill -TERM $$", -1, SIGTERM}),
                         caseName<Ending>);

TEST(ChildProcess, FindsABareNameOnThePath) {
    ChildStart start = withoutPreloads({"true"});
    start.searchPath = true;
    ChildProcess child = startChild(start);
    ASSERT_GT(child.pid, 0) << child.failedCall;
    EXPECT_EQ(waitForChild(child).status, 0);
}

TEST(ChildProcess, StillRunningAtTheDeadlineIsLeftRunningUntilEnded) {
    ChildProcess child = startChild(shellRunning("exec sleep 30"));
    ASSERT_GT(child.pid, 0) << child.failedCall;
    EXPECT_FALSE(waitForChild(child, 0.2).has_value());
    EXPECT_GT(child.pid, 0);
    ChildExit ended = endChild(child, SIGKILL);
    EXPECT_EQ(ended.signal, SIGKILL);
    EXPECT_EQ(child.pid, -1);
    // Once reaped there is nothing left to end.
    EXPECT_EQ(endChild(child, SIGKILL).signal, 0);
}

TEST(ChildProcess, RunsWithTheDescriptorsEnvironmentAndFolderGiven) {
    CapturedText input;
    CapturedText output;
    CapturedText errors;
    ASSERT_TRUE(input.fd() >= 0 && output.fd() >= 0 && errors.fd() >= 0);
    std::fputs("a line in\n", input.file);
    std::fflush(input.file);
    std::rewind(input.file);
    ChildStart start = shellRunning(
        "read line; echo \"$line|$CHILD_GREETING|$(pwd)\"; echo to errors >&2; "
        "test -z \"${HOME+set}\"");
    start.environment = environmentWith({{"CHILD_GREETING", "hello"}}, {"LD_PRELOAD", "HOME"});
    start.workDir = "/tmp";
    start.inputFd = input.fd();
    start.outputFd = output.fd();
    start.errorFd = errors.fd();
    ChildProcess child = startChild(start);
    ASSERT_GT(child.pid, 0) << child.failedCall;
    EXPECT_EQ(waitForChild(child).status, 0) << "HOME was not removed";
    EXPECT_EQ(output.text(), "a line in|hello|/tmp\n");
    EXPECT_EQ(errors.text(), "to errors\n");
}

struct DescriptorCase {
    const char* name;
    bool closeOtherDescriptors;
    // What the child finds of the kept descriptor and of another one of the parent's.
    const char* found;
};

void PrintTo(const DescriptorCase& descriptors, std::ostream* out) {
    *out << descriptors.name;
}

class DescriptorTest : public testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorTest, TheChildHoldsTheParentsDescriptorsAsAsked) {
    CapturedText kept;
    CapturedText other;
    CapturedText output;
    ASSERT_TRUE(kept.fd() >= 0 && other.fd() >= 0 && output.fd() >= 0);
    ChildStart start =
        shellRunning("for fd in " + std::to_string(kept.fd()) + " " + std::to_string(other.fd()) +
                     "; do test -e /proc/$$/fd/$fd && echo open || echo closed; done");
    start.outputFd = output.fd();
    start.closeOtherDescriptors = GetParam().closeOtherDescriptors;
    start.keptFd = kept.fd();
    ChildProcess child = startChild(start);
    ASSERT_GT(child.pid, 0) << child.failedCall;
    EXPECT_EQ(waitForChild(child).status, 0);
    EXPECT_EQ(output.text(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(, DescriptorTest,
                         testing::Values(DescriptorCase{"AllInherited", false, "open\nopen\n"},
                                         DescriptorCase{"OthersClosed", true, "open\nclosed\n"}),
                         caseName<DescriptorCase>);

struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
    // The entries of the variable the case is about, in the environment made.
    std::vector<std::string> entries;
};

void PrintTo(const EnvironmentCase& environment, std::ostream* out) {
    *out << environment.name;
}

class EnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentTest, IsTheParentsAsSetenvAndUnsetenvWouldLeaveIt) {
    ASSERT_EQ(setenv("CHILD_INHERITED", "parent", 1), 0);
    std::vector<std::string> environment = environmentWith(GetParam().set, GetParam().unset);
    unsetenv("CHILD_INHERITED");
    std::vector<std::string> entries;
    std::copy_if(environment.begin(), environment.end(), std::back_inserter(entries),
                 [](const std::string& entry) { return entry.rfind("CHILD_", 0) == 0; });
    EXPECT_EQ(entries, GetParam().entries);
    EXPECT_NE(std::find_if(environment.begin(), environment.end(),
                           [](const std::string& entry) { return entry.rfind("PATH=", 0) == 0; }),
              environment.end())
        << "the parent's other variables are kept";
}

INSTANTIATE_TEST_SUITE_P(
    , EnvironmentTest,
    testing::Values(
        EnvironmentCase{"Inherited", {}, {}, {"CHILD_INHERITED=parent"}},
        EnvironmentCase{"Replaced", {{"CHILD_INHERITED", "child"}}, {}, {"CHILD_INHERITED=child"}},
        EnvironmentCase{"LastSetWins",
                        {{"CHILD_ADDED", "1"}, {"CHILD_ADDED", "2"}},
                        {"CHILD_INHERITED"},
                        {"CHILD_ADDED=2"}},
        EnvironmentCase{
            "UnsetAfterSet", {{"CHILD_ADDED", "1"}}, {"CHILD_ADDED", "CHILD_INHERITED"}, {}},
        // A name that only begins another variable's name leaves that variable alone.
        EnvironmentCase{"PrefixNotRemoved", {}, {"CHILD_INHERIT"}, {"CHILD_INHERITED=parent"}}),
    caseName<EnvironmentCase>);

}  // namespace
