// What the on-air window's tests on a test X server need beside xdotool:
//   X11WindowTool grab <file.png>   the whole screen as a PNG
//   X11WindowTool close <window>    asks the window to close, as a window
//                                   manager does (WM_DELETE_WINDOW); returns
//                                   once the server has passed it on

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* iConnection, const char* iName)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(iConnection, xcb_intern_atom(iConnection, 0, uint16_t(std::strlen(iName)), iName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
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

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(argv[2]);
    if (argc != 3 || std::strcmp(argv[1], "grab") != 0) {
        std::fprintf(stderr, "usage: X11WindowTool grab <file.png> | close <window>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
