// Does to a window what a reparenting window manager does when it frames it, and stops half-way:
// makes a frame of 1 x 1 pixel 5 pixels right of and below the window, puts the window into it
// and tells the window its new place (a synthetic ConfigureNotify, ICCCM 4.1.5), but never lays
// the frame out. Qt reads the frame at that moment, as it does with a real window manager's.
// The window is in the save set, so that it goes back to the root window when this ends.
// Usage: unlaidframe WINDOW_ID; prints "framed" and waits until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr),
        &std::free);
    if (!geometry || !place)
        return 1;
    const int16_t x = static_cast<int16_t>(place->dst_x + 5);
    const int16_t y = static_cast<int16_t>(place->dst_y + 5);

    const xcb_window_t frame = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, screen->root, x, y, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_save_set(connection, XCB_SET_MODE_INSERT, window);
    xcb_reparent_window(connection, window, frame, 0, 0);
    xcb_map_window(connection, frame);

    xcb_configure_notify_event_t notice;
    std::memset(&notice, 0, sizeof notice);
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.x = x;
    notice.y = y;
    notice.width = geometry->width;
    notice.height = geometry->height;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notice));
    xcb_flush(connection);
    std::puts("framed");
    std::fflush(stdout);
    pause();
    return 0;
}
