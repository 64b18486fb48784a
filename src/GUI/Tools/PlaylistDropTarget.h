#pragma once

// TPlaylistDropTarget: makes a control that is no list view (a player
// panel, a cartwall tile or grid) a target for playlist items, read from
// a drag in this order, the first that holds something winning: items
// dragged from a view of this process, the playlist formats of other
// processes ("Kestrova Playlist", then its JSON form; one that does not
// read falls through to the files), and local files and folders (file:
// URLs; folders give their audio files). Text, remote URLs and anything
// else are refused.
//
// While a drag moves, files are items made without import tasks; the drop
// makes them again with the default tasks under an "Importing..." progress
// window. The owner decides with OnCanDrop whether a drag over the control
// is taken (the keys and buttons held are in the info; they never change
// the effect) and gets the items with OnDrop; what it does with them is its
// own. Copy is the only effect: a source that allows only moving is
// refused, and no source deletes anything. A drop that ends with no items
// (only files the factory rejects) is refused and raises no OnDrop; a
// failing drop is shown and refused.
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
class IProgressIndicator;
class ISerializableListDragSource;
class QMimeData;
class QWidget;

enum TPlaylistDragSourceType
{
    stNone,     // nothing usable
    stSource,   // items from a view of this process
    stPlaylist, // a playlist in the clipboard formats
    stFiles     // local files
};

struct TPlaylistDropInfo
{
    TPlaylistDragSourceType SourceType = stNone;
    // The source control in this process, or null.
    ISerializableListDragSource* Source = nullptr;
    QObject* SourceControl = nullptr;
    // The dropped items (copies the target may keep), or the local files'
    // items; null for stNone.
    TRef<IPlaylist> Items;
    QStringList Files;
    Qt::KeyboardModifiers Modifiers;
    // The mouse buttons held; none for a drag of another program under X11,
    // whose protocol does not carry them (the keys are asked of the server).
    Qt::MouseButtons Buttons;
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

    // What a drag of iData holds; files become items with the factory's
    // default import tasks only with iForDrop (under iProgress), else with none.
    TPlaylistDropInfo InfoOf(const QMimeData* iData, bool iForDrop, IProgressIndicator* iProgress = nullptr) const;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    IInstanceData* const fInstance;
    QPointer<QWidget> fControl;
    TCanDropEvent fOnCanDrop;
    TDropEvent fOnDrop;
    std::optional<TPlaylistDropInfo> fDragInfo;
};
