// A private headless Wayland compositor with the keyboard and mouse of a real user, and the pixels
// of its windows.
#pragma once

#include <string>

#include "child_process.h"
#include "program_run.h"
#include "screenshot.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A window as the compositor's tree shows it, its place and size in the output's logical
// coordinates (the output's pixels divided by its scale).
struct WaylandWindow {
    bool found = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string title;
    std::string appId;
    // "xdg_shell" for a native Wayland window, "xwayland" for an X11 one.
    std::string shell;
};

// sway on one headless output, rendered in software (no GPU is needed), with a keyboard and a
// pointer of its own on the compositor's seat for the whole session: a virtual keyboard with the
// US keymap of a real one, and a virtual pointer. The output's logical size is 1200 x 900 at any
// scale, and the program's window floats at the size it asks for, as on a desktop that does not
// tile. The compositor ends with the session.
class WaylandSession {
  public:
    // scale: the output's scale, 1 or more (2 for a HiDPI laptop's screen, 1.5 for a fractional
    // one). Without pointerLock, the compositor refuses every window's request to lock the
    // pointer, as some do.
    explicit WaylandSession(double scale, bool pointerLock = true);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // True once the compositor runs and both devices are on its seat; else failure() says why.
    bool started() const { return keyboard_ != nullptr && pointer_ != nullptr; }
    const std::string& failure() const { return failure_; }

    // Makes a run's program open its window on this compositor, and on no X server.
    void addTo(LaunchOptions& options) const;

    // The window titled title, as the compositor's tree has it now; found is false without one.
    WaylandWindow window(const std::string& title);
    // The same, waiting up to seconds for the window to appear.
    WaylandWindow waitForWindow(const std::string& title, double seconds);
    // The output's picture of the window, one pixel for each logical pixel: at scale 1 as the
    // output shows it, at a larger scale the output's pixel at each logical pixel's centre; empty
    // when it cannot be taken.
    Screenshot capture(const WaylandWindow& window);

    // Key names as the tests use them: "Escape", "r", "s", "p", "Up", "Down", "Left", "Right".
    void keyDown(const char* keyName);
    void keyUp(const char* keyName);
    void tapKey(const char* keyName);
    // Moves the pointer to a point of the output, in logical coordinates.
    void movePointerTo(int x, int y);
    // Moves the mouse by a distance, which a window that has locked the pointer receives as
    // relative motion.
    void movePointerBy(int dx, int dy);
    // Turns the wheel by whole clicks; positive clicks scroll up (away from the user).
    void scroll(int clicks);
    // Asks the window titled title to close, as the compositor's kill binding does.
    void close(const std::string& title);

  private:
    void key(const char* keyName, bool down);
    // The compositor's answer to a swaymsg command line (its words after "swaymsg -s SOCKET").
    std::string ask(const std::string& arguments);
    // Sends the requests made so far and waits until the compositor has handled them.
    void sync();

    std::string runtimeDir_;
    std::string waylandDisplay_;
    std::string ipcSocket_;
    std::string failure_;
    ChildProcess compositor_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;

    friend struct WaylandRegistryListener;
};

// The output's logical size, at every scale.
inline constexpr int waylandOutputWidth = 1200;
inline constexpr int waylandOutputHeight = 900;
