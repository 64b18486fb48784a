#pragma once

// The grids of database playlists.
//
// TDBTextPlaylistTreeView is the plain grid of stored hours that database
// dialogs embed: rows keep playlist order (a header click sorts nothing),
// icons tell items of this database from foreign ones and customised ones
// from library originals, and an edit or a drop into a container marks the
// top-level item customised, so the save stores its own data instead of a
// bare reference to the library item.
//
// TDBMainTextPlaylistTreeView is the Playlist tab's grid: besides the
// standard columns one hidden column per cue-marker type and one column per
// standard attribute (dates in the short date format), a delete confirmation
// by item type (gui, DBMainPlaylist, DeleteConfirmationItemTypes), the items
// the mix editor opens with by mode, and a popup menu for automix,
// containers, skipping and recycling, resetting to library data and mass
// editing.
//
// GUI thread only.

#include "GUI/MixEditorTypes.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"

#include <functional>

class IDBAccess;
class IStandardAttributeList;
class QMenu;
class TDatabaseIconImageList;

class TDBTextPlaylistTreeView : public TTextPlaylistTreeView
{
public:
    TDBTextPlaylistTreeView(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);
    ~TDBTextPlaylistTreeView() override;

    IDBAccess* Database() const { return fDatabase.Get(); }
    int IconColumn() const { return fIconColumn; }
    // The column of the item type (played, skipped) icon; columns 0 and
    // Time keep their own icons before it.
    void SetIconColumn(int iColumn);

    // The icon of a cell as a TDatabaseIcon ordinal, else -1; items of the
    // "itemtype" and "timing" collections come as cItemTypeIconBase and
    // cTimingIconBase plus the value's ordinal.
    static constexpr int cItemTypeIconBase = 1000;
    static constexpr int cTimingIconBase = 2000;
    int ImageIndex(const TListTreeNode& iNode, int iColumn) const;
    // The state icon of column 0 (foreign, customised or original item).
    int StateImageIndex(const TListTreeNode& iNode) const;

    // A double click on an item row; without it the properties dialog opens.
    std::function<void(TDBTextPlaylistTreeView* iSender, TListTreeNode* iNode)> OnNodeDblClick;

    QVariant GetCellImage(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const override;

protected:
    void DoItemEdited(IPlaylistItem* iItem, bool iOK, bool iChanged) override;
    void ItemsInserted(IBaseList* iList, TListTreeNode* iNodeOfList) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;
    bool IsOwnItem(const IPlaylistItem* iItem) const;

private:
    QIcon IconOf(int iIndex) const;

    const TRef<IDBAccess> fDatabase;
    QString fDatabaseUniqueID;
    TDatabaseIconImageList* fImages = nullptr;
    QList<QIcon> fItemTypeImages;
    QList<QIcon> fTimingImages;
    int fIconColumn = 4;
};

class TDBMainTextPlaylistTreeView : public TDBTextPlaylistTreeView
{
public:
    using TOnMixEditorInModeEvent = std::function<void(TDBMainTextPlaylistTreeView* iSender, TMixEditorMode iMode)>;

    TDBMainTextPlaylistTreeView(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext,
                                IInstanceData* iInstance);
    ~TDBMainTextPlaylistTreeView() override;

    QString CurrentStation() const { return fCurrentStation; }
    void SetCurrentStation(const QString& iStation) { fCurrentStation = iStation; }
    int FirstMarkerColumn() const { return fFirstMarkerColumn; }
    int FirstAttributeColumn() const { return fFirstAttributeColumn; }
    TPlaylistItemTypes DeleteConfirmationItemTypes() const { return fDeleteConfirmationItemTypes; }

    TTextPlaylistTreeViewColumns GetDefaultColumns() const override;
    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const override;
    int CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const override;
    bool GetDeleteConfirmation() const override;

    // The items the mix editor opens with in iMode; false (and none) when
    // the mode's rows are not there.
    bool TryGetMixEditorItems(TMixEditorMode iMode, TRef<IPlaylist>& oItems) const;
    TOnMixEditorInModeEvent OnMixEditorInMode;

    // Popup commands, also for the window's actions.
    void MixSelection();
    void MixEntirePlaylist();
    void ResetAutoMix(bool iSelectionOnly);
    void LockSelection(bool iLocked);
    void MixdownSelection();
    void CreateContainer(bool iHook);
    void SetSelectionState(TPlaylistItemState iState);
    void ResetToLibrary();
    void AutoFloat();
    void MassEdit();

    // A new item at the focused row's insertion point (inside its
    // container when the row is one's content); false without a focused row.
    bool InsertAtFocus(IPlaylistItem* iItem);
    bool HasSelectedItems() const { return !SelectedItemNodes().isEmpty(); }
    TListTreeNode* FocusedRow() const { return FocusedNode(); }

    QMenu* MixEditorMenu() const { return fMixEditorMenu; }
    QMenu* AutoMixMenu() const { return fAutoMixMenu; }
    QAction* MenuAction(const QString& iCaption) const;

protected:
    void PopupMenuPopup() override;

private:
    void BuildColumns();
    void BuildPopupMenu();
    QList<IPlaylistItem*> SelectedItems() const;
    // The selected items with their metadata in playlist order.
    TRef<IPlaylist> SelectionInPlaylistOrder() const;
    QList<TListTreeNode*> SelectedItemNodes() const;

    QString fCurrentStation;
    TRef<IStandardAttributeList> fAttributes;
    QStringList fAttributeNames;
    int fFirstMarkerColumn = 0;
    int fFirstAttributeColumn = 0;
    TPlaylistItemTypes fDeleteConfirmationItemTypes;
    QMenu* fMixEditorMenu = nullptr;
    QList<QAction*> fMixEditorModeActions;
    QMenu* fAutoMixMenu = nullptr;
    QList<QAction*> fEntries;
};
