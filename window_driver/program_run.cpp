/*
 * Forks the program with its output sent to two temporary files, then polls for its end. Every
 * reaping goes through collectExit, which records the outcome and sets pid_ to -1; from then on
 * waitForExit and running answer from the stored state. A start that fails in the parent leaves
 * its reason in startFailure_, while one that fails in the child writes it to the error file, and
 * errors() joins the two.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

std::string preloadAfterCurrent(const std::string& library) {
    const char* current = std::getenv("LD_PRELOAD");
    // An empty variable counts as unset, which avoids a leading colon. With "a.so" preloaded and
    // "b.so" given, the result is "a.so:b.so".
    if (current == nullptr || *current == '\0') {
        return library;
    }
    return std::string(current) + ":" + library;
}

namespace {

// Writes "program_run: what subject: the reason errno gives" to standard error, with nothing but
// write, as a child between fork and exec may.
void reportFailure(const char* what, const char* subject) {
    // Taken before the first write, which could change errno.
    const char* reason = std::strerror(errno);
    for (const char* part : {"program_run: ", what, " ", subject, ": ", reason, "\n"}) {
        ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
        static_cast<void>(ignored);
    }
}

}  // namespace

ProgramRun::ProgramRun(const LaunchOptions& options) {
    char path[] = "/tmp/program_output_XXXXXX";
    int outputFd = mkstemp(path);
    char errorPath[] = "/tmp/program_errors_XXXXXX";
    int errorFd = outputFd < 0 ? -1 : mkstemp(errorPath);
    if (outputFd < 0 || errorFd < 0) {
        startFailure_ = std::string("program_run: mkstemp ") + (outputFd < 0 ? path : errorPath) +
                        " failed: " + std::strerror(errno) + "\n";
        if (outputFd >= 0) {
            close(outputFd);
            unlink(path);
        }
        exitStatus_ = 127;
        return;
    }
    outputPath_ = path;
    errorPath_ = errorPath;
    pid_ = fork();
    if (pid_ < 0) {
        startFailure_ = std::string("program_run: fork failed: ") + std::strerror(errno) + "\n";
        // pid_ is negative here, so waitForExit returns this 127 at once without waiting.
        exitStatus_ = 127;
    }
    if (pid_ == 0) {
        // A test process that dies must not leave its program running on the X server.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(outputFd, STDOUT_FILENO);
        close(outputFd);
        dup2(errorFd, STDERR_FILENO);
        close(errorFd);
        for (const auto& [name, value] : options.setEnv) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        // Runs after the settings, so a name in both lists ends up unset.
        for (const auto& name : options.unsetEnv) {
            unsetenv(name.c_str());
        }
        // A start that fails says why on the run's standard error, where a test shows it, and
        // ends with the status a shell gives a command it cannot run.
        if (chdir(options.workDir.c_str()) != 0) {
            reportFailure("chdir to", options.workDir.c_str());
            _exit(127);
        }
        // Read after the run's own environment changes, so setEnv and unsetEnv can choose or drop
        // the launcher. A relative path is resolved from workDir, the current folder by now.
        const char* launcher = std::getenv(programLauncherVariable);
        if (launcher != nullptr && *launcher != '\0') {
            execl(launcher, launcher, options.executable.c_str(), static_cast<char*>(nullptr));
            // execl returns only when it fails.
            reportFailure("exec of the launcher", launcher);
        } else {
            execl(options.executable.c_str(), options.executable.c_str(),
                  static_cast<char*>(nullptr));
            reportFailure("exec of", options.executable.c_str());
        }
        _exit(127);
    }
    close(outputFd);
    close(errorFd);
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Blocks until the killed process is reaped, so none is left as a zombie.
        collectExit(0);
    }
    unlink(outputPath_.c_str());
    unlink(errorPath_.c_str());
}

bool ProgramRun::collectExit(int waitOptions) {
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, because it also reports the resource usage that holds the peak
    // memory.
    if (pid_ > 0 && wait4(pid_, &status, waitOptions, &usage) == pid_) {
        // A signal's number is added to 128, as shells do: SIGKILL, 9, gives 137.
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        peakResidentKilobytes_ = usage.ru_maxrss;
        pid_ = -1;
    }
    return pid_ <= 0;
}

int ProgramRun::waitForExit(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!collectExit(WNOHANG)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            collectExit(0);
            // Replaces the 137 that collectExit has just stored for the kill, so a timeout can be
            // told from a program killed by something else.
            exitStatus_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitStatus_;
}

bool ProgramRun::running() {
    return !collectExit(WNOHANG);
}

namespace {

// A file that cannot be opened reads as empty text.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::string ProgramRun::output() const {
    return fileText(outputPath_);
}

std::string ProgramRun::errors() const {
    return startFailure_ + fileText(errorPath_);
}
