// A connection to the X server with the keyboard and mouse of a real user, and the pixels of
// its windows.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"

// An icon that a window gives the window manager (_NET_WM_ICON), for its taskbar and its window
// list: its pixels, and whether every one of them is opaque.
struct WindowIcon {
    Screenshot pixels;
    bool opaque = true;
};

// A connection to the X server named by DISPLAY, with the XTest input of a real user.
class XSession {
  public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The viewable window whose name is title, wherever a window manager has put it, waiting
    // up to seconds for it to be mapped; 0 when none appeared.
    Window waitForWindow(const std::string& title, double seconds);
    // Every viewable window that has a name, with its name, from the root down.
    std::vector<std::pair<Window, std::string>> viewableWindows();
    // The display this session is connected to, as DISPLAY names it.
    std::string displayName() const;
    std::string windowName(Window window);
    // The window's X11 class hint: its instance name, then its class name.
    std::pair<std::string, std::string> windowClass(Window window);
    void windowSize(Window window, int& width, int& height);
    // The window's icons, in the order it gives them; none where it gives none.
    std::vector<WindowIcon> windowIcons(Window window);
    Screenshot capture(Window window);
    // Paints the whole window in colour, over whatever its program drew there last.
    void paint(Window window, Rgb colour);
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

// The pause a user leaves between inputs, and the time a window is given to draw after one.
void sleepSeconds(double seconds);
