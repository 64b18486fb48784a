#pragma once

// TPlaylistItemEdit: a read-only edit that holds one playlist item (or
// none) and shows it as "artist - title". Items are put in by dropping
// them on it (the first of the dropped ones; a drag that starts on the
// edit itself is refused); its right button clears the item, its left one
// opens the item's properties. Both buttons are enabled only while an
// item is set. OnItemChange fires after each of the three.
//
// GUI thread only.

#include "Foundation/Interface.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QLineEdit>

#include <functional>

class IInstanceData;
class IPlaylistItem;
class QAction;

class TPlaylistItemEdit : public QLineEdit
{
public:
    using TNotifyEvent = std::function<void(TPlaylistItemEdit* iSender)>;
    // Opens the properties of iItem; true after OK. The default is the
    // item properties dialog, modal, opened on its first page.
    using TEditItemEvent = std::function<bool(TPlaylistItemEdit* iSender, IPlaylistItem* iItem)>;

    TPlaylistItemEdit(QWidget* iOwner, IInstanceData* iInstance);
    ~TPlaylistItemEdit() override;

    IPlaylistItem* Item() const { return fItem.Get(); }
    void SetItem(IPlaylistItem* iItem);

    // The right button, the left button and a drop, as the user makes them.
    void ClearItem();
    void EditItem();
    bool CanDrop(const TPlaylistDropInfo& iInfo) const;
    void Drop(const TPlaylistDropInfo& iInfo);

    QAction* ClearAction() const { return fClearAction; }
    QAction* EditAction() const { return fEditAction; }

    TNotifyEvent OnItemChange;
    TEditItemEvent OnEditItem;

private:
    void UpdateDisplay();
    void ItemChanged();

    IInstanceData* const fInstance;
    TRef<IPlaylistItem> fItem;
    TPlaylistDropTarget* fDropTarget = nullptr;
    QAction* fClearAction = nullptr;
    QAction* fEditAction = nullptr;
};
