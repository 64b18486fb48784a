#include "GUI/Tools/PlaylistDropTarget.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

TPlaylistDropTarget::TPlaylistDropTarget(IInstanceData* iInstance, QWidget* iControl)
    : QObject(iControl)
    , fInstance(iInstance)
    , fControl(iControl)
{
    iControl->setAcceptDrops(true);
    iControl->installEventFilter(this);
}

TPlaylistDropTarget::~TPlaylistDropTarget() = default;

TPlaylistDropInfo TPlaylistDropTarget::InfoOf(const QMimeData* iData, bool iWithFileItems) const
{
    TPlaylistDropInfo info;
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!iData || !factory)
        return info;
    info.Source = GetDragSourceFromData(iData, &info.SourceControl);
    if (info.Source) {
        if (info.Source->HasDragData(IPlaylist::InterfaceID()))
            info.Items = QueryForced<IPlaylist>(
                info.Source->GetDragData(IPlaylist::InterfaceID())->CloneList().Get());
        return info;
    }
    const TRef<IPlaylist> loaded = factory->CreatePlaylist();
    if (DataObjectHasListData(iData, loaded.Get())) {
        if (LoadListFromDataObject(iData, loaded.Get()))
            info.Items = loaded;
        return info;
    }
    info.Files = LocalFilesOfDrop(iData);
    if (!info.Files.isEmpty() && iWithFileItems) {
        loaded->InsertFilesEx(0, info.Files, factory->GetDefaultImportTasks(), nullptr);
        info.Items = loaded;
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
    auto* event = static_cast<QDropEvent*>(iEvent);
    try {
        const bool drop = type == QEvent::Drop;
        // What the drag holds is read once while it moves over the control.
        if (type == QEvent::DragEnter || !fDragInfo || drop)
            fDragInfo = InfoOf(event->mimeData(), drop);
        TPlaylistDropInfo info = *fDragInfo;
        if (drop)
            fDragInfo.reset();
        info.Modifiers = event->modifiers() | QGuiApplication::queryKeyboardModifiers();
        info.Position = event->position().toPoint();
        bool accept = info.Items || !info.Files.isEmpty();
        if (accept && fOnCanDrop)
            fOnCanDrop(fControl, info, accept);
        if (!accept) {
            event->ignore();
            return true;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (drop && fOnDrop)
            fOnDrop(fControl, info);
    } catch (const Exception& error) {
        fDragInfo.reset();
        event->ignore();
        qWarning("Drop failed: %s", error.what());
        if (type == QEvent::Drop)
            QMessageBox::warning(fControl, QString(), error.Message());
    }
    return true;
}
