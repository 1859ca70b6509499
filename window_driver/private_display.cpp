#include "private_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What the launcher wrote to the file: which of the server and the window manager failed, why,
// and what that one said.
std::string writtenTo(int fd) {
    std::string text;
    char block[512];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got = read(fd, block, sizeof block); got > 0;
         got = read(fd, block, sizeof block)) {
        text.append(block, static_cast<std::size_t>(got));
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

std::string exitText(const ChildExit& ended) {
    if (ended.signal == 0) {
        return "exited with status " + std::to_string(ended.status);
    }
    return std::string("was ended by signal ") + strsignal(ended.signal);
}

// The first line the launcher's command writes, without its newline; empty when it wrote none.
std::string firstLine(int fd) {
    std::string line;
    char c = 0;
    while (true) {
        ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1 || c == '\n') {
            return line;
        }
        line += c;
    }
}

}  // namespace

PrivateDisplay::PrivateDisplay(WindowManager windowManager) {
    char errorPath[] = "/tmp/private_display_XXXXXX";
    int errorFd = mkstemp(errorPath);
    if (errorFd < 0) {
        error_ = std::string("no file for the display's errors: ") + std::strerror(errno);
        return;
    }
    unlink(errorPath);
    int numberPipe[2];
    int holdPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        error_ = std::string("no pipe for the display's name: ") + std::strerror(errno);
        close(errorFd);
        return;
    }
    if (pipe2(holdPipe, O_CLOEXEC) != 0) {
        error_ = std::string("no pipe to hold the display: ") + std::strerror(errno);
        close(numberPipe[0]);
        close(numberPipe[1]);
        close(errorFd);
        return;
    }

    ChildStart start;
    start.arguments = {"bash", PRIVATE_DISPLAY_LAUNCHER};
    if (windowManager == WindowManager::openbox) {
        start.arguments.emplace_back("--window-manager");
    }
    // The launcher's command names the display to this process, then holds it until its input
    // closes: when the destructor closes it, or when this process ends, however it ends.
    start.arguments.insert(start.arguments.end(),
                           {"sh", "-c", "echo \"$DISPLAY\" && exec cat >/dev/null"});
    start.searchPath = true;
    // Libraries preloaded into the test, such as the sanitizer runtime, are not the launcher's,
    // nor those of its server and window manager.
    start.environment = environmentWith({}, {"LD_PRELOAD", "TESSARAVINE_TEST_PRELOAD"});
    start.inputFd = holdPipe[0];
    start.outputFd = numberPipe[1];
    start.errorFd = errorFd;
    start.closeOtherDescriptors = true;
    launcher_ = startChild(start);
    close(holdPipe[0]);
    close(numberPipe[1]);
    holdFd_ = holdPipe[1];
    name_ = firstLine(numberPipe[0]);
    close(numberPipe[0]);

    if (!launcher_.failedCall.empty()) {
        error_ = "bash, which runs " PRIVATE_DISPLAY_LAUNCHER ", did not start: " +
                 launcher_.failedCall + " failed: " + std::strerror(launcher_.error);
    } else if (name_.empty()) {
        // The launcher has failed, and ends once it has said why.
        ChildExit ended = waitForChild(launcher_);
        error_ = writtenTo(errorFd);
        if (error_.empty()) {
            error_ = PRIVATE_DISPLAY_LAUNCHER " named no display and " + exitText(ended);
        }
    }
    close(errorFd);
}

PrivateDisplay::~PrivateDisplay() {
    if (holdFd_ >= 0) {
        close(holdFd_);
    }
    waitForChild(launcher_);
}
