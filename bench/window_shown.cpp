// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-window-shown PROGRAM [ARGUMENT...]: starts the program and prints, to the millisecond,
// how long it took until its first top-level window was mapped on the X server ($DISPLAY), then
// its process id and that window's id; the program is left running, its standard output (where
// the figures go) sent to /dev/null. The map is seen as the server reports it, so the
// figure does not depend on how often anyone polls. Exit 1 when no window came within 20 s.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUp = std::chrono::seconds(20);

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The _NET_WM_PID a window (or, under a window manager, the client inside its frame) names.
std::optional<pid_t> windowPid(xcb_connection_t* connection, xcb_window_t window,
                               xcb_atom_t pidAtom) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    std::optional<pid_t> pid;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
        pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nebrik-window-shown PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "nebrik-window-shown: cannot connect to the X server\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pidAtom = atomNamed(connection, "_NET_WM_PID");
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) dup2(nothing, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        std::perror("nebrik-window-shown: cannot start the program");
        _exit(127);
    }
    while (Clock::now() - start < kGiveUp) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection);
        if (event == nullptr) break;
        const Clock::time_point seen = Clock::now();
        std::optional<pid_t> pid;
        xcb_window_t window = XCB_WINDOW_NONE;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            pid = windowPid(connection, window, pidAtom);
        }
        std::free(event);
        if (pid == child) {
            const auto ms = std::chrono::duration<double, std::milli>(seen - start);
            std::printf("%.1f %d 0x%x\n", ms.count(), int(child), unsigned(window));
            return 0;
        }
    }
    kill(child, SIGTERM);
    return 1;
}
