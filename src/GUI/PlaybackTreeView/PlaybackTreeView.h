#pragma once

// The skinned grid of one playlist of the playout: one owner-drawn row per
// playlist item, plus an underrun row above each item whose playlist runs
// short before it. The view is bound for its life to one playback control
// and follows it through the control's, its players' and its items' change
// messages, delivered to its own GUI-thread queue (one full
// synchronisation per delivered batch of structural changes).
//
// It is a QAbstractScrollArea of its own: the rows are records in a vector
// (TPlaylistNodeData), found by item through a hash of the items' object
// IDs, and their heights are kept in a prefix-sum tree, so the row at a
// scroll position and the position of a row are found in log time even
// with tens of thousands of rows of different heights.
//
// GUI thread only, but for the album-art worker, which shares only the
// work list (under its mutex) and answers by posting
// MSG_PLAYBACKTREEVIEW_ALBUMART_WORKDONE to the view's queue.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/FontConfig.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/MixEditorTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "GUI/Peakmeter.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewSkin.h"
#include "GUI/PlaybackTreeViewTypes.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Playout/PlayerSnapshot.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ICoreGUIModule;
class IItemEditingService;
class IInstanceData;
class IPlaybackControl;
class IPlaylist;
class IPlaylistItem;
class IPlaylistItemMetadata;
class IPlayerControl;
class IPlaylistPlayerControl;
class ISkinManager;
class IBaseList;
class QAction;
class QMenu;
class TSimpleThread;
class TVCLMessageQueue;
struct TMessageRec;

// The geometry of one row, relative to the row's top-left corner; a
// rectangle whose Left is -1 is none.
struct TNodeLayout
{
    int TotalHeight = 0;
    std::array<QRect, 27> ColumnRect;
    std::array<QRect, 3> AreaRect;
    TLayoutAreas VisibleAreas;
    QRect SplitTitleRect;
    QRect SplitArtistRect;

    TNodeLayout();
    // Moves every rectangle that is one by iOrigin.
    void Translate(const QPoint& iOrigin);
};

// What a row shows of its item and metadata, read in one go under the
// playlist's read lock whenever the row's cache is invalid (a change
// message, a synchronisation); the painters read only this and the
// players' copy, so repainting a row takes no playout lock.
struct TRowValues
{
    TPlaylistItemState State = pisNormal;
    TPlaylistItemStatusFlags Flags;
    TColor ItemColor = clNone;
    bool Padding = false;
    TTiming Timing = TTiming(0);
    TPlaylistItemType ItemType = pitUnknown;
    // "prebuffer_ok" or "prebuffer_warning" once a source control is built; empty else.
    QString PrebufferBadge;
    bool AutoMixLocked = false;
    bool HasSnapshot = false;
    bool Linked = false;
    QString Title;
    QString Artist;
    QString EndType;
    // The time column's text (the underrun row's start for an underrun row).
    QString StartTime;
    // The ramp countdowns from the cue-in, for a row whose item no player holds.
    QString Ramp;
    std::array<QString, 8> Attributes;
    std::array<QString, 8> Dynamic;
    bool IsBreak = false;
    double SinceLastBreak = 0.0;
    double DisplayDuration = 0.0;
    // Of an underrun row: how long the playlist runs short.
    double Underrun = 0.0;

    bool operator==(const TRowValues&) const = default;
};

struct TPlaylistNodeData
{
    TPlaylistNodeType NodeType = ntItem;
    bool Marked = false;
    bool CacheValid = false;
    TRef<IPlaylistItem> Item;
    TRef<IPlaylistItemMetadata> Metadata;
    TPlayerState State = psEmpty;
    int InPlayer = -1;
    TPeakmeterState PeakmeterState;
    bool CanExpand = false;
    bool Expanded = false;
    QRect IconRect, ExpandIconRect, EditIconRect, LinkIconRect;
    TNodeSkin SkinCache;
    bool SkinCacheValid = false;
    TNodeLayout LayoutCache;
    bool LayoutCacheValid = false;
    int LayoutCacheLastWidth = -1;
    bool AlbumArtProcessed = false;
    bool AlbumArtFound = false;
    QString AlbumArtMimeType;
    QByteArray AlbumArtData;
    // The picture, decoded by the album-art worker.
    QImage AlbumArtImage;
    bool IconCacheValid = false;
    QImage IconCacheImage;
    bool IconCacheImageOK = false;
    // The side the cache was made for.
    int IconCacheSize = -1;
    bool DataCacheValid = false;
    QString DataCacheContent;
    QString DataCacheComment;
    // Valid with CacheValid, and while the view's times generation is still
    // TimesRead.
    TRowValues Values;
    quint64 TimesRead = 0;
    // Whether the row on screen shows Values, or will once the repaint asked
    // for is done: set by painting the whole row and by a repaint of each of
    // its cells that differ; reading Values again clears it.
    bool ValuesOnScreen = false;

    // The view's own row state.
    bool Selected = false;
    // -1: not measured.
    int Height = -1;
};
using PPlaylistNodeData = TPlaylistNodeData*;

struct TAlbumArtInfo
{
    bool WorkDone = false;
    QString Filename;
    bool HasAlbumArt = false;
    QString MimeType;
    QByteArray Data;
    // Decoded on the worker (at most cAlbumArtImageSize square), never on the GUI thread.
    QImage Image;
};

// What the painting shows of one player, copied by the update tick from
// the player's published snapshot; neither takes a playout lock.
struct TPlayerPaintInfo
{
    TPlayerState State = psEmpty;
    TRef<IPlaylistItem> Item;
    QString Caption;
    QString Color;
    bool PFL = false;
    bool IsNext = false;
    // Playing or fading.
    bool Active = false;
    bool ItemCueable = false;
    // Of the on-air source.
    bool Cueable = false;
    bool Growing = false;
    // The player's end-of-file warning, seconds.
    double EOFWarning = 0.0;
    TProgressBarValues Progress;
    TCueCountdownValues Countdown;
    double CountdownPosition = 0.0;
    TLevelState Levels;
    QString Ramp;
};

// Row heights with prefix sums (a Fenwick tree over the row order).
class TRowHeightTree
{
public:
    void Reset(const std::vector<int>& iHeights);
    int Count() const { return int(fHeights.size()); }
    void Set(int iRow, int iHeight);
    int Height(int iRow) const { return fHeights[size_t(iRow)]; }
    // The top of row iRow (the sum of the heights before it).
    qint64 Top(int iRow) const;
    qint64 Total() const { return Top(Count()); }
    // The row that covers iY; -1 outside all rows.
    int RowAt(qint64 iY) const;

private:
    std::vector<int> fHeights;
    std::vector<qint64> fTree;
};

class IBulkChangeMessagePayload;

class TPlaybackTreeView : public QAbstractScrollArea, public ISerializableListDragSource
{
public:
    // The most rows a view keeps (larger playlists show their start).
    static constexpr int cMaxRows = 1000000;
    // At most this many album-art entries wait for the worker at once.
    static constexpr int cMaxAlbumArtWork = 256;
    // The album-art pictures are decoded at most this large.
    static constexpr int cAlbumArtImageSize = 256;

    TPlaybackTreeView(QWidget* iOwner, IPlaybackControl* iPlaybackControl, IInterface* iContext,
                      IInstanceData* iInstance);
    ~TPlaybackTreeView() override;

    QString GetObjectInfo() const { return QStringLiteral("TPlaybackTreeView"); }
    IPlaybackControl* PlaybackControl() const { return fPlaybackControl.Get(); }
    IPlaylist* Playlist() const { return fPlaylist.Get(); }

    // ---- rows ----
    int RowCount() const { return int(fRows.size()); }
    PPlaylistNodeData GetPlaylistNodeData(int iRow) const;
    int RowOf(const TPlaylistNodeData* iNode) const;
    PPlaylistNodeData NodeOfItem(const IPlaylistItem* iItem) const;
    PPlaylistNodeData NodeOfObjectID(TObjectID iID) const;
    PPlaylistNodeData FocusedNode() const { return fFocusedNode; }
    void SetFocusedNode(PPlaylistNodeData iNode);
    void SetSelected(PPlaylistNodeData iNode, bool iSelected);
    void ClearSelection();
    TRef<IPlaylistItem> GetFocusedItem() const;
    TRef<IPlaylistItemMetadata> GetFocusedMetadata() const;
    int GetFocusedIndex() const;
    // Rectangle of a row in viewport coordinates.
    QRect RowRect(int iRow) const;
    int RowAt(int iViewportY) const;
    const TRowHeightTree& Heights() const { return fHeights; }
    void ScrollToRow(int iRow, bool iCenter);

    // ---- the list protocol of the synchronisation ----
    void BeginSync();
    void EndSync();
    TRef<IPlaylistItem> GetListItemOfNode(const TPlaylistNodeData* iNode) const;
    void InitNodeWithListItem(PPlaylistNodeData iNode, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata);
    void SetMetadata(PPlaylistNodeData iNode, IPlaylistItemMetadata* iMetadata);
    bool IsSorted() const { return false; }
    bool IsItemNode(const TPlaylistNodeData* iNode) const { return iNode && iNode->NodeType == ntItem; }

    void InitItemNode(PPlaylistNodeData iNode, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata);
    // Re-runs the row's initialisation: caches invalid, texts rebuilt,
    // height measured again.
    void ReinitNode(PPlaylistNodeData iNode);
    void UpdateNodeState(PPlaylistNodeData iNode);
    void RefreshRows();
    void RepaintNode(const TPlaylistNodeData* iNode);

    // ---- synchronisation ----
    void SyncWithPlaylist();
    void ForceUpdate() { SyncWithPlaylist(); }
    void RefreshUnderrunRows();
    TRef<IPlaylist> GetSelection() const;
    TRef<IPlaylist> GetFocusedAndPrevious() const;
    TRef<IPlaylist> GetFocusedAndNext() const;
    TRef<IPlaylist> GetFocusedAndPreviousAndNext() const;
    void GetVTItems(TRef<IPlaylistItem>& oA, TRef<IPlaylistItem>& oB) const;
    bool GetCurrentInsertionPoint(int& oIndex) const;
    void SelectItems(const QList<TRef<IPlaylistItem>>& iItems);
    // How many full synchronisations ran (for tests of batching).
    int SyncCount() const { return fSyncCount; }
    bool SyncPending() const { return fSyncPending; }

    // ---- skin ----
    void LoadSkin();
    const TNodeSkin& GetNodeSkin(PPlaylistNodeData iNode);
    bool GetNodeSkinValue(const TPlaylistNodeData* iNode, TSkinSelector& oSelector,
                          TPlaylistFontCategory iFontCategory) const;
    void ApplyNodeFont(PPlaylistNodeData iNode, TPlaylistFontCategory iCategory, bool iUseSelectionColor,
                       QFont& ioFont, TColor& oColor);
    const QList<TLayoutColumn>& LayoutColumnOrder() const { return fLayoutColumnOrder; }
    TLayoutColumn AutoSizeColumn() const { return fAutoSizeColumn; }
    struct TLayoutColumnInfo
    {
        int Width = 100;
        int Padding = 4;
        TLayoutColumnAlignment Alignment = lcaCenter;
        int Left = 0;
        int ActualWidth = 0;
    };
    struct TLayoutAreaInfo
    {
        int MarginLeft = 0;
        int MarginRight = 0;
    };
    const TLayoutColumnInfo& ColumnInfo(TLayoutColumn iColumn) const { return fLayoutColumnInfo[size_t(iColumn)]; }
    const TLayoutAreaInfo& AreaInfo(TLayoutArea iArea) const { return fLayoutAreaInfo[size_t(iArea)]; }
    QString HeaderCaption(TLayoutColumn iColumn) const { return fHeaderCaptions[size_t(iColumn)]; }
    QString CustomColumnMapping(TLayoutColumn iColumn) const { return fCustomColumnMapping[size_t(iColumn)]; }
    int GlobalDimension(TGlobalDimensionType iType) const { return fGlobalDimensions[size_t(iType)]; }
    bool HeaderVisible() const { return fShowHeader; }
    int HeaderHeight() const { return fShowHeader ? fHeaderHeight : 0; }
    const QFont& OverlayFont() const { return fOverlayFont; }
    QString TitleSeparator() const { return fTitleSeparator; }
    QString ContentSeparator() const { return fContentSeparator; }
    bool SkinDebugMode() const { return fSkinDebugMode; }

    // ---- layout ----
    TNodeLayout GetNodeLayout(PPlaylistNodeData iNode, int iWidth);
    // Of a row in the viewport: where its cells go, and their layout there.
    QRect CellsRect(const QRect& iRowRect) const;
    TNodeLayout PlacedRowLayout(PPlaylistNodeData iNode, const QRect& iRowRect);
    void UpdateColumnPositions();
    // The width rows are laid out for.
    int RowLayoutWidth() const;

    // ---- row caches and album art ----
    void UpdateNodeData(PPlaylistNodeData iNode);
    void UpdateArtwork();
    // The album-art work list's size (for tests).
    int AlbumArtWorkCount() const;
    // Draw flags of a text: end-ellipsis and no-prefix, right-to-left reading
    // (and right alignment when asked) for Hebrew and Arabic text while the
    // instance's right-to-left option is on.
    quint32 GetTextDrawFlags(const QString& iText, bool iAlignRight) const;
    bool IsRightToLeft(const QString& iText) const;

    // ---- options ----
    TPlaylistGUIOptions Options() const { return fOptions; }
    void SetOptions(TPlaylistGUIOptions iValue);
    TProgressBarOptions ProgressBarOptions() const { return fProgressBarOptions; }
    QString TimeFormatDuration() const { return fTimeFormatDuration; }
    QString TimeFormatRamp() const { return fTimeFormatRamp; }
    QString TimeFormatRampOverlay() const { return fTimeFormatRampOverlay; }
    QString TimeFormatEOFWarningOverlay() const { return fTimeFormatEOFWarningOverlay; }
    QString ClockFormat() const { return fClockFormat; }
    QString AutoCommentFormat() const { return fAutoCommentFormat; }
    QString RampSeparator() const { return fRampSeparator; }
    QString AccessibilityFormat() const { return fAccessibilityFormat; }
    // What a screen reader says for a row: an item row's text expanded from
    // AccessibilityFormat, "Underrun" for an underrun row, empty for none
    // (PlaybackTreeViewAccessibility.cpp).
    QString GetAccessibilityText(const TPlaylistNodeData* iNode) const;
    TPlaylistItemTypes DeleteConfirmationItemTypes() const { return fDeleteConfirmationItemTypes; }
    QTimer* UpdateTimer() const { return fUpdateTimer; }
    const QList<TPlayerPaintInfo>& PlayerPaintInfo() const { return fPlayerInfo; }

    // ---- painting ----
    QString JoinTitleArtist(const QString& iA, const QString& iB) const;
    QString FormatRowDuration(double iSeconds) const;
    // The time column's text of an item row.
    QString GetNodeStartTime(const TPlaylistNodeData* iNode) const;
    // The player box's caption of a player's row.
    QString PlayerCaption(int iPlayer) const;
    // One tick of the update timer: the overlay text, the rows of playing items.
    void UpdateTimerTick();
    // Copies what the painting needs of the players (the update tick does
    // this every 50 ms).
    void UpdatePlayerPaintInfo();
    TPlayerPaintInfo PlayerPaintInfoOf(const TPlayerSnapshot& iSnapshot, qint64 iNowNs) const;
    // The item a player published last; empty without one (no lock).
    static TRef<IPlaylistItem> PublishedItemOf(const IPlayerControl* iPlayer);

    // ---- commands, overlay and timer ----
    // A text command as the remote controller broadcasts it; false when it
    // is none of this view's.
    bool ExecuteCommand(const QString& iCommand);
    QString OverlayString() const { return fOverlayString; }
    QString FixedOverlayString() const { return fFixedOverlayString; }
    void SetOptionsEx(TPlaylistGUIOptions iValue, bool iReloadSkin);
    void SetProgressBarOptions(TProgressBarOptions iValue);
    // The milliseconds the overlay time-out counts in (tests replace it).
    std::function<qint64()> TickCount;

    // ---- operations of the menu, keys and commands ----
    // Deletes the selection; the deleted items with their metadata. A
    // confirmation is asked for the configured item types unless it is a move.
    TRef<IPlaylist> DeleteSelectedItems(bool iIsMove);
    void CopySelection();
    void CutSelection();
    void PasteFromClipboard();
    void SetSelectionState(TPlaylistItemState iState);
    void SkipToHere();
    void RecycleFromHere();
    bool TryGetMixEditorItems(TMixEditorMode iMode, TRef<IPlaylist>& oItems) const;
    void RunMixEditor(TMixEditorMode iMode);
    // The question asked before deleting (tests replace it); true for Yes.
    std::function<bool(const QString&)> Confirm;

    // ---- popup menu ----
    QMenu* PopupMenu() const { return fPopupMenu; }
    // Shows, hides, enables and checks the entries for the selection.
    void PreparePopupMenu();
    // The menu entry of a caption path ("Auto Mix/Mix Selection"); null when none.
    QAction* MenuAction(const QString& iPath) const;
    // A click on an item row's icons at iPos (viewport coordinates).
    void ClickAt(const QPoint& iPos);

    // ---- drag and drop ----
    // The most files one drop from outside inserts.
    static constexpr int cMaxDroppedFiles = 1000;
    enum TDropPosition
    {
        dpNowhere,
        dpAbove,
        dpOnNode,
        dpBelow
    };
    bool HasDragData(const QUuid& iGUID) const override;
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    int GetDragDataLevel(const ISerializableList*) const override { return 0; }
    // Where a drop on iRow (-1: below the rows) in iMode inserts; false
    // without a playback control.
    bool GetInsertionIndex(int iRow, TDropPosition iMode, int& oIndex) const;
    // The row and mode of a drop at iPos (viewport coordinates).
    TDropPosition DropPositionAt(const QPoint& iPos, int& oRow) const;
    // Whether a drag of iData would be taken on iRow, and how.
    bool CanDrop(const QMimeData* iData, int iRow, Qt::KeyboardModifiers iModifiers, Qt::DropAction& oEffect) const;
    // Carries out a drop; false when nothing was inserted.
    bool Drop(const QMimeData* iData, int iRow, TDropPosition iMode, Qt::KeyboardModifiers iModifiers);
    // Starts dragging the selection (the drag loop runs until the drop).
    void StartDrag();
    const QByteArray& DragToken() const { return fDragSource.Token(); }

    std::function<void()> OnOptionsChange;
    std::function<void()> OnEditItem;
    std::function<void(TMixEditorMode)> OnMixEditorInMode;
    std::function<void(TPlaylistContentCommand)> OnPlaylistContentCommand;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseReleaseEvent(QMouseEvent* iEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;
    void focusInEvent(QFocusEvent* iEvent) override;
    void focusOutEvent(QFocusEvent* iEvent) override;
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dragMoveEvent(QDragMoveEvent* iEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;

    // The view's queue's handler.
    virtual void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast);

private:
    void InsertClones(int iIndex, const IPlaylist* iItems, Qt::KeyboardModifiers iModifiers, bool iRecycle);
    void PaintDropMark(QPainter& iPainter);
    // The text commands, one step per family; each says whether the
    // command was its own.
    bool ExecuteMoveCommand(const QString& iCommand);
    bool ExecuteCursorCommand(const QString& iCommand);
    bool ExecuteEditCommand(const QString& iCommand);
    bool ExecuteContentCommand(const QString& iCommand);
    bool ExecuteExtraPFLCommand(const QString& iCommand);
    bool ExecuteLinkOrExpandCommand(const QString& iCommand);
    bool ExecuteOptionCommand(const QString& iCommand);
    bool ExecuteOverlayCommand(const QString& iCommand);
    bool ExecutePlayerLoadCommand(const QString& iCommand);
    QList<TRef<IPlaylistItem>> SelectedItems() const;
    void MoveFocusedItem(int iTo);
    void FocusOnly(PPlaylistNodeData iNode, bool iCenter);
    // The first row whose item a player plays or fades.
    void FocusPlayingRow();
    // iMode 0: on, 1: off, 2: toggled.
    void SetSelectionLinked(int iMode);
    void SetRowsExpanded(bool iAll, int iMode);
    void BuildPopupMenu();
    // The menu's groups of entries, in menu order.
    void AddPFLEntry(QMenu* iMenu);
    void AddMixEntries(QMenu* iMenu);
    void AddContainerEntries(QMenu* iMenu);
    void AddPlaylistEntries(QMenu* iMenu);
    void AddOptionMenus(QMenu* iMenu);
    void AddClipboardAndStateEntries(QMenu* iMenu);
    void AddItemOptionMenus(QMenu* iMenu);
    void AddEditEntries(QMenu* iMenu);
    TRef<IItemEditingService> ItemEditing() const;
    bool PlayingOnAir(const IPlaylistItem* iItem) const;
    void ForEachSelected(const std::function<void(IPlaylistItem*)>& iAction);
    QAction* AddAction(QMenu* iMenu, const QString& iCaption, std::function<void()> iAction,
                       const QKeySequence& iShortcut = {});
    void FocusRow(int iRow, Qt::KeyboardModifiers iModifiers);
    void SelectRange(int iFrom, int iTo);
    bool UserCan(TUserTask iTask) const;
    TRef<IPlaylist> SelectionOrEmpty() const;
    void InsertAtLowestSelected(IBaseList* iItems);
    void CreateContainerFromSelection();
    void PaintOverlay(QPainter& iPainter);
    // The ramp and end-of-file countdowns of a playing player for the overlay.
    void AppendActiveOverlay(const TPlayerPaintInfo& iInfo, const std::function<void(const QString&)>& iAppend) const;
    void PaintHeader(QPainter& iPainter);
    // A row's painting, one step per column kind; each reads only the row's
    // values and the players' copy.
    struct TRowPaint
    {
        QPainter& Painter;
        PPlaylistNodeData Node;
        const TNodeSkin& Skin;
        const TNodeLayout& Layout;
        // The cell's top-left corner (the row less its ribbon).
        QPoint Origin;
        QRect Rect(TLayoutColumn iColumn) const { return Layout.ColumnRect[size_t(iColumn)]; }
    };
    void PaintRow(QPainter& iPainter, PPlaylistNodeData iNode, const QRect& iRect);
    void PaintRibbon(QPainter& iPainter, const TPlaylistNodeData* iNode, const TNodeSkin& iSkin, const QRect& iCell);
    bool ColumnShown(TLayoutColumn iColumn) const;
    const TPlayerPaintInfo* PlayerInfoOfRow(const TPlaylistNodeData* iNode) const;
    void PaintUnderrunRow(const TRowPaint& iRow);
    void PaintUnderrunTitle(const TRowPaint& iRow);
    void PaintItemRow(const TRowPaint& iRow);
    void PaintPlayerBox(const TRowPaint& iRow, const TPlayerPaintInfo& iPlayer);
    void PaintTimingIcon(const TRowPaint& iRow);
    void PaintExpandIcon(const TRowPaint& iRow);
    void PaintItemIcon(const TRowPaint& iRow);
    void PaintIconBadges(const TRowPaint& iRow, const QRect& iIcon);
    void PaintTitleCell(const TRowPaint& iRow);
    // The attribute, dynamic, ramp and end-type columns.
    void PaintValueColumns(const TRowPaint& iRow, const TPlayerPaintInfo* iPlayer);
    void PaintDurationCell(const TRowPaint& iRow, const TPlayerPaintInfo* iPlayer);
    void PaintLinkIcon(const TRowPaint& iRow);
    void PaintRowAreas(const TRowPaint& iRow, const TPlayerPaintInfo* iActivePlayer);
    void PaintTextArea(const TRowPaint& iRow, TLayoutArea iArea, TPlaylistFontCategory iCategory, const QString& iText);
    void PaintSkinDebugFrames(const TRowPaint& iRow);
    // Under the playlist's read lock: fills the row's values.
    void ReadRowValues(PPlaylistNodeData iNode) const;
    void PaintRowBackground(QPainter& iPainter, PPlaylistNodeData iNode, const QRect& iRect);
    void DrawCellText(QPainter& iPainter, PPlaylistNodeData iNode, const TNodeLayout& iLayout, TLayoutColumn iColumn,
                      TPlaylistFontCategory iCategory, const QString& iText);
    void DrawText(QPainter& iPainter, const QRect& iRect, int iAlignment, const QString& iText, bool iWrap);
    void DrawIcon(QPainter& iPainter, const QRect& iRect, const QString& iCategory, const QString& iName,
                  bool iGray);
    void UpdateIconCache(PPlaylistNodeData iNode, int iSize);
    void ReadOptions();
    void AlbumArtWorkLoop();
    void MeasureRow(int iRow);
    void RebuildHeights();
    void UpdateScrollBars();
    void InsertRows(int iRow, std::vector<std::unique_ptr<TPlaylistNodeData>> iRows);
    void RemoveRows(int iFirst, int iLast);
    void FreeNode(TPlaylistNodeData& iNode);
    int FirstVisibleRow() const;
    void RepaintVisibleRows();
    QString ContentLines(IPlaylist* iPlaylist) const;
    TColor EffectiveColor(const TColorConfig& iColor) const;
    int FontHeight(const TNodeSkinFont& iFont) const;
    // A row whose metadata changed: its values are read again when it is
    // painted; one whose change can alter its skin or texts (state, flags,
    // the auto comment) is initialised again at once.
    // iRow is the node's row.
    void MetadataChangedOf(PPlaylistNodeData iNode, int iRow, quint32 iChanges);
    // A node and its row.
    struct TNodeRow
    {
        PPlaylistNodeData Node;
        int Row;
    };
    // The underrun row above each of iNodes, as their times now say; false
    // when that takes a full refresh (a row to add or remove). The
    // metadata is read under one read level of the list for all of them.
    bool RefreshUnderrunRowsOf(const std::vector<TNodeRow>& iNodes);
    // A time calculation's results, told at once: every row reads its values
    // again when next needed (those on screen from the first changed item's
    // on at once, repainted where they differ), only the singles' underrun
    // rows are looked at. False when the rows must be handled one by one (an
    // auto comment follows the times).
    bool TimesChangedInBulk(const IBulkChangeMessagePayload& iBulk);
    // The rows on screen from iFirst on whose values may have moved: each
    // read now, and only what differs from the screen repainted (the time
    // cell alone when only the start time moved; a row a player holds whole).
    void RepaintMovedRowsFrom(int iFirst);
    // The rows on screen as a repaint of them all would show them, with
    // only what differs repainted.
    void RepaintChangedVisibleRows();
    bool RowVisible(int iRow) const;
    // Whether the row's Values are those of the list now.
    bool ValuesCurrent(const TPlaylistNodeData* iNode) const
    {
        return iNode->CacheValid && iNode->TimesRead == fTimesGeneration;
    }
    // The row index of every node, rebuilt after structural edits.
    void ReindexRows() const;

    // Bindings.
    IInstanceData* const fInstance;
    IInterface* const fContext;
    TRef<IPlaybackControl> fPlaybackControl;
    TRef<IPlaylist> fPlaylist;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    QStringList fRegions;
    TRef<IInterface> fMixdownModule;
    TRef<IInterface> fDBAdvertisingModule;
    TRef<ICoreGUIModule> fCoreGUIModule;
    TRef<ISkinManager> fSkinManager;
    QList<TRef<IPlaylistPlayerControl>> fPlayers;
    bool fInitialized = false;

    // Options.
    TPlaylistGUIOptions fOptions;
    TProgressBarOptions fProgressBarOptions;
    bool fRTLTextOption = false;
    TPlaylistItemTypes fDeleteConfirmationItemTypes;

    // Formats and separators.
    QString fTimeFormatDuration, fTimeFormatRamp, fTimeFormatRampOverlay, fTimeFormatEOFWarningOverlay;
    QString fClockFormat, fAutoCommentFormat, fRampSeparator, fContentSeparator, fContentSectionSeparator;
    QString fTitleSeparator, fAccessibilityFormat;

    // Layout.
    std::array<TLayoutColumnInfo, 27> fLayoutColumnInfo{};
    QList<TLayoutColumn> fLayoutColumnOrder;
    TSet<TLayoutColumn> fVisibleColumns;
    TLayoutColumn fAutoSizeColumn = lcTitle;
    std::array<TLayoutAreaInfo, 3> fLayoutAreaInfo{};
    std::array<QString, 27> fCustomColumnMapping;
    std::array<QString, 27> fHeaderCaptions;

    // Skin.
    TProgressBarSkin fProgressBarSkin;
    TPeakmeterSkin fPeakmeterSkin;
    std::array<TColorConfig, 1> fGlobalColors;
    std::array<int, 5> fGlobalDimensions{};
    std::array<TFontConfig, 1> fGlobalFonts;
    std::array<std::unique_ptr<TColorSkinEntryList>, 7> fNodeSkinEntriesColors;
    std::array<std::unique_ptr<TIntegerSkinEntryList>, 12> fNodeSkinEntriesDimensions;
    std::unique_ptr<TStringSkinEntryList> fNodeSkinEntriesFontName;
    std::unique_ptr<TIntegerSkinEntryList> fNodeSkinEntriesFontSize;
    std::unique_ptr<TColorSkinEntryList> fNodeSkinEntriesFontColor;
    std::unique_ptr<TFontStylesSkinEntryList> fNodeSkinEntriesFontStyle;
    std::unique_ptr<TTitleDisplayModeSkinEntryList> fNodeSkinEntriesTitleDisplayMode;
    TColor fSelectedFontColor = 0xFFFFFF;
    TColor fBackgroundColor = 0xFFFFFF;
    bool fSkinDebugMode = false;
    bool fShowHeader = true;
    int fHeaderHeight = 28;
    bool fGridLines = true;
    bool fGridLinesSolid = false;
    bool fVertGridLines = false;
    bool fHideSelection = false;
    // While the viewport paints: what it repaints. Text wholly outside it
    // is not laid out at all.
    QRegion fPaintRegion;
    // Advanced by every change of the list's times: every row's values,
    // which hold its times, are read again when next needed.
    quint64 fTimesGeneration = 1;
    bool fUseBlendedSelection = true;
    std::array<TColor, 32> fItemTypeColors{};

    // Overlay.
    QString fOverlayString;
    QFont fOverlayFont;
    TColor fOverlayFontColor = 0x0000FF;
    TColor fOverlayBackgroundColor = clNone;
    bool fOverlayBackgroundColorSet = false;
    TColor fOverlayOutlineColor = 0xFFFFFF;
    int fOverlayOutlineWidth = 2;
    QString fOverlayPosition = QStringLiteral("C");
    int fOverlayPaddingX = 0;
    int fOverlayPaddingY = 0;
    QString fFixedOverlayString;
    qint64 fFixedOverlayTimeoutTS = 0;

    // Rows.
    std::vector<std::unique_ptr<TPlaylistNodeData>> fRows;
    mutable QHash<const TPlaylistNodeData*, int> fRowIndex;
    mutable bool fRowIndexValid = false;
    QHash<TObjectID, PPlaylistNodeData> fItemIDNodeMap;
    TRowHeightTree fHeights;
    PPlaylistNodeData fFocusedNode = nullptr;
    int fUpdateLevel = 0;
    bool fSyncPending = false;
    int fSyncCount = 0;
    int fLastMouseX = 0, fLastMouseY = 0;

    // Album art.
    mutable std::mutex fAlbumArtLock;
    std::map<QString, std::unique_ptr<TAlbumArtInfo>> fAlbumArtWorkList;
    std::unique_ptr<TSimpleThread> fAlbumArtWorkThread;
    TSimpleThread* fAlbumArtThread = nullptr;

    QTimer* fUpdateTimer = nullptr;
    QMenu* fPopupMenu = nullptr;
    QHash<QString, QAction*> fMenuActions;
    int fAnchorRow = -1;
    QPoint fPressPos;
    bool fPressOnSelection = false;
    int fDropRow = -1;
    TDropPosition fDropMode = dpNowhere;
    TDragSourceRegistration fDragSource{this, this};
    QList<TPlayerPaintInfo> fPlayerInfo;
    // Pixel heights by font (name, size, styles), until the skin changes.
    mutable QHash<QString, int> fFontHeights;
    // Inside MeasureRow or RebuildHeights.
    bool fMeasuring = false;
    bool fAutomation = false;
};
