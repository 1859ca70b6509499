#include "private_display.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double startSeconds = 20.0;

// Starts a program with its arguments, found on the PATH, its output going to the file
// descriptor given and no other descriptor of the test's but keepFd open in it. A test process
// that dies takes the program with it. Libraries preloaded into the test, such as the sanitizer
// runtime, are not the program's.
ChildProcess startProgram(std::vector<std::string> arguments, int outputFd, int keepFd) {
    ChildStart start;
    start.arguments = std::move(arguments);
    start.searchPath = true;
    start.environment = environmentWith({}, {"LD_PRELOAD"});
    start.outputFd = outputFd;
    start.errorFd = outputFd;
    start.closeOtherDescriptors = true;
    start.keptFd = keepFd;
    start.diesWithParent = true;
    return startChild(start);
}

// What a program wrote to the file, for the reason of its failure.
std::string writtenTo(int fd) {
    std::string text;
    char block[512];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got = read(fd, block, sizeof block); got > 0;
         got = read(fd, block, sizeof block)) {
        text.append(block, static_cast<std::size_t>(got));
    }
    return text.empty() ? "" : "; it said: " + text;
}

const char* const notInstalled = "it could not be started (is it installed?)";

std::string startText(const ChildProcess& program) {
    return program.failedCall == "exec"
               ? notInstalled
               : program.failedCall + " failed: " + std::strerror(program.error);
}

std::string exitText(const ChildExit& ended) {
    if (ended.signal == 0) {
        return ended.status == 127 ? notInstalled
                                   : "it exited with status " + std::to_string(ended.status);
    }
    return std::string("it was ended by signal ") + strsignal(ended.signal);
}

bool windowManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &items, &after, &value) == Success &&
        items == 1;
    XFree(value);
    return found;
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& windowManager) {
    char outputPath[] = "/tmp/private_display_XXXXXX";
    int outputFd = mkstemp(outputPath);
    int numberPipe[2];
    if (outputFd < 0 || pipe(numberPipe) != 0) {
        error_ = std::string("Xvfb: no file for its output: ") + std::strerror(errno);
        return;
    }
    unlink(outputPath);
    // It must not reset when its last client leaves: a test connecting during the reset would be
    // refused.
    server_ = startProgram({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                            "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                           outputFd, numberPipe[1]);
    close(numberPipe[1]);
    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(numberPipe[0]);
    // The number's pipe closes as the server ends: give its exit a moment to be seen.
    std::optional<ChildExit> ended;
    if (server_.pid > 0 && number.empty()) {
        ended = waitForChild(server_, 1.0);
    }
    if (number.empty()) {
        error_ = "Xvfb did not start: ";
        error_ += !server_.failedCall.empty() ? startText(server_)
                  : ended                     ? exitText(*ended) + writtenTo(outputFd)
                                              : "it gave no display number" + writtenTo(outputFd);
        endChild(server_, SIGTERM);
        close(outputFd);
        return;
    }
    name_ = ":" + number;
    if (windowManager.empty()) {
        close(outputFd);
        return;
    }

    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        error_ = "Xvfb on " + name_ + " refused a connection";
        close(outputFd);
        return;
    }
    windowManager_ = startProgram({"env", "DISPLAY=" + name_, windowManager}, outputFd, -1);
    if (!windowManager_.failedCall.empty()) {
        error_ = windowManager + " on " + name_ + " did not start: " + startText(windowManager_);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(startSeconds);
    while (error_.empty() && !windowManagerRuns(display)) {
        if (std::optional<ChildExit> managerEnded = waitForChild(windowManager_, 0.0)) {
            error_ = windowManager + " on " + name_ + " ended: " + exitText(*managerEnded) +
                     writtenTo(outputFd);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = windowManager + " on " + name_ + " did not take the screen within 20 s" +
                     writtenTo(outputFd);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    close(outputFd);
}

PrivateDisplay::~PrivateDisplay() {
    endChild(windowManager_, SIGTERM);
    endChild(server_, SIGTERM);
}
