// Runs the real program in a process of its own and drives its window through the X server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"

struct LaunchOptions {
    std::string executable;
    std::string workDir;
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
};

// Names a program that starts the executable for the run (its only argument), such as a Windows
// program's start under Wine; unset or empty, the executable is started directly.
inline constexpr const char* programLauncherVariable = "PROGRAM_LAUNCHER";

// One run of the program, its standard output and standard error each collected in a file. The
// destructor kills a run that is still going, so a failed test leaves no window behind.
class ProgramRun {
  public:
    explicit ProgramRun(const LaunchOptions& options);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit status (0...255), or -1 when the program was still running after the timeout
    // and had to be killed. The outcome is kept, so a finished run can be asked again.
    int waitForExit(double seconds);
    bool running();
    // Everything the program has written to standard output so far.
    std::string output() const;
    // Everything the program has written to standard error so far.
    std::string errors() const;
    // The process id while the program runs, -1 once it has been reaped.
    pid_t pid() const { return pid_; }
    // The largest resident size the program reached, in kilobytes, once it has been reaped.
    long peakResidentKilobytes() const { return peakResidentKilobytes_; }

  private:
    // Reaps the program if it has ended (waitOptions WNOHANG) or once it ends (0), keeping its
    // exit status; true when it is no longer running.
    bool collectExit(int waitOptions);

    pid_t pid_ = -1;
    int exitStatus_ = -1;
    long peakResidentKilobytes_ = -1;
    std::string outputPath_;
    std::string errorPath_;
};

// A connection to the X server named by DISPLAY, with the XTest input of a real user.
class XSession {
  public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The top-level window whose name is title, waiting up to seconds for it to be mapped;
    // 0 when none appeared.
    Window waitForWindow(const std::string& title, double seconds);
    std::string windowName(Window window);
    void windowSize(Window window, int& width, int& height);
    Screenshot capture(Window window);
    // Gives window the keyboard, as a window manager would on a click.
    void focus(Window window);
    void keyDown(const char* keyName);
    void keyUp(const char* keyName);
    void tapKey(const char* keyName);
    void moveMouseBy(int dx, int dy);
    // Resizes the window, as a user dragging its border through a window manager would.
    void resize(Window window, int width, int height);
    // Asks the window to close, as a window manager does when its close button is clicked.
    void clickCloseButton(Window window);
    // Positive clicks scroll up (away from the user), negative ones down.
    void scroll(int clicks);

  private:
    void key(const char* keyName, bool down);
    Display* display_ = nullptr;
};

void sleepSeconds(double seconds);

// LD_PRELOAD for a child that also loads library: the current preloads stay first, since a
// sanitizer run needs its runtime ahead of every other library.
std::string preloadAfterCurrent(const std::string& library);

// The program's window title, and how long its start may take: long enough for a sanitizer
// build on a busy two-core machine to reach its first frames.
inline constexpr const char* programTitle = "Tessaravine_Colors";
inline constexpr double programStartSeconds = 30.0;
// The clear colour (0.2, 0.3, 0.3) on the 24-bit screen; llvmpipe rounds 0.3 x 255 either way.
inline constexpr Rgb clearColour{51, 76, 76};
inline constexpr int screenTolerance = 3;

// Waits for the program's window and its first frame, then gives it the keyboard; 0 when no
// frame came in time. Keys sent earlier could reach the window before its key callback is set.
// A frame shows the clear colour in the top-left corner, which no object reaches from the
// starting view; before it the window holds whatever the X server left there.
Window showProgramWindow(XSession& x);
