// An X server of a test's own, so that its windows and injected input reach no one else's display.
#pragma once

#include <string>

#include "child_process.h"

// Whether a window manager takes the display, as on a desktop: openbox, which frames each window.
enum class WindowManager { none, openbox };

// Xvfb started on a free display number by scripts/private_display.sh, optionally with a window
// manager on it, both ended by the destructor or as the test process ends, however it ends.
// error() is empty unless one of them failed to start, and then says which and why; name() is
// empty when the server did not start.
class PrivateDisplay {
  public:
    // Returns once the server accepts connections and, with a window manager, once that has taken
    // the screen.
    explicit PrivateDisplay(WindowManager windowManager = WindowManager::none);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display as DISPLAY names it, ":N".
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

  private:
    std::string name_;
    std::string error_;
    ChildProcess launcher_;
    // The launcher's standard input: it keeps the display until this closes.
    int holdFd_ = -1;
};
