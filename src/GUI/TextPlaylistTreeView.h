#pragma once

// TTextPlaylistTreeView: a playlist as a plain grid of rows and columns
// (number, start time, IDs, title, artist, duration, file name) instead of
// the skinned on-air view. The database window's playlist tab, the playlist
// editor pages, the mass edit, the merge dialog and the import previews use
// it, some through descendants that add columns or hooks.
//
// Besides the item rows of the list it shows, with the options, containers
// and region containers as sub-trees of their content (one row per defined
// region below a region container), and an underrun row before every
// top-level item that waits for its start. The rows follow the list through
// the list view base's change messages; the child rows and the underrun
// rows are rebuilt at the end of every synchronisation.
//
// Its context (an IStrings of Name=Value lines, may be null) names under
// "ColumnConfigSection" where its column layout is kept ("preferences").
// GUI thread only; reads of the playlist hold its read lock.

#include "DB/GUI/TreeViews/TextPlaylistTreeViewTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "GUI/CoreGUIModuleIntf.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class IInstanceData;
class IPlaylist;
class IPlaylistItem;
class IStrings;
class QAction;

// The kinds of rows besides the item rows (cItemNodeKind).
inline constexpr int cUnderrunNodeKind = 2;
// A region of a region container; the node's Tag is the region (from 1).
inline constexpr int cRegionNodeKind = 3;

class TTextPlaylistTreeView : public TSerializableListTreeView
{
public:
    // Sender, item, the start time to show (var).
    using TGetTimeValueEvent = std::function<void(TTextPlaylistTreeView* iSender, IPlaylistItem* iItem, TDateTime& ioValue)>;

    // Files a drop from another program may bring at once.
    static constexpr int cMaxDroppedFiles = 1000;

    TTextPlaylistTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TTextPlaylistTreeView() override;

    static TTextPlaylistTreeView* CreateWithPlaylist(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                                     IPlaylist* iPlaylist);

    QString ColumnConfigSection() const { return fColumnConfigSection; }
    IPlaylist* Playlist() const { return fPlaylist.Get(); }
    // Shows iList (null: nothing); kept for the callers of the earlier view.
    void SetPlaylist(IPlaylist* iList);

    TTextPlaylistTreeViewOptions PlaylistOptions() const { return fPlaylistOptions; }
    virtual void SetPlaylistOptions(TTextPlaylistTreeViewOptions iValue);
    TGetTimeValueEvent OnGetTimeValue;

    static QString ColumnCaption(TTextPlaylistTreeViewColumn iColumn);
    virtual TTextPlaylistTreeViewColumns GetDefaultColumns() const;
    // Shows exactly the columns of iColumns.
    void UseColumns(TTextPlaylistTreeViewColumns iColumns);

    // Title, " - " and artist when the artist is set and its column
    // hidden; else the title.
    QString TitleOf(const IPlaylistItem* iItem) const;
    // The time of a row as a date-time; negative codes: -1 not calculated,
    // -2 overflow, -3 padded, -4 timing excluded.
    TDateTime GetTimeValue(const TListTreeNode& iNode) const;
    static IPlaylistItem* PlaylistItemOfNode(const TListTreeNode* iNode);
    // The focused item's index in the playlist, else its count.
    int GetInsertIndex() const;

    bool GetInsertionPoint(TListTreeNode* iNode, TDropMode iMode, TListTreeNode*& oNodeOfList, int& oIndex,
                           IBaseList*& oList) const override;
    // A new playlist of the focused item and its previous (next) sibling
    // item, in list order; empty when there is none.
    TRef<IPlaylist> GetFocusedAndPrevious() const;
    TRef<IPlaylist> GetFocusedAndNext() const;
    // The top-level item that holds the focused row and the one after it.
    void GetVTItems(TRef<IPlaylistItem>& oItemA, TRef<IPlaylistItem>& oItemB) const;

    // The properties dialog of the focused item row.
    void EditFocusedItem();
    // Previous/Next of the properties dialog: from the focused row to the
    // previous or next item row of the same parent (wrapping), focused and
    // selected alone; null when the focus did not move or iShown is not the
    // focused row's item.
    TRef<IPlaylistItem> StepFocusedItem(IPlaylistItem* iShown, bool iForward);
    // "Check playlist for errors".
    void CheckForErrors();

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const override;
    int CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const override;
    void keyboardSearch(const QString& iSearch) override;

    // The rows of the popup entries this grid adds.
    QAction* ErrorCheckAction() const { return fMIErrorCheck; }
    QAction* PropertiesAction() const { return fMIProperties; }

protected:
    virtual void DoGetTimeValue(const TListTreeNode& iNode, TDateTime& ioValue) const;
    // Before the properties dialog opens iItem; nothing here.
    virtual void DoBeforeEditItem(IPlaylistItem* /*iItem*/) {}
    // After the properties dialog; nothing here (descendants mark their
    // playlist modified).
    virtual void DoItemEdited(IPlaylistItem* /*iItem*/, bool /*iOK*/, bool /*iChanged*/) {}

    void DoSetList(IBaseList* iList) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void PopupMenuPopup() override;
    IBaseList* GetListOfNode(const TListTreeNode* iNode) const override;
    void ItemsInserted(IBaseList* iList, TListTreeNode* iNodeOfList) override;
    void EndSync() override;
    void ItemChanged(IInterface* iItem, TListTreeNode* iNode) override;
    void ItemMetadataChanged(IInterface* iItem, TListTreeNode* iNode) override;
    void InsertDroppedItems(IBaseList* iTarget, int iIndex, Qt::KeyboardModifiers iModifiers,
                            const ISerializableList* iItems) override;
    bool DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                   Qt::KeyboardModifiers iModifiers) override;
    bool CanDropOther(const QMimeData* iData) const override;
    bool CanStartDrag() const override;
    bool AcceptsForeignDrops() const override;

    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;

private:
    void SyncContainers(TListTreeNode* iParent);
    void SyncContainerNode(TListTreeNode* iNode);
    void UpdateUnderruns();
    void LoadItemTypeColors();
    void InsertItems(IBaseList* iTarget, int iIndex, QList<TRef<IPlaylistItem>> iItems, IPlaylist* iMetadataSource,
                     Qt::KeyboardModifiers iModifiers, TListTreeNode* iNodeOfList);
    TRef<IPlaylist> GetFocusedAndSibling(bool iNext) const;
    TListTreeNode* SiblingItemNode(TListTreeNode* iNode, bool iNext, bool iWrap) const;
    QString ItemHash(const IPlaylistItem* iItem) const;
    QColor ItemColor(const IPlaylistItem* iItem) const;

    QString fColumnConfigSection;
    TRef<IPlaylist> fPlaylist;
    TTextPlaylistTreeViewOptions fPlaylistOptions;
    QAction* fMIErrorCheck = nullptr;
    QAction* fMIProperties = nullptr;
    QStringList fRegions;
    QString fClockFormat;
    TRef<ICoreGUIModule> fCoreGUIModule;
    TPlaylistItemTypeColorArray fItemTypeColors{};
    QString fEditItemOrigHash;
    QString fSearchText;
    QElapsedTimer fSearchTimer;
};
