// What the on-air window's tests on a test X server need beside xdotool:
//   X11WindowTool grab <file.png>   the whole screen as a PNG
//   X11WindowTool close <window>    asks the window to close, as a window
//                                   manager does (WM_DELETE_WINDOW); returns
//                                   once the server has passed it on
//   X11WindowTool maximize <window> asks the window manager to maximise it
//                                   (_NET_WM_STATE), as its button does
//   X11WindowTool extents <window>  prints the window manager's frame round
//                                   it: "left right top bottom" (_NET_FRAME_
//                                   EXTENTS; nothing without one)
//   X11WindowTool geometry <window> prints where its client area lies on the
//                                   screen: "x y width height"
//   X11WindowTool wm                exits 0 once a window manager runs
//                                   (_NET_SUPPORTING_WM_CHECK on the root)

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* iConnection, const char* iName)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(iConnection, xcb_intern_atom(iConnection, 0, uint16_t(std::strlen(iName)), iName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

int Close(const char* iWindow)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(std::strtoul(iWindow, nullptr, 0));
    event.type = Atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: the check is a round trip, so the server has handed the event
    // on before the connection goes. A send that was only flushed before the
    // disconnect did not reach the window in about every second close, and
    // on a busy machine in many closes in a row.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&event)));
    const int result = error ? 1 : 0;
    if (error)
        std::fprintf(stderr, "X11WindowTool: the close of window %s failed (X error %d)\n", iWindow, int(error->error_code));
    std::free(error);
    xcb_disconnect(connection);
    return result;
}

int Maximize(const char* iWindow)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(std::strtoul(iWindow, nullptr, 0));
    event.type = Atom(connection, "_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 1; // from an application
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, screen->root,
                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                           reinterpret_cast<const char*>(&event)));
    const int result = error ? 1 : 0;
    std::free(error);
    xcb_disconnect(connection);
    return result;
}

// The 32-bit values of a property, empty when it is not set.
std::vector<uint32_t> CardinalProperty(xcb_connection_t* iConnection, xcb_window_t iWindow, const char* iName)
{
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        iConnection, xcb_get_property(iConnection, 0, iWindow, Atom(iConnection, iName), XCB_ATOM_ANY, 0, 16), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

int Extents(const char* iWindow)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const std::vector<uint32_t> extents =
        CardinalProperty(connection, xcb_window_t(std::strtoul(iWindow, nullptr, 0)), "_NET_FRAME_EXTENTS");
    if (extents.size() == 4)
        std::printf("%u %u %u %u\n", extents[0], extents[1], extents[2], extents[3]);
    xcb_disconnect(connection);
    return 0;
}

int Geometry(const char* iWindow)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t window = xcb_window_t(std::strtoul(iWindow, nullptr, 0));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr);
    const int result = geometry && origin ? 0 : 1;
    if (result == 0)
        std::printf("%d %d %u %u\n", origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    xcb_disconnect(connection);
    return result;
}

int WindowManagerRuns()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const bool runs = !CardinalProperty(connection, screen->root, "_NET_SUPPORTING_WM_CHECK").empty();
    xcb_disconnect(connection);
    return runs ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "maximize") == 0)
        return Maximize(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "extents") == 0)
        return Extents(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "geometry") == 0)
        return Geometry(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "wm") == 0)
        return WindowManagerRuns();
    if (argc != 3 || std::strcmp(argv[1], "grab") != 0) {
        std::fprintf(stderr, "usage: X11WindowTool grab <file.png> | close <window> | maximize <window> | "
                             "extents <window> | geometry <window> | wm\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
