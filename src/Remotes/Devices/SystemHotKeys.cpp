/*
 * Grabs a list of shortcuts on the X root window and reports presses by list index. Activate turns
 * each shortcut into a key code and modifier mask, grabs it and starts a thread that waits on the
 * X connection and a wake pipe; Dispatch matches presses against the grabs and calls the handler
 * on that thread. Deactivate joins the thread before it touches the connection, so the two do not
 * use it at once. The handler must not call Activate or Deactivate, since both join the thread it
 * runs on.
 */
#include "Remotes/Devices/SystemHotKeys.h"

#include "Foundation/Exceptions.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Xlib reports a refused grab through a process-wide handler; the one
// grabbing thread at a time records it here.
std::mutex gGrabLock;
int gGrabError = 0;

// Replaces Xlib's default handler, which would end the program on a refused grab. A later error
// overwrites an earlier one, so one code is left for the four grabs of a key.
int RecordGrabError(Display*, XErrorEvent* iEvent)
{
    gGrabError = iEvent->error_code;
    return 0;
}

unsigned int ModifierMask(TShortCut iShortCut)
{
    unsigned int mask = 0;
    if (iShortCut & scShift)
        mask |= ShiftMask;
    if (iShortCut & scCtrl)
        mask |= ControlMask;
    if (iShortCut & scAlt)
        mask |= Mod1Mask;
    return mask;
}

// Caps Lock and Num Lock must not keep a hot key from working.
constexpr unsigned int cLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class TX11SystemHotKeys final : public ISystemHotKeys
{
public:
    // Destroying a std::thread that is still joinable terminates the program, so the thread has to
    // be stopped here.
    ~TX11SystemHotKeys() override { Deactivate(); }

    // A refused key is reported and the others stay active. After an exception, the next
    // Deactivate or the destructor releases what was already opened.
    void Activate(const QList<TShortCut>& iShortCuts, THotKeyEvent iOnHotKey, THotKeyRefused iOnRefused) override
    {
        Deactivate();
        fDisplay = XOpenDisplay(nullptr);
        if (!fDisplay)
            throw EMessage(QStringLiteral("Unable to open the X display for system-wide hot keys"));
        fOnHotKey = std::move(iOnHotKey);
        const Window root = DefaultRootWindow(fDisplay);
        for (const TShortCut shortCut : iShortCuts) {
            TGrab grab;
            grab.Modifiers = ModifierMask(shortCut);
            const KeySym symbol = ShortCutToKeySym(shortCut);
            grab.KeyCode = symbol ? XKeysymToKeycode(fDisplay, symbol) : 0;
            // Appended even without a key code: the position in fGrabs is the index reported to
            // the handler and must match iShortCuts.
            fGrabs.append(grab);
            if (grab.KeyCode == 0) {
                if (iOnRefused)
                    iOnRefused(shortCut, QStringLiteral("no such key"));
                continue;
            }
            // Held while the process-wide handler is swapped and gGrabError is read. iOnRefused
            // below runs under this lock too, so it must not activate another set.
            const std::lock_guard lock(gGrabLock);
            gGrabError = 0;
            XErrorHandler previous = XSetErrorHandler(RecordGrabError);
            for (const unsigned int locks : cLockMasks)
                XGrabKey(fDisplay, grab.KeyCode, grab.Modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
            // Grab requests are only queued, and errors arrive later. The sync brings the server's
            // answers in while RecordGrabError is still installed.
            XSync(fDisplay, False);
            XSetErrorHandler(previous);
            if (gGrabError != 0 && iOnRefused)
                iOnRefused(shortCut, gGrabError == BadAccess ? QStringLiteral("held by another program")
                                                             : QStringLiteral("X error %1").arg(gGrabError));
        }
        XSelectInput(fDisplay, root, KeyPressMask);
        XFlush(fDisplay);
        if (pipe(fWakePipe) != 0) {
            fWakePipe[0] = fWakePipe[1] = -1;
            throw EMessage(QStringLiteral("Unable to start the hot key thread"));
        }
        fStop.store(false);
        fThread = std::thread([this] { ReadLoop(); });
    }

    void Deactivate() override
    {
        if (fThread.joinable()) {
            // The flag is set before the byte is written, so the woken thread finds it set and
            // leaves its loop.
            fStop.store(true);
            const char wake = 0;
            (void)!write(fWakePipe[1], &wake, 1);
            fThread.join();
        }
        for (int& fd : fWakePipe) {
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
        if (fDisplay) {
            const Window root = DefaultRootWindow(fDisplay);
            for (const TGrab& grab : fGrabs) {
                if (grab.KeyCode == 0)
                    continue;
                for (const unsigned int locks : cLockMasks)
                    XUngrabKey(fDisplay, grab.KeyCode, grab.Modifiers | locks, root);
            }
            XCloseDisplay(fDisplay);
            fDisplay = nullptr;
        }
        fGrabs.clear();
        fOnHotKey = nullptr;
    }

private:
    struct TGrab
    {
        unsigned int KeyCode = 0;
        unsigned int Modifiers = 0;
    };

    void ReadLoop()
    {
        pollfd fds[2] = {{ConnectionNumber(fDisplay), POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
        while (!fStop.load()) {
            // Events already read into Xlib's queue do not make the socket readable, so the queue
            // must be drained before poll, or a press could wait there.
            while (!fStop.load() && XPending(fDisplay) > 0) {
                XEvent event;
                XNextEvent(fDisplay, &event);
                if (event.type == KeyPress)
                    Dispatch(event.xkey);
            }
            if (fStop.load())
                break;
            poll(fds, 2, 1000);
        }
    }

    void Dispatch(const XKeyEvent& iEvent)
    {
        // Drops the lock bits that the extra grabs let through: Ctrl with Num Lock arrives as 4 +
        // 16 = 20 and is compared as 4.
        const unsigned int modifiers = iEvent.state & (ShiftMask | ControlMask | Mod1Mask);
        for (int index = 0; index < fGrabs.size(); ++index) {
            const TGrab& grab = fGrabs.at(index);
            if (grab.KeyCode != 0 && grab.KeyCode == iEvent.keycode && grab.Modifiers == modifiers && fOnHotKey)
                fOnHotKey(index);
        }
    }

    Display* fDisplay = nullptr;
    QList<TGrab> fGrabs;
    THotKeyEvent fOnHotKey;
    int fWakePipe[2] = {-1, -1};
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

} // namespace

std::unique_ptr<ISystemHotKeys> CreateX11SystemHotKeys()
{
    return std::make_unique<TX11SystemHotKeys>();
}
