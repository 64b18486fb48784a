#pragma once

// TPlaylistDropTarget: makes a control that is no list view (a player
// panel, a cartwall tile or grid) a target for playlist items: items
// dragged from a view of this process, the playlist formats of other
// processes, and local audio files (file: URLs of regular files only).
// The owner decides with OnCanDrop whether a drag over the control is
// taken and gets the items with OnDrop; what it does with them is its own.
// A drop reports a copy back, so no source deletes anything.
//
// GUI thread only. The target lives as long as its control (a child of it).

#include "Foundation/Interface.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class IInstanceData;
class IPlaylist;
class ISerializableListDragSource;
class QMimeData;
class QWidget;

struct TPlaylistDropInfo
{
    // The source control in this process, or null.
    ISerializableListDragSource* Source = nullptr;
    QObject* SourceControl = nullptr;
    // The dropped items (copies the target may keep), or the local files'
    // items; null when the drag holds neither.
    TRef<IPlaylist> Items;
    QStringList Files;
    Qt::KeyboardModifiers Modifiers;
    // In the control's coordinates.
    QPoint Position;
};

class TPlaylistDropTarget final : public QObject
{
public:
    using TCanDropEvent = std::function<void(QWidget* iSender, const TPlaylistDropInfo& iInfo, bool& ioAccept)>;
    using TDropEvent = std::function<void(QWidget* iSender, const TPlaylistDropInfo& iInfo)>;

    TPlaylistDropTarget(IInstanceData* iInstance, QWidget* iControl);
    ~TPlaylistDropTarget() override;

    // Without a handler every drag with items is taken.
    void SetOnCanDrop(TCanDropEvent iEvent) { fOnCanDrop = std::move(iEvent); }
    void SetOnDrop(TDropEvent iEvent) { fOnDrop = std::move(iEvent); }

    // What a drag of iData holds; the items of files are made only with iWithFileItems.
    TPlaylistDropInfo InfoOf(const QMimeData* iData, bool iWithFileItems) const;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    IInstanceData* const fInstance;
    QPointer<QWidget> fControl;
    TCanDropEvent fOnCanDrop;
    TDropEvent fOnDrop;
    std::optional<TPlaylistDropInfo> fDragInfo;
};
