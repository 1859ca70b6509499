#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// The calls a child can fail in before its program runs, by the index the child reports.
enum ChildCall { pipeCall, forkCall, dup2Call, chdirCall, execCall };
const char* const childCalls[] = {"pipe", "fork", "dup2", "chdir", "exec"};

// What a child that cannot become its program writes to its parent before it ends.
struct StartReport {
    int call;
    int error;
};

// Tells the parent which call failed and why, and ends the child with the status a shell gives a
// command it cannot run. Between fork and exec the child calls only what is async-signal-safe.
[[noreturn]] void failStart(int reportFd, ChildCall call) {
    StartReport report{call, errno};
    ssize_t ignored = write(reportFd, &report, sizeof report);
    static_cast<void>(ignored);
    _exit(127);
}

[[noreturn]] void becomeProgram(const ChildStart& start, char* const* argv, char* const* envp,
                                int reportFd) {
    if (start.diesWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
    const int redirected[] = {start.inputFd, start.outputFd, start.errorFd};
    for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
        if (redirected[target] >= 0 && dup2(redirected[target], target) < 0) {
            failStart(reportFd, dup2Call);
        }
    }
    for (int fd : redirected) {
        if (fd > STDERR_FILENO) {
            close(fd);
        }
    }
    if (start.closeOtherDescriptors) {
        // The report's descriptor closes itself as the program starts.
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
            if (fd != start.keptFd && fd != reportFd) {
                close(fd);
            }
        }
    }
    if (!start.workDir.empty() && chdir(start.workDir.c_str()) != 0) {
        failStart(reportFd, chdirCall);
    }
    if (start.searchPath) {
        execvpe(argv[0], argv, envp);
    } else {
        execve(argv[0], argv, envp);
    }
    failStart(reportFd, execCall);
}

// Reaps the child if it has ended (waitOptions WNOHANG) or once it ends (0); true when it has.
bool reap(ChildProcess& child, int waitOptions, ChildExit& ended) {
    if (child.pid <= 0) {
        return true;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child.pid, &status, waitOptions, &usage) != child.pid) {
        return false;
    }
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.peakResidentKilobytes = usage.ru_maxrss;
    child.pid = -1;
    return true;
}

}  // namespace

ChildProcess startChild(const ChildStart& start) {
    ChildProcess child;
    // Everything the child needs is made before the fork, so that the child allocates nothing.
    std::vector<char*> argv;
    for (const std::string& argument : start.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (start.environment) {
        for (const std::string& entry : *start.environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
    }
    // The child reports a failed start on this pipe; a start that succeeds closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        child.failedCall = childCalls[pipeCall];
        child.error = errno;
        return child;
    }
    pid_t pid = fork();
    if (pid == 0) {
        becomeProgram(start, argv.data(), start.environment ? envp.data() : environ, report[1]);
    }
    int forkError = errno;
    close(report[1]);
    StartReport failure{};
    ssize_t got = 0;
    if (pid > 0) {
        do {
            got = read(report[0], &failure, sizeof failure);
        } while (got < 0 && errno == EINTR);
    }
    close(report[0]);
    if (pid < 0) {
        child.failedCall = childCalls[forkCall];
        child.error = forkError;
    } else if (got == static_cast<ssize_t>(sizeof failure)) {
        child.failedCall = childCalls[failure.call];
        child.error = failure.error;
        waitpid(pid, nullptr, 0);
    } else {
        child.pid = pid;
    }
    return child;
}

std::optional<ChildExit> waitForChild(ChildProcess& child, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ChildExit ended;
    while (!reap(child, WNOHANG, ended)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ended;
}

ChildExit waitForChild(ChildProcess& child) {
    ChildExit ended;
    reap(child, 0, ended);
    return ended;
}

ChildExit endChild(ChildProcess& child, int signal) {
    if (child.pid > 0) {
        kill(child.pid, signal);
    }
    return waitForChild(child);
}

std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& set,
    const std::vector<std::string>& unset) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    auto remove = [&environment](const std::string& name) {
        std::string prefix = name + "=";
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&prefix](const std::string& entry) {
                                             return entry.compare(0, prefix.size(), prefix) == 0;
                                         }),
                          environment.end());
    };
    for (const auto& [name, value] : set) {
        remove(name);
        environment.push_back(name + "=" + value);
    }
    for (const std::string& name : unset) {
        remove(name);
    }
    return environment;
}
