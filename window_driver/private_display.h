// An X server of a test's own, so that its windows and injected input reach no one else's display.
#pragma once

#include <string>

#include "child_process.h"

// Xvfb started on a free display number, optionally with a window manager on it, both ended by
// the destructor. error() is empty unless one of them failed to start, and then says which and
// why; name() is empty when the server did not start.
class PrivateDisplay {
  public:
    // windowManager: a program to run on the display once it is up, such as "openbox"; empty
    // for none. Returns once the server accepts connections and, with a window manager, once that
    // has taken the screen (it has set _NET_SUPPORTING_WM_CHECK on the root window).
    explicit PrivateDisplay(const std::string& windowManager = "");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display as DISPLAY names it, ":N".
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

  private:
    std::string name_;
    std::string error_;
    ChildProcess server_;
    ChildProcess windowManager_;
};
