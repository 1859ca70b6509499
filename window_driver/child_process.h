// Starts a program in a child process and waits for it to end, for the window driver, the tools
// and the tests.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// How to start a child. A descriptor of -1 leaves the child the parent's own.
struct ChildStart {
    // The program's path, or with searchPath its bare name, then its arguments; never empty.
    std::vector<std::string> arguments;
    // A name without a slash is looked up on the PATH, as a shell does.
    bool searchPath = false;
    // The child's whole environment as NAME=value entries; without one, the parent's.
    std::optional<std::vector<std::string>> environment;
    // The folder the child starts in; empty, the parent's.
    std::string workDir;
    int inputFd = -1;
    int outputFd = -1;
    int errorFd = -1;
    // The child holds no descriptor of the parent's open but its standard three and keptFd, even
    // one not marked close-on-exec.
    bool closeOtherDescriptors = false;
    int keptFd = -1;
    // The child is killed (SIGKILL) when the parent dies, so that a test process that dies leaves
    // no program behind.
    bool diesWithParent = false;
};

// A child started. pid is -1 while none runs: it did not start, or it has been reaped.
struct ChildProcess {
    pid_t pid = -1;
    // The call that kept the program from starting ("pipe", "fork", "dup2", "chdir" or "exec"),
    // empty once it runs, and the errno value that call gave.
    std::string failedCall;
    int error = 0;
};

// How a child ended.
struct ChildExit {
    // The status it exited with (0...255), or -1 when a signal ended it or there was no child.
    int status = -1;
    // The signal that ended it, 0 when it exited.
    int signal = 0;
    // The largest resident size it reached, in kilobytes; -1 with no child.
    long peakResidentKilobytes = -1;
};

// Returns once the child's program runs, or once it has failed to start, and then the child has
// already been reaped.
ChildProcess startChild(const ChildStart& start);

// Reaps the child if it ends within seconds (0: only looks), setting child.pid to -1, and says how
// it ended; nothing while it still runs. With no child, it has ended as ChildExit{} says.
std::optional<ChildExit> waitForChild(ChildProcess& child, double seconds);
// Waits for the child as long as it runs.
ChildExit waitForChild(ChildProcess& child);
// Sends the child a signal (SIGTERM asks it to end, SIGKILL ends it) and waits for it to end.
ChildExit endChild(ChildProcess& child, int signal);

// The parent's environment with the variables of set given their values, then those of unset
// removed, as setenv and unsetenv would leave it.
std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& set,
    const std::vector<std::string>& unset);
