/*
 * Starts Xvfb, learns its display number through a pipe, and can then run a window manager on that
 * display, polling until it has announced itself. Both children write to one unlinked temporary
 * file, which is read back only to explain a failed start. A pid member is set to -1 once its
 * process has been reaped, so the destructor signals only processes that are still its own to
 * stop.
 */
#include "private_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Limits the wait for the window manager only; the read of the display number has no time limit.
constexpr double startSeconds = 20.0;

// Starts a program with its arguments, its output going to the file descriptor given; -1 when
// fork fails. A test process that dies takes the program with it. Libraries preloaded into the
// test, such as the sanitizer runtime, are not the program's.
pid_t startProgram(const char* const* arguments, int outputFd, int keepFd) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        unsetenv("LD_PRELOAD");
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        // Runs after the two dup2 calls, since outputFd is normally among the descriptors closed
        // here. keepFd survives for the server's display number; -1 matches none, so nothing extra
        // is kept.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepFd) {
                close(fd);
            }
        }
        execvp(arguments[0], const_cast<char* const*>(arguments));
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

// What a program wrote to the file, for the reason of its failure.
std::string writtenTo(int fd) {
    std::string text;
    char block[512];
    // The children inherited this descriptor and share its file offset, which their writing left
    // at the end, so reading has to rewind first.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got = read(fd, block, sizeof block); got > 0;
         got = read(fd, block, sizeof block)) {
        text.append(block, static_cast<std::size_t>(got));
    }
    return text.empty() ? "" : "; it said: " + text;
}

// The guard matters because kill with -1 would signal every process the user may signal. Waiting
// afterwards leaves no zombie.
void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// With WNOHANG, waitpid gives 0 while the process runs. A true result means it has been reaped, so
// the pid must not be signalled again.
bool exited(pid_t pid, int& status) {
    return waitpid(pid, &status, WNOHANG) == pid;
}

std::string exitText(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 127
                   ? "it could not be started (is it installed?)"
                   : "it exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return std::string("it was ended by signal ") + strsignal(WTERMSIG(status));
}

bool windowManagerRuns(Display* display) {
    // True asks only for an atom that already exists: None means no client has named the property
    // yet, so no window manager can have set it.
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
    std::string fd = std::to_string(numberPipe[1]);
    // It must not reset when its last client leaves: a test connecting during the reset would be
    // refused.
    const char* server[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                            "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    server_ = startProgram(server, outputFd, numberPipe[1]);
    // The parent's copy of the write end must go, or the read below would never see end of file if
    // the server died silently.
    close(numberPipe[1]);
    std::string number;
    char c = 0;
    // The server ends its number with a newline: "7\n" gives number "7" and the name ":7".
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(numberPipe[0]);
    int status = 0;
    // The number's pipe closes as the server ends: give its exit a moment to be seen.
    bool ended = false;
    // At most 100 waits of 10 ms, about one second.
    for (int wait = 0; server_ > 0 && number.empty() && !ended && wait < 100; ++wait) {
        ended = exited(server_, status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (server_ < 0 || number.empty()) {
        error_ = "Xvfb did not start: ";
        error_ += server_ < 0 ? std::string("fork failed: ") + std::strerror(errno)
                  : ended     ? exitText(status) + writtenTo(outputFd)
                              : "it gave no display number" + writtenTo(outputFd);
        if (!ended) {
            stop(server_);
        }
        server_ = -1;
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
    std::string displayVariable = "DISPLAY=" + name_;
    // Going through env sets DISPLAY for the window manager alone and leaves the test's own
    // environment unchanged. env replaces itself with the manager, so the pid stays valid for it.
    const char* manager[] = {"env", displayVariable.c_str(), windowManager.c_str(), nullptr};
    windowManager_ = startProgram(manager, outputFd, -1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(startSeconds);
    while (!windowManagerRuns(display)) {
        if (exited(windowManager_, status)) {
            error_ = windowManager + " on " + name_ + " ended: " + exitText(status) +
                     writtenTo(outputFd);
            windowManager_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The manager is still running here, so its pid is kept for the destructor to stop.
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
    // The window manager is a client of the server, so it goes first.
    stop(windowManager_);
    stop(server_);
}
