/*
 * Runs the program under test as a child process, its standard output and error going to temporary
 * files, and works its window from outside as a user would, over a separate X connection.
 * ProgramRun owns the child and both files, and every path that learns of the child's end goes
 * through collectExit. XSession finds the window, takes its pixels and sends it input. Faked keys
 * reach whichever window holds the focus, so focus has to come before them; showProgramWindow sets
 * it once the first frame is visible.
 */
#include "program_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The loader searches preloaded libraries in list order, so those already named keep precedence:
// "a.so" in the environment and "b.so" here give "a.so:b.so". An empty variable counts as unset,
// which avoids a leading colon.
std::string preloadAfterCurrent(const std::string& library) {
    const char* current = std::getenv("LD_PRELOAD");
    if (current == nullptr || *current == '\0') {
        return library;
    }
    return std::string(current) + ":" + library;
}

ProgramRun::ProgramRun(const LaunchOptions& options) {
    char path[] = "/tmp/program_output_XXXXXX";
    // mkstemp writes the unique name over the X's in the array itself, so the path is copied only
    // after the call.
    int outputFd = mkstemp(path);
    outputPath_ = path;
    char errorPath[] = "/tmp/program_errors_XXXXXX";
    int errorFd = mkstemp(errorPath);
    errorPath_ = errorPath;
    pid_ = fork();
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
        // Removal follows setting, so a name in both lists ends up unset.
        for (const auto& name : options.unsetEnv) {
            unsetenv(name.c_str());
        }
        // The directory changes before the exec, so a relative executable path is resolved from
        // workDir. The launcher is looked up after the environment edits above, so the options can
        // supply or remove it.
        if (chdir(options.workDir.c_str()) == 0) {
            const char* launcher = std::getenv(programLauncherVariable);
            if (launcher != nullptr && *launcher != '\0') {
                execl(launcher, launcher, options.executable.c_str(), static_cast<char*>(nullptr));
            } else {
                execl(options.executable.c_str(), options.executable.c_str(),
                      static_cast<char*>(nullptr));
            }
        }
        // Reached only when chdir or exec failed; 127 is the shell's status for a command not
        // found. _exit skips the exit handlers and the buffered output that the fork copied from
        // the test process.
        _exit(127);
    }
    close(outputFd);
    close(errorFd);
}

// A positive pid_ means the child has not been reaped yet. After SIGKILL the blocking collect
// reaps it, so no zombie remains.
ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        collectExit(0);
    }
    unlink(outputPath_.c_str());
    unlink(errorPath_.c_str());
}

// With WNOHANG, wait4 returns 0 while the child runs, and nothing changes. Once it is reaped, pid_
// becomes -1, so later calls return true without waiting and no signal goes to a process id the
// system may have reused.
bool ProgramRun::collectExit(int waitOptions) {
    int status = 0;
    rusage usage{};
    if (pid_ > 0 && wait4(pid_, &status, waitOptions, &usage) == pid_) {
        // An exit with 3 gives 3; a death by SIGSEGV, signal 11, gives 139.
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
            // Replaces the 137 (128 + 9) that the SIGKILL above normally leaves, so a timeout
            // reads as -1.
            exitStatus_ = -1;
            break;
        }
        sleepSeconds(0.02);
    }
    return exitStatus_;
}

bool ProgramRun::running() {
    return !collectExit(WNOHANG);
}

namespace {

// Reads what the file holds at the moment of the call, so while the program runs this is only what
// it has written out so far.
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
    return fileText(errorPath_);
}

namespace {

// Windows of other programs come and go while the tree is walked; a request on one that has
// just gone must not end the test process, as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    // Xlib keeps one error handler per process, so this applies to every connection the test
    // process has.
    XSetErrorHandler(ignoreXError);
}

XSession::~XSession() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::string XSession::windowName(Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

// Looks only at direct children of the root window, so a window that a window manager has put
// inside a frame is not found. Returns 0 when the time runs out.
Window XSession::waitForWindow(const std::string& title, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable && windowName(children[i]) == title) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        if (found != 0) {
            return found;
        }
        sleepSeconds(0.05);
    }
    return 0;
}

void XSession::windowSize(Window window, int& width, int& height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

Screenshot XSession::capture(Window window) {
    Screenshot shot;
    int width = 0;
    int height = 0;
    windowSize(window, width, height);
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return shot;
    }
    // The channel positions come from the visual, not from an assumed byte order.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // Shifts by the mask's trailing zero bits: with mask 0xff0000, pixel 0x123456 is shifted
        // by 16 and gives 0x12. The mask must not be zero.
        return static_cast<unsigned char>((pixel & mask) >> __builtin_ctzl(mask));
    };
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            // Three bytes per pixel, top row first: in a picture 800 wide, pixel (2, 1) starts at
            // byte 3 * 802 = 2406.
            unsigned char* p = &shot.rgb[3 * (static_cast<std::size_t>(y) * width + x)];
            p[0] = channel(pixel, image->red_mask);
            p[1] = channel(pixel, image->green_mask);
            p[2] = channel(pixel, image->blue_mask);
        }
    }
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return shot;
}

void XSession::focus(Window window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the request, so input faked afterwards finds the focus
    // already moved.
    XSync(display_, False);
}

// Takes an X keysym name, such as "Escape", and turns it into the key code that XTest needs.
void XSession::key(const char* keyName, bool down) {
    KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keyName));
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XSession::keyDown(const char* keyName) {
    key(keyName, true);
}
void XSession::keyUp(const char* keyName) {
    key(keyName, false);
}

void XSession::tapKey(const char* keyName) {
    keyDown(keyName);
    // Holds the key for 50 ms, about three frames at 60 Hz, so that a program reading key state
    // once a frame can see it down.
    sleepSeconds(0.05);
    keyUp(keyName);
}

void XSession::moveMouseBy(int dx, int dy) {
    XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
    XSync(display_, False);
}

void XSession::resize(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

// Sends the message a window manager sends for its close button, so the program is asked to close
// and can end by itself, unlike with a kill.
void XSession::clickCloseButton(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XSession::scroll(int clicks) {
    // X reports wheel steps as buttons, 4 for up and 5 for down, so -3 sends three press and
    // release pairs of button 5, and 0 sends nothing.
    unsigned int button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
        sleepSeconds(0.02);
    }
}

// A window can be viewable before anything is drawn in it, so this also waits until 99% of its 40
// x 30 corner shows the clear colour. Each wait has its own limit, so the two together can take
// about twice programStartSeconds. Returns 0 if either runs out.
Window showProgramWindow(XSession& x) {
    Window window = x.waitForWindow(programTitle, programStartSeconds);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(programStartSeconds);
    while (window != 0 &&
           x.capture(window).shareNear(0, 0, 40, 30, clearColour, screenTolerance) < 0.99) {
        if (std::chrono::steady_clock::now() > deadline) {
            return 0;
        }
        sleepSeconds(0.05);
    }
    if (window != 0) {
        x.focus(window);
    }
    return window;
}
