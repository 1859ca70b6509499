#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

namespace {

// Windows of other programs come and go while the tree is walked; a request on one that has
// just gone must not end the test process, as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    // Xlib keeps one error handler for the whole process, so this also covers its other
    // connections. Failed requests then show only in the return values of the calls.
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
    // Xlib allocates the name, so it is copied and then released with XFree. A window without a
    // name gives an empty string.
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::pair<std::string, std::string> XSession::windowClass(Window window) {
    XClassHint hint{};
    std::pair<std::string, std::string> result;
    if (XGetClassHint(display_, window, &hint) != 0) {
        result = {hint.res_name != nullptr ? hint.res_name : "",
                  hint.res_class != nullptr ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

std::vector<WindowIcon> XSession::windowIcons(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<WindowIcon> icons;
    // Xlib gives a property of 32-bit items as longs, whatever a long's size.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0,
                           1L << 24, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) != Success ||
        data == nullptr) {
        return icons;
    }
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    // Each icon: its width, its height, then its pixels row by row, each 0xAARRGGBB.
    for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
        unsigned long width = items[at];
        unsigned long height = items[at + 1];
        at += 2;
        if (width == 0 || height == 0 || width * height > count - at) {
            break;
        }
        WindowIcon icon;
        icon.pixels.width = static_cast<int>(width);
        icon.pixels.height = static_cast<int>(height);
        for (unsigned long i = 0; i < width * height; ++i, ++at) {
            unsigned long argb = items[at];
            icon.opaque = icon.opaque && ((argb >> 24) & 0xFF) == 0xFF;
            icon.pixels.rgb.insert(icon.pixels.rgb.end(),
                                   {static_cast<unsigned char>((argb >> 16) & 0xFF),
                                    static_cast<unsigned char>((argb >> 8) & 0xFF),
                                    static_cast<unsigned char>(argb & 0xFF)});
        }
        icons.push_back(std::move(icon));
    }
    XFree(data);
    return icons;
}

namespace {

// Every viewable window under parent with its name, depth first: a window manager puts each
// program's window inside a frame of its own, so it is not always a child of the root.
void listViewableWindows(Display* display, Window parent,
                         std::vector<std::pair<Window, std::string>>& found) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            // Skipping the whole subtree loses nothing, since a window under an unmapped one
            // cannot be viewable.
            continue;
        }
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            found.emplace_back(children[i], name);
            XFree(name);
        }
        // A window is added before those below it, so when two share a title waitForWindow returns
        // the outer one.
        listViewableWindows(display, children[i], found);
    }
    XFree(children);
}

}  // namespace

std::vector<std::pair<Window, std::string>> XSession::viewableWindows() {
    std::vector<std::pair<Window, std::string>> found;
    listViewableWindows(display_, DefaultRootWindow(display_), found);
    return found;
}

Window XSession::waitForWindow(const std::string& title, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The clock is read before each search, so with seconds at 0 the result is 0 without a look at
    // the tree.
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& [window, name] : viewableWindows()) {
            if (name == title) {
                return window;
            }
        }
        sleepSeconds(0.05);
    }
    return 0;
}

std::string XSession::displayName() const {
    return DisplayString(display_);
}

void XSession::windowSize(Window window, int& width, int& height) {
    // Zeroed first, so a failed request leaves a size of 0 by 0 instead of stray values.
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
    // The size comes from an earlier request, and the window may shrink or go in between.
    // XGetImage then fails, and the shot returned is empty, with width and height 0.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return shot;
    }
    // The channel positions come from the visual, not from an assumed byte order.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // Shifting by the mask's trailing zeros brings the channel down to bit 0: pixel 0x334C4C
        // with mask 0x00FF00 gives 0x4C00, then 0x4C = 76. The result fits a byte for masks eight
        // bits wide.
        return static_cast<unsigned char>((pixel & mask) >> __builtin_ctzl(mask));
    };
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            // The same layout as Screenshot::at reads.
            unsigned char* p = &shot.rgb[3 * (static_cast<std::size_t>(y) * width + x)];
            p[0] = channel(pixel, image->red_mask);
            p[1] = channel(pixel, image->green_mask);
            p[2] = channel(pixel, image->blue_mask);
        }
    }
    // This frees the pixel data along with the image structure.
    XDestroyImage(image);
    return shot;
}

void XSession::paint(Window window, Rgb colour) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    const Visual* visual = attributes.visual;
    auto channel = [](int value, unsigned long mask) {
        // The shift binds tighter than the mask, so the value is moved into place first and then
        // cut to its channel. The reverse of capture: 255 with mask 0xFF0000 becomes 0xFF0000.
        return static_cast<unsigned long>(value) << __builtin_ctzl(mask) & mask;
    };
    GC gc = XCreateGC(display_, window, 0, nullptr);
    XSetForeground(display_, gc,
                   channel(colour.r, visual->red_mask) | channel(colour.g, visual->green_mask) |
                       channel(colour.b, visual->blue_mask));
    XFillRectangle(display_, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XFreeGC(display_, gc);
    // Without the sync the fill could wait in Xlib's buffer, and the caller would not know that it
    // came before the frames it waits for.
    XSync(display_, False);
}

void XSession::focus(Window window) {
    // RevertToPointerRoot makes the focus follow the pointer if this window later stops being
    // viewable.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XSession::key(const char* keyName, bool down) {
    // A keycode stands for a physical key, so no Shift is added: a name that needs Shift presses
    // just the bare key.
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
    // The key stays down for a while because a program that reads key states once a frame could
    // miss a press and release between two reads.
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

void XSession::clickCloseButton(Window window) {
    XEvent event{};
    // This is the window manager protocol's close request: nothing is destroyed here, and the
    // program decides how to answer.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XSession::scroll(int clicks) {
    // X reports wheel steps as presses of button 4 for up and 5 for down. scroll(-3) clicks button
    // 5 three times, and 0 sends nothing because the loop does not run.
    unsigned int button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
        sleepSeconds(0.02);
    }
}
