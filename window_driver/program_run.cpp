#include "program_run.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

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

// The value of the variable in an environment of NAME=value entries; empty without one.
std::string valueIn(const std::vector<std::string>& environment, const std::string& name) {
    std::string prefix = name + "=";
    for (const std::string& entry : environment) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            return entry.substr(prefix.size());
        }
    }
    return "";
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
    ChildStart start;
    start.environment = environmentWith(options.setEnv, options.unsetEnv);
    // The launcher is the one the run's own environment names.
    std::string launcher = valueIn(*start.environment, programLauncherVariable);
    start.arguments = {options.executable};
    if (!launcher.empty()) {
        start.arguments.insert(start.arguments.begin(), launcher);
    }
    start.workDir = options.workDir;
    start.outputFd = outputFd;
    start.errorFd = errorFd;
    // A test process that dies must not leave its program running on the X server.
    start.diesWithParent = true;
    child_ = startChild(start);
    close(outputFd);
    close(errorFd);
    // A start that fails says why before the run's standard error, where a test shows it, and ends
    // with the status a shell gives a command it cannot run.
    if (!child_.failedCall.empty()) {
        std::string call = child_.failedCall;
        if (call == "chdir") {
            call += " to " + options.workDir;
        } else if (call == "exec") {
            call += launcher.empty() ? " of " + options.executable : " of the launcher " + launcher;
        } else {
            call += " failed";
        }
        startFailure_ = "program_run: " + call + ": " + std::strerror(child_.error) + "\n";
        exitStatus_ = 127;
    }
}

ProgramRun::~ProgramRun() {
    endChild(child_, SIGKILL);
    unlink(outputPath_.c_str());
    unlink(errorPath_.c_str());
}

void ProgramRun::keepExit(const ChildExit& ended) {
    exitStatus_ = ended.signal != 0 ? 128 + ended.signal : ended.status;
    peakResidentKilobytes_ = ended.peakResidentKilobytes;
}

bool ProgramRun::collectExit(double seconds) {
    if (child_.pid > 0) {
        if (std::optional<ChildExit> ended = waitForChild(child_, seconds)) {
            keepExit(*ended);
        }
    }
    return child_.pid <= 0;
}

int ProgramRun::waitForExit(double seconds) {
    if (!collectExit(seconds)) {
        keepExit(endChild(child_, SIGKILL));
        exitStatus_ = -1;
    }
    return exitStatus_;
}

bool ProgramRun::running() {
    return !collectExit(0.0);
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
