/*
 * Runs an inotify loop on a worker thread and posts one queued callback to the GUI thread for each
 * batch of events it drains. The constructor starts Execute, which keeps the map from watch
 * descriptor to folder path in a TInotify and sleeps in poll on two handles, inotify and the stop
 * event. Stop sets the flag, writes the event and joins, so the destructor closes the event and
 * frees the receiver only after the thread has ended.
 */
#include "GUI/Browsers/FileSystemWatcherThread.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Names only: writing to a file's contents raises no event. IN_ONLYDIR makes the watch fail for
// anything but a folder.
constexpr uint32_t cWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ONLYDIR;
// A subtree beyond this many folders is watched as far as it goes: the
// kernel's per-user watch limit is shared with every other program.
constexpr int cMaxWatches = 8192;

class TInotify
{
public:
    TInotify() : fHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~TInotify()
    {
        if (fHandle >= 0)
            close(fHandle);
    }
    int Handle() const { return fHandle; }

    // The kernel returns the same descriptor for a folder already watched, so a repeated Add
    // replaces its path instead of taking a second entry. That renews the path of a folder renamed
    // inside the tree.
    bool Add(const QString& iPath)
    {
        if (fFolders.size() >= cMaxWatches)
            return false;
        const int watch = inotify_add_watch(fHandle, QFile::encodeName(iPath).constData(), cWatchMask);
        if (watch < 0)
            return false;
        fFolders.insert(watch, iPath);
        return true;
    }
    // Adds only what lies below iPath; the caller adds iPath itself. Links are not followed, so a
    // link to a parent cannot make it loop.
    void AddTree(const QString& iPath)
    {
        QDirIterator folders(iPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                             QDirIterator::Subdirectories);
        while (folders.hasNext() && fFolders.size() < cMaxWatches)
            Add(folders.next());
    }
    QString FolderOf(int iWatch) const { return fFolders.value(iWatch); }
    void Forget(int iWatch) { fFolders.remove(iWatch); }

private:
    int fHandle;
    QHash<int, QString> fFolders;
};

} // namespace

TFileSystemWatcherThread::TFileSystemWatcherThread(const QString& iPath, std::function<void()> iOnChange,
                                                   bool iSubtree)
    : fPath(iPath)
    , fSubtree(iSubtree)
    , fOnChange(std::move(iOnChange))
    , fReceiver(std::make_unique<QObject>())
    , fStopEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    fThread = std::thread([this] { Execute(); });
}

TFileSystemWatcherThread::~TFileSystemWatcherThread()
{
    Stop();
    if (fStopEvent >= 0)
        close(fStopEvent);
    // Deleting the receiver drops the calls still queued for it.
    fReceiver.reset();
}

void TFileSystemWatcherThread::Stop()
{
    fTerminated.store(true);
    if (fStopEvent >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fStopEvent, &one, sizeof(one));
    }
    if (fThread.joinable())
        fThread.join();
    fWatching.store(false);
}

void TFileSystemWatcherThread::Execute()
{
    // Linux allows 15 characters for a thread name, and this one fills them exactly.
    pthread_setname_np(pthread_self(), "FileSystemWatch");
    TInotify notify;
    if (notify.Handle() < 0 || fStopEvent < 0 || !notify.Add(fPath))
        return;
    if (fSubtree)
        notify.AddTree(fPath);
    fWatching.store(true);
    alignas(inotify_event) char buffer[16 * 1024];
    while (!fTerminated.load()) {
        pollfd handles[2] = {{fStopEvent, POLLIN, 0}, {notify.Handle(), POLLIN, 0}};
        const int ready = poll(handles, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || handles[0].revents != 0 || (handles[1].revents & POLLIN) == 0)
            break;
        bool changed = false;
        bool gone = false;
        // The handle is non-blocking, so this reads until the queue is empty and a burst ends in
        // one call.
        for (;;) {
            const ssize_t length = read(notify.Handle(), buffer, sizeof(buffer));
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Events vary in length: a 16-byte header with a 16-byte name field moves offset
                // by 32. Advancing before the checks lets the continue below go on to the next
                // event.
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED) {
                    notify.Forget(event->wd);
                    continue;
                }
                // Only the loss of the root ends the watch, after its call is queued; the loss of
                // a subfolder is an ordinary change.
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && notify.FolderOf(event->wd) == fPath)
                    gone = true;
                changed = true;
                if (fSubtree && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    event->len > 0) {
                    // A folder moved in may already hold subfolders, so its whole tree is added.
                    const QString folder = notify.FolderOf(event->wd) + u'/' + QFile::decodeName(event->name);
                    notify.Add(folder);
                    notify.AddTree(folder);
                }
            }
        }
        if (changed)
            QMetaObject::invokeMethod(fReceiver.get(), fOnChange, Qt::QueuedConnection);
        if (gone)
            break;
    }
    fWatching.store(false);
}
