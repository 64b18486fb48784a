/*
 * Lets a control take playlist drops by filtering its drag events. InfoOf turns the dragged data
 * into a playlist, trying a source control in this process first, then a serialized list, then
 * local files. eventFilter keeps that result in fDragInfo while the drag is over the control, asks
 * fOnCanDrop, and passes an accepted drop to fOnDrop. Files are read a second time at the drop,
 * with the full import tasks.
 */
#include "GUI/Tools/PlaylistDropTarget.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Windows/ProgressForm.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

// The control is also the QObject parent, so the target is destroyed with it. iControl must not be
// null.
TPlaylistDropTarget::TPlaylistDropTarget(IInstanceData* iInstance, QWidget* iControl)
    : QObject(iControl)
    , fInstance(iInstance)
    , fControl(iControl)
{
    iControl->setAcceptDrops(true);
    iControl->installEventFilter(this);
}

TPlaylistDropTarget::~TPlaylistDropTarget() = default;

TPlaylistDropInfo TPlaylistDropTarget::InfoOf(const QMimeData* iData, bool iForDrop, IProgressIndicator* iProgress) const
{
    TPlaylistDropInfo info;
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!iData || !factory)
        return info;
    info.Source = GetDragSourceFromData(iData, &info.SourceControl);
    if (info.Source) {
        if (info.Source->HasDragData(IPlaylist::InterfaceID())) {
            // The drop gets a clone, so it does not work on the list the source handed out.
            info.Items = QueryForced<IPlaylist>(
                info.Source->GetDragData(IPlaylist::InterfaceID())->CloneList().Get());
            info.SourceType = stSource;
        }
        // Returns even when the source has no playlist: a drag from a registered control is not
        // tried as a list or as files.
        return info;
    }
    // The new playlist both names the format to look for and receives the items. If reading fails
    // it is discarded, and the file branch starts with a fresh one.
    const TRef<IPlaylist> loaded = factory->CreatePlaylist();
    if (DataObjectHasListData(iData, loaded.Get())) {
        try {
            if (LoadListFromDataObject(iData, loaded.Get())) {
                info.Items = loaded;
                info.SourceType = stPlaylist;
                return info;
            }
        } catch (const Exception&) {
            // A playlist that does not read may come with the files it names.
        }
    }
    // Folders give their audio files; of the files those the factory reads.
    for (const QString& name : LocalFilesOfDrop(iData, true))
        if (QFileInfo(name).isDir() || factory->IsAudioFile(name) || factory->IsPlaylistFile(name))
            info.Files << name;
    if (!info.Files.isEmpty()) {
        const TRef<IPlaylist> items = factory->CreatePlaylist();
        items->InsertFilesEx(0, info.Files, iForDrop ? factory->GetDefaultImportTasks() : TFileImportTasks{}, iProgress);
        info.Items = items;
        info.SourceType = stFiles;
    }
    return info;
}

bool TPlaylistDropTarget::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched != fControl)
        return false;
    const QEvent::Type type = iEvent->type();
    if (type == QEvent::DragLeave) {
        fDragInfo.reset();
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Enter and move events derive from QDropEvent in Qt, so one cast serves all three types.
    auto* event = static_cast<QDropEvent*>(iEvent);
    const bool drop = type == QEvent::Drop;
    try {
        // What the drag holds is read once while it moves over the control.
        if (type == QEvent::DragEnter || !fDragInfo)
            fDragInfo = InfoOf(event->mimeData(), false);
        // A copy, because the cache is cleared at a drop while the information is still needed
        // below.
        TPlaylistDropInfo info = *fDragInfo;
        if (drop)
            fDragInfo.reset();
        info.Modifiers = event->modifiers() | QGuiApplication::queryKeyboardModifiers();
        info.Buttons = event->buttons();
        info.Position = event->position().toPoint();
        // fOnCanDrop is asked only about a non-empty playlist from a source that allows copying,
        // and answers through accept.
        bool accept = event->possibleActions().testFlag(Qt::CopyAction) && info.SourceType != stNone && info.Items &&
                      info.Items->GetCount() > 0;
        if (accept && fOnCanDrop)
            fOnCanDrop(fControl, info, accept);
        // Runs after fOnCanDrop, so a refused drop starts no import. The result is counted again,
        // as it replaces the items checked above.
        if (accept && drop && info.SourceType == stFiles) {
            // The files again, now with the import tasks a new item gets.
            const TRef<TProgressFormIndicator> progress = MakeRef<TProgressFormIndicator>(
                fControl, false, acAlways, QCoreApplication::translate("Kestrova", "Importing..."), nullptr, fInstance);
            const TPlaylistDropInfo imported = InfoOf(event->mimeData(), true, progress.Get());
            info.Items = imported.Items;
            info.Files = imported.Files;
            accept = info.Items && info.Items->GetCount() > 0;
        }
        if (!accept) {
            event->ignore();
            // True even for a refusal, which keeps the event from the control's own handlers.
            return true;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (drop && fOnDrop)
            fOnDrop(fControl, info);
    } catch (const Exception& error) {
        // With the cache cleared, the next move reads the data again. Errors during a move are
        // only logged; the message box is kept for the drop.
        fDragInfo.reset();
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        qWarning("Drop failed: %s", error.what());
        if (drop)
            QMessageBox::warning(fControl, QString(), error.Message());
    }
    return true;
}
