#include "wayland_session.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The compositor needs no GPU and no input devices of the machine's: it draws with pixman and
// takes its input from the session's virtual devices alone.
const char* const compositorEnvironment[] = {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                             "WLR_RENDERER=pixman"};

std::uint32_t milliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string shellWord(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Everything a shell command writes to standard output.
std::string outputOf(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, read);
    }
    pclose(pipe);
    return out;
}

// A binary PPM (P6, maxval 255), as grim writes it, into a screenshot; empty when it is not one.
Screenshot fromPpm(const std::string& bytes) {
    Screenshot shot;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    in.get();
    std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    if (magic != "P6" || maxValue != 255 || !in || bytes.size() - in.tellg() < size) {
        return {};
    }
    shot.rgb.assign(bytes.end() - size, bytes.end());
    return shot;
}

int keyCode(const char* keyName) {
    static const std::map<std::string, int> codes = {
        {"Escape", KEY_ESC}, {"r", KEY_R},       {"s", KEY_S},       {"p", KEY_P},
        {"Up", KEY_UP},      {"Down", KEY_DOWN}, {"Left", KEY_LEFT}, {"Right", KEY_RIGHT}};
    auto found = codes.find(keyName);
    return found == codes.end() ? KEY_RESERVED : found->second;
}

// The keymap of a US keyboard, as the compositor's keyboards are given it, in a file that can be
// shared with the compositor.
int keymapFile(std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    char* text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (text != nullptr) {
        // The size a keyboard's keymap is sent with counts its terminating zero.
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) != static_cast<ssize_t>(size)) {
            close(fd);
            fd = -1;
        }
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

}  // namespace

struct WaylandRegistryListener {
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t /*version*/) {
        auto* session = static_cast<WaylandSession*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && session->seat_ == nullptr) {
            session->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            session->keyboardManager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
            session->pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
};

namespace {

const wl_registry_listener registryListener = {WaylandRegistryListener::global,
                                               WaylandRegistryListener::globalRemove};

}  // namespace

WaylandSession::WaylandSession(double scale, bool pointerLock) {
    char folder[] = "/tmp/tessaravine-wayland.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        failure_ = "no runtime folder could be made";
        return;
    }
    runtimeDir_ = folder;
    std::string config = runtimeDir_ + "/sway.config";
    // Integer pixels, whatever the scale; no X server, and no borders, so that the window's
    // rectangle is its picture.
    std::ofstream(config) << "output * resolution " << std::lround(waylandOutputWidth * scale)
                          << "x" << std::lround(waylandOutputHeight * scale) << " scale " << scale
                          << "\n"
                          << "xwayland disable\n"
                          << "default_border none\n"
                          << "default_floating_border none\n"
                          << "for_window [title=\".*\"] floating enable\n"
                          << "seat * pointer_constraint " << (pointerLock ? "enable" : "disable")
                          << "\n";

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string entry = *variable;
        if (entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
            entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("WLR_", 0) != 0) {
            environment.push_back(entry);
        }
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
    environment.insert(environment.end(), std::begin(compositorEnvironment),
                       std::end(compositorEnvironment));
    std::string log = runtimeDir_ + "/sway.log";
    ChildStart start;
    start.arguments = {"sway", "-c", config};
    start.searchPath = true;
    start.environment = std::move(environment);
    start.inputFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    start.outputFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    start.errorFd = start.outputFd;
    bool opened = start.inputFd >= 0 && start.outputFd >= 0;
    int openError = errno;
    if (opened) {
        compositor_ = startChild(start);
    }
    for (int fd : {start.inputFd, start.outputFd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (compositor_.pid < 0) {
        failure_ = std::string("sway could not be started: ") +
                   std::strerror(opened ? compositor_.error : openError);
        return;
    }

    // sway names its sockets once it listens on them; a busy machine may take seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waylandDisplay_.empty() || ipcSocket_.empty()) {
        for (const auto& entry : fs::directory_iterator(runtimeDir_)) {
            std::string name = entry.path().filename().string();
            if (entry.is_socket() && name.rfind("wayland-", 0) == 0) {
                waylandDisplay_ = name;
            } else if (entry.is_socket() && name.rfind("sway-ipc.", 0) == 0) {
                ipcSocket_ = entry.path().string();
            }
        }
        if (waitForChild(compositor_, 0.0)) {
            std::ostringstream said;
            said << std::ifstream(log).rdbuf();
            failure_ = "sway ended as it started; it said:\n" + said.str();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "sway named no sockets within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    display_ = wl_display_connect((runtimeDir_ + "/" + waylandDisplay_).c_str());
    if (display_ == nullptr) {
        failure_ = "no connection to sway's Wayland socket";
        return;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    wl_display_roundtrip(display_);
    if (seat_ == nullptr || keyboardManager_ == nullptr || pointerManager_ == nullptr) {
        failure_ = "sway offers no seat, virtual keyboard or virtual pointer";
        return;
    }
    std::uint32_t size = 0;
    int keymap = keymapFile(size);
    if (keymap < 0) {
        failure_ = "no US keymap could be compiled";
        return;
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, seat_);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
    ::close(keymap);
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, seat_);
    sync();
}

WaylandSession::~WaylandSession() {
    if (keyboard_ != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (pointer_ != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer_);
    }
    if (pointerManager_ != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
    }
    if (keyboardManager_ != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(keyboardManager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_disconnect(display_);
    }
    endChild(compositor_, SIGTERM);
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        fs::remove_all(runtimeDir_, ignored);
    }
}

void WaylandSession::addTo(LaunchOptions& options) const {
    options.setEnv.emplace_back("WAYLAND_DISPLAY", waylandDisplay_);
    options.setEnv.emplace_back("XDG_RUNTIME_DIR", runtimeDir_);
    options.unsetEnv.push_back("DISPLAY");
}

std::string WaylandSession::ask(const std::string& arguments) {
    return outputOf("swaymsg -s " + shellWord(ipcSocket_) + " " + arguments + " 2>&1");
}

WaylandWindow WaylandSession::window(const std::string& title) {
    WaylandWindow found;
    std::string filter =
        ".. | objects | select(.name? == $title and .pid? != null) | "
        "[.rect.x, .rect.y, .rect.width, .rect.height, (.app_id // \"\"), "
        "(.shell // \"\")] | @tsv";
    std::istringstream row(
        ask("-r -t get_tree | jq -r --arg title " + shellWord(title) + " " + shellWord(filter)));
    if (row >> found.x >> found.y >> found.width >> found.height) {
        row.get();
        std::getline(row, found.appId, '\t');
        std::getline(row, found.shell);
        found.found = true;
        found.title = title;
    }
    return found;
}

WaylandWindow WaylandSession::waitForWindow(const std::string& title, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        WaylandWindow found = window(title);
        if (found.found || std::chrono::steady_clock::now() > deadline) {
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Screenshot WaylandSession::capture(const WaylandWindow& window) {
    if (!window.found) {
        return {};
    }
    std::ostringstream geometry;
    geometry << window.x << "," << window.y << " " << window.width << "x" << window.height;
    // At the output's own scale, then one pixel of it for each logical pixel, at the logical
    // pixel's centre: grim's own scaling down to 1 would blend the window's edges with what lies
    // beside it.
    Screenshot output =
        fromPpm(outputOf("WAYLAND_DISPLAY=" + shellWord(runtimeDir_ + "/" + waylandDisplay_) +
                         " grim -t ppm -g " + shellWord(geometry.str()) + " - 2>/dev/null"));
    if (output.rgb.empty()) {
        return output;
    }
    Screenshot shot;
    shot.width = window.width;
    shot.height = window.height;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    for (int y = 0; y < shot.height; ++y) {
        int outputY = std::min(output.height - 1, (2 * y + 1) * output.height / (2 * shot.height));
        for (int x = 0; x < shot.width; ++x) {
            int outputX = std::min(output.width - 1, (2 * x + 1) * output.width / (2 * shot.width));
            auto from = output.rgb.begin() +
                        (static_cast<std::ptrdiff_t>(outputY) * output.width + outputX) * 3;
            std::copy(from, from + 3,
                      shot.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * shot.width + x) * 3);
        }
    }
    return shot;
}

void WaylandSession::sync() {
    if (display_ != nullptr) {
        wl_display_roundtrip(display_);
    }
}

void WaylandSession::key(const char* keyName, bool down) {
    zwp_virtual_keyboard_v1_key(
        keyboard_, milliseconds(), keyCode(keyName),
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    sync();
}

void WaylandSession::keyDown(const char* keyName) {
    key(keyName, true);
}

void WaylandSession::keyUp(const char* keyName) {
    key(keyName, false);
}

void WaylandSession::tapKey(const char* keyName) {
    key(keyName, true);
    key(keyName, false);
}

void WaylandSession::movePointerTo(int x, int y) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, milliseconds(), static_cast<std::uint32_t>(x),
                                            static_cast<std::uint32_t>(y), waylandOutputWidth,
                                            waylandOutputHeight);
    zwlr_virtual_pointer_v1_frame(pointer_);
    sync();
}

void WaylandSession::movePointerBy(int dx, int dy) {
    zwlr_virtual_pointer_v1_motion(pointer_, milliseconds(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(pointer_);
    sync();
}

void WaylandSession::scroll(int clicks) {
    // A wheel's click moves 15 units along the axis, whose positive direction is down.
    int direction = clicks > 0 ? -1 : 1;
    for (int i = 0; i < std::abs(clicks); ++i) {
        zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(pointer_, milliseconds(),
                                              WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(15 * direction), direction);
        zwlr_virtual_pointer_v1_frame(pointer_);
        sync();
    }
}

void WaylandSession::close(const std::string& title) {
    ask(shellWord("[title=\"" + title + "\"]") + " kill");
}
