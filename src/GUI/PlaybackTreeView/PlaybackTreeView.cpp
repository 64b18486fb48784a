/*
 * Shows a playlist as rows of differing height and keeps them in step with the playlist, its
 * players and the skin. fRows owns the rows, fItemIDNodeMap finds one by item ID, and fHeights
 * turns row numbers into pixel positions and back. Changes arrive in DoProcessMessageEx, which
 * largely clears cache flags; UpdateNodeState reads the values again under the playlist's read
 * lock when they are next needed. While fUpdateLevel is above zero the heights may not match the
 * rows, and RebuildHeights has to run before positions are used again. A worker thread finds album
 * art and hands it over through fAlbumArtWorkList, guarded by fAlbumArtLock.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "GUI/PlaybackTreeView/PlaybackTreeViewAccessibility.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/ListLCS.h"
#include "Classes/Lists/ObservableList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/UpdateScope.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/Mixdown/MixdownInterfaces.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

const QString cCategory = QStringLiteral("gui");

// Defaults of the GUI options.
TPlaylistGUIOptions DefaultGUIOptions()
{
    return {plgoSaveConfirmation, plgoRampOverlay, plgoTruncateTime, plgoScrollIntoView, plgoColorRibbon,
            plgoItemColorsRibbon, plgoBreakDuration, plgoAutoRecycle};
}

// Item changes that rebuild a row: comment, colour, content, metadata, icon, item type.
constexpr quint32 cReinitChanges = 0x5B400;
// The playlist's change bit of newly calculated times.
constexpr quint32 cTimesChange = 0x8;

template <class E>
int EnumCount()
{
    return EnumTypeInfo<E>().Count();
}

// A left edge of -1 marks a column or area that has no place in the layout.
const QRect cNoRect(-1, -1, 0, 0);

// Sets a flag for its scope and puts back what it was.
class TMeasuringScope
{
public:
    explicit TMeasuringScope(bool& ioFlag) : fFlag(ioFlag), fBefore(ioFlag) { fFlag = true; }
    // Restoring the earlier value lets scopes nest: an inner one that ends leaves the flag set for
    // the outer one.
    ~TMeasuringScope() { fFlag = fBefore; }
    TMeasuringScope(const TMeasuringScope&) = delete;
    TMeasuringScope& operator=(const TMeasuringScope&) = delete;

private:
    bool& fFlag;
    const bool fBefore;
};

} // namespace

// ---- TNodeLayout ----

TNodeLayout::TNodeLayout()
{
    ColumnRect.fill(cNoRect);
    AreaRect.fill(cNoRect);
    SplitTitleRect = cNoRect;
    SplitArtistRect = cNoRect;
}

void TNodeLayout::Translate(const QPoint& iOrigin)
{
    // Rectangles without a place stay as they are. Moved by (10, 40), cNoRect would get a left
    // edge of 9 and pass for a placed one.
    const auto move = [&](QRect& ioRect) {
        if (ioRect.left() >= 0)
            ioRect.translate(iOrigin);
    };
    for (QRect& rect : ColumnRect)
        move(rect);
    for (QRect& rect : AreaRect)
        move(rect);
    move(SplitTitleRect);
    move(SplitArtistRect);
}

// ---- TRowHeightTree ----

void TRowHeightTree::Reset(const std::vector<int>& iHeights)
{
    // A Fenwick tree, counted from 1: fTree[i] holds the sum of a block of heights that ends with
    // row i - 1. The block's length is the lowest set bit of i, which i & (~i + 1) gives (6 gives
    // 2). An entry is complete when the loop reaches it and is then added to its parent, so
    // building takes one pass. Heights 10, 20, 30, 40 give fTree = 0, 10, 30, 30, 100.
    fHeights = iHeights;
    const size_t n = fHeights.size();
    fTree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        fTree[i] += fHeights[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            fTree[parent] += fTree[i];
    }
}

void TRowHeightTree::Set(int iRow, int iHeight)
{
    // iRow must be a valid row; it is not checked. The difference is added to the entries whose
    // sums include the row: of four rows, changing row 1 touches fTree[2] and fTree[4].
    const qint64 delta = qint64(iHeight) - fHeights[size_t(iRow)];
    fHeights[size_t(iRow)] = iHeight;
    if (delta == 0)
        return;
    for (size_t i = size_t(iRow) + 1; i < fTree.size(); i += i & (~i + 1))
        fTree[i] += delta;
}

qint64 TRowHeightTree::Top(int iRow) const
{
    qint64 sum = 0;
    // Sums the heights above iRow by taking the lowest set bit off the index at each step. With
    // heights 10, 20, 30, 40, Top(3) is fTree[3] + fTree[2] = 30 + 30 = 60. The clamp makes a
    // negative row give 0 and a row past the end the full height.
    for (size_t i = size_t(std::clamp(iRow, 0, Count())); i > 0; i -= i & (~i + 1))
        sum += fTree[i];
    return sum;
}

int TRowHeightTree::RowAt(qint64 iY) const
{
    if (iY < 0 || iY >= Total())
        return -1;
    size_t pos = 0;
    size_t step = 1;
    // Finds the largest power of two that is still an index of fTree: 4 for four rows.
    while (step * 2 < fTree.size())
        step *= 2;
    qint64 rest = iY;
    // Walks down the tree, skipping whole blocks of rows that end at or above iY. With heights 10,
    // 20, 30, 40 and iY 30, the block of four (100) is too high, the block of two (30) is skipped,
    // and fTree[3] = 30 exceeds the rest of 0, so the result is row 2. Comparing with <= gives a
    // row's first pixel to that row and not to the one above.
    for (; step > 0; step /= 2) {
        if (pos + step < fTree.size() && fTree[pos + step] <= rest) {
            pos += step;
            rest -= fTree[pos];
        }
    }
    return int(pos);
}

// ---- construction ----

TPlaybackTreeView::TPlaybackTreeView(QWidget* iOwner, IPlaybackControl* iPlaybackControl, IInterface* iContext,
                                     IInstanceData* iInstance)
    : QAbstractScrollArea(iOwner), fInstance(iInstance), fContext(iContext),
      fPlaybackControl(iPlaybackControl), fPlaylist(Query<IPlaylist>(iPlaybackControl))
{
    setObjectName(QStringLiteral("TPlaybackTreeView"));
    InstallPlaybackTreeViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The viewport is not cleared before painting, so painting has to cover its whole area.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(16);

    if (fInstance) {
        if (IModuleList* modules = fInstance->GetModules()) {
            fMixdownModule = modules->Find<IMixdownModule>(false);
            fCoreGUIModule = modules->Find<ICoreGUIModule>(false);
        }
        const TAllRegionConfigArray regions = fInstance->GetAllRegionConfig();
        for (size_t region = 1; region < regions.size(); ++region)
            if (!regions[region].Name.isEmpty())
                fRegions.append(regions[region].Name);
        fRTLTextOption = fInstance->GetOptions().Contains(goRTLText);
    }
    if (fCoreGUIModule) {
        const TPlaylistItemTypeColorArray colors = fCoreGUIModule->GetItemTypeColors();
        std::copy(colors.begin(), colors.end(), fItemTypeColors.begin());
        fSkinManager = fCoreGUIModule->GetSkinManager();
    } else {
        fItemTypeColors.fill(clNone);
    }

    fAlbumArtWorkThread =
        std::make_unique<TSimpleThread>(true, [this] { AlbumArtWorkLoop(); }, QStringLiteral("AlbumArt Work Thread"));
    // The loop uses this plain pointer because the destructor empties the unique_ptr with
    // release() while the loop may still be running.
    fAlbumArtThread = fAlbumArtWorkThread.get();

    ReadOptions();
    fAutoSizeColumn = lcTitle;
    fProgressBarSkin = TProgressBarSkin::CreateDefault();
    fPeakmeterSkin = TPeakmeterSkin::CreateDefault();

    fOverlayFont = QFont(QStringLiteral("Arial"));
    fOverlayFont.setPointSize(144);
    fOverlayFont.setBold(true);

    // One list per enum value, named after its key, so the arrays can be indexed by the value
    // itself.
    for (int type = 0; type < EnumCount<TNodeSkinColorType>(); ++type)
        fNodeSkinEntriesColors[size_t(type)] =
            std::make_unique<TColorSkinEntryList>(PlaybackSkinKey(TNodeSkinColorType(type)) + QStringLiteral("Color"));
    for (int type = 0; type < EnumCount<TNodeSkinDimensionType>(); ++type)
        fNodeSkinEntriesDimensions[size_t(type)] =
            std::make_unique<TIntegerSkinEntryList>(PlaybackSkinKey(TNodeSkinDimensionType(type)));
    fNodeSkinEntriesFontName = std::make_unique<TStringSkinEntryList>(QStringLiteral("FontName"));
    fNodeSkinEntriesFontSize = std::make_unique<TIntegerSkinEntryList>(QStringLiteral("FontSize"));
    fNodeSkinEntriesFontColor = std::make_unique<TColorSkinEntryList>(QStringLiteral("FontColor"));
    fNodeSkinEntriesFontStyle = std::make_unique<TFontStylesSkinEntryList>(QStringLiteral("FontStyle"));
    fNodeSkinEntriesTitleDisplayMode = std::make_unique<TTitleDisplayModeSkinEntryList>(QStringLiteral("TitleDisplayMode"));

    BuildPopupMenu();

    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(50);
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { UpdateTimerTick(); });
    fUpdateTimer->start();

    // The skin before the first rows, so they are measured with it.
    LoadSkin();

    if (fInstance && fInstance->GetMessageDispatcher()) {
        // Without a message dispatcher there is no queue, which is why later uses of fMessageQueue
        // test for null.
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TPlaybackTreeView"), false, false, TMessageEvent(),
            [this](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                DoProcessMessageEx(iMessage, iRemaining, iIsLast);
            });
        if (const TRef<IObservable> module = Query<IObservable>(fCoreGUIModule))
            fMessageQueue->BeginObserve(module.Get());
        fMessageQueue->BeginObserve(Query<IObservable>(fInstance->GetRemoteController()).Get());
        fMessageQueue->BeginObserve(Query<IObservable>(fPlaybackControl).Get());
    }
    if (fPlaybackControl)
        for (int player = 0; player < fPlaybackControl->GetPlayerCount(); ++player) {
            const TRef<IPlaylistPlayerControl> control = fPlaybackControl->GetPlayer(player);
            // Added even when null, so that an index in fPlayers stays the player number that
            // MSG_PLAYERCONTROL_CHANGE carries.
            fPlayers.append(control);
            if (fMessageQueue && control)
                fMessageQueue->BeginObserve(control.Get());
        }
    if (fMessageQueue && fSkinManager)
        fMessageQueue->BeginObserve(fSkinManager.Get());
    fInitialized = true;
    // Started once the queue it answers to exists.
    fAlbumArtWorkThread->Start();
    SyncWithPlaylist();
}

TPlaybackTreeView::~TPlaybackTreeView()
{
    if (fMessageQueue) {
        if (fInstance)
            fMessageQueue->EndObserve(Query<IObservable>(fInstance->GetRemoteController()).Get());
        fMessageQueue->EndObserve(Query<IObservable>(fPlaybackControl).Get());
        for (const TRef<IPlaylistPlayerControl>& player : fPlayers)
            if (player)
                fMessageQueue->EndObserve(player.Get());
    }
    // The worker first: it posts to the queue. Its body keeps using the
    // object while the destructor waits for it.
    delete fAlbumArtWorkThread.release();
    fMessageQueue.reset();
    {
        const std::lock_guard lock(fAlbumArtLock);
        fAlbumArtWorkList.clear();
    }
    for (auto& row : fRows)
        FreeNode(*row);
    fRows.clear();
    fItemIDNodeMap.clear();
}

void TPlaybackTreeView::ReadOptions()
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    // The index selects the section: index 2 reads "Playlist2". Without a playback control it is
    // "Playlist0", and without a configuration the defaults below apply.
    const int index = fPlaybackControl ? fPlaybackControl->GetIndex() : 0;
    const QString section = QStringLiteral("Playlist%1").arg(index);
    const QString general = QStringLiteral("General");
    const auto readString = [&](const QString& iSection, const QString& iKey, const QString& iDefault) {
        return config ? config->ReadString(cCategory, iSection, iKey, iDefault) : iDefault;
    };

    const TPlaylistGUIOptions defaults = DefaultGUIOptions();
    TPlaylistGUIOptions options;
    for (int option = 0; option < EnumCount<TPlaylistGUIOption>(); ++option) {
        const auto value = TPlaylistGUIOption(option);
        const bool def = defaults.Contains(value);
        if (config ? config->ReadOnOff(cCategory, section, PlaybackSkinKey(value), def) : def)
            options.Include(value);
    }
    const TProgressBarOptions progressDefaults{pboEnabled, pboRamp, pboSplit};
    TProgressBarOptions progress;
    for (int option = 0; option < EnumCount<TProgressBarOption>(); ++option) {
        const auto value = TProgressBarOption(option);
        const bool def = progressDefaults.Contains(value);
        if (config ? config->ReadOnOff(cCategory, section, QStringLiteral("ProgressBar") + PlaybackSkinKey(value), def)
                   : def)
            progress.Include(value);
    }
    fProgressBarOptions = progress;
    fTimeFormatDuration = readString(section, QStringLiteral("TimeFormatDuration"), QStringLiteral("nn:ss"));
    fTimeFormatRamp = readString(section, QStringLiteral("TimeFormatRamp"), QStringLiteral("ss"));
    // The overlay formats fall back on the two formats read above, so those must be read first:
    // with TimeFormatRamp set to "nn:ss" and no overlay key, the ramp overlay uses "nn:ss" too.
    fTimeFormatRampOverlay = readString(section, QStringLiteral("TimeFormatRampOverlay"), fTimeFormatRamp);
    fTimeFormatEOFWarningOverlay =
        readString(section, QStringLiteral("TimeFormatEOFWarningOverlay"), fTimeFormatDuration);
    fClockFormat = readString(general, QStringLiteral("ClockFormat"), QStringLiteral("tt"));
    fAutoCommentFormat = readString(section, QStringLiteral("AutoCommentFormat"), QString());
    // A backslash followed by n, two characters in the configuration, becomes a line break.
    fAutoCommentFormat.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    const QString deleteTypes = readString(section, QStringLiteral("DeleteConfirmationItemTypes"), QString());
    fDeleteConfirmationItemTypes = {};
    if (!deleteTypes.isEmpty())
        if (const TEnumTable* table = FindEnumTable(EnumTypeInfo<TPlaylistItemType>()))
            fDeleteConfirmationItemTypes = TPlaylistItemTypes::FromMask(table->SetFromString(deleteTypes, 0));
    fRampSeparator = readString(general, QStringLiteral("RampSeparator"), QStringLiteral("/"));
    fAccessibilityFormat = readString(section, QStringLiteral("AccessibilityFormat"), QStringLiteral("%b - %a"));
    // Applied without a skin reload: the skin follows at window creation.
    fOptions = options;
}

void TPlaybackTreeView::SetOptions(TPlaylistGUIOptions iValue)
{
    SetOptionsEx(iValue, true);
}

void TPlaybackTreeView::SetOptionsEx(TPlaylistGUIOptions iValue, bool iReloadSkin)
{
    // Compared before fOptions is overwritten. Album art takes part in the icon, so the icon
    // caches are dropped when this option changes; RefreshRows below leaves them alone.
    const bool albumArtChanged = iValue.Contains(plgoAlbumArt) != fOptions.Contains(plgoAlbumArt);
    fOptions = iValue;
    if (albumArtChanged)
        for (auto& row : fRows)
            row->IconCacheValid = false;
    if (iReloadSkin)
        LoadSkin();
    RefreshRows();
    RefreshUnderrunRows();
    // Runs with the new options in place: switching album art on starts the search here, and with
    // the option off the call returns at once.
    UpdateArtwork();
    if (OnOptionsChange)
        OnOptionsChange();
}

void TPlaybackTreeView::SetProgressBarOptions(TProgressBarOptions iValue)
{
    fProgressBarOptions = iValue;
    RefreshRows();
}

// ---- rows ----

void TPlaybackTreeView::ReindexRows() const
{
    // Row numbers are rebuilt on the first lookup after a change of rows. Inserting and removing
    // merely clear the flag, so a run of insertions costs one rebuild as long as nothing looks up
    // a row in between.
    if (fRowIndexValid)
        return;
    fRowIndex.clear();
    fRowIndex.reserve(qsizetype(fRows.size()));
    for (size_t row = 0; row < fRows.size(); ++row)
        fRowIndex.insert(fRows[row].get(), int(row));
    fRowIndexValid = true;
}

PPlaylistNodeData TPlaybackTreeView::GetPlaylistNodeData(int iRow) const
{
    return iRow >= 0 && iRow < RowCount() ? fRows[size_t(iRow)].get() : nullptr;
}

int TPlaybackTreeView::RowOf(const TPlaylistNodeData* iNode) const
{
    if (!iNode)
        return -1;
    ReindexRows();
    // A node that is not in fRows gives -1, which RowRect and ScrollToRow accept but MeasureRow
    // does not.
    return fRowIndex.value(iNode, -1);
}

PPlaylistNodeData TPlaybackTreeView::NodeOfItem(const IPlaylistItem* iItem) const
{
    return iItem ? NodeOfObjectID(iItem->GetObjectID()) : nullptr;
}

PPlaylistNodeData TPlaybackTreeView::NodeOfObjectID(TObjectID iID) const
{
    return fItemIDNodeMap.value(iID, nullptr);
}

void TPlaybackTreeView::SetFocusedNode(PPlaylistNodeData iNode)
{
    if (fFocusedNode == iNode)
        return;
    // The old row is repainted while fFocusedNode still names it, then the new one.
    RepaintNode(fFocusedNode);
    fFocusedNode = iNode;
    RepaintNode(fFocusedNode);
    NotifyAccessibleFocus(this);
}

void TPlaybackTreeView::SetSelected(PPlaylistNodeData iNode, bool iSelected)
{
    // Rows already in the wanted state are left alone, so ClearSelection repaints just those that
    // were selected.
    if (iNode && iNode->Selected != iSelected) {
        iNode->Selected = iSelected;
        RepaintNode(iNode);
    }
}

void TPlaybackTreeView::ClearSelection()
{
    for (auto& row : fRows)
        SetSelected(row.get(), false);
}

TRef<IPlaylistItem> TPlaybackTreeView::GetFocusedItem() const
{
    return fFocusedNode && fFocusedNode->NodeType == ntItem ? fFocusedNode->Item : TRef<IPlaylistItem>();
}

TRef<IPlaylistItemMetadata> TPlaybackTreeView::GetFocusedMetadata() const
{
    return fFocusedNode && fFocusedNode->NodeType == ntItem ? fFocusedNode->Metadata : TRef<IPlaylistItemMetadata>();
}

int TPlaybackTreeView::GetFocusedIndex() const
{
    const TRef<IPlaylistItem> item = GetFocusedItem();
    if (!item || !fPlaylist)
        return -1;
    // The index can be out of date as soon as the read scope ends, so callers should not keep it.
    const TReadScope<IPlaylist> read(*fPlaylist);
    return fPlaylist->IndexOf(item.Get());
}

void TPlaybackTreeView::FreeNode(TPlaylistNodeData& iNode)
{
    if (iNode.NodeType == ntItem && iNode.Item) {
        // The entry is erased if it still points to this row; when another row has been entered
        // under the same item ID, that one stays reachable.
        const auto found = fItemIDNodeMap.find(iNode.Item->GetObjectID());
        if (found != fItemIDNodeMap.end() && *found == &iNode)
            fItemIDNodeMap.erase(found);
    }
    // Focus is dropped, not moved on, so that fFocusedNode does not point to a row about to be
    // destroyed.
    if (fFocusedNode == &iNode)
        fFocusedNode = nullptr;
    iNode.IconCacheImage = QImage();
    iNode.Item = nullptr;
    iNode.Metadata = nullptr;
    iNode.AlbumArtData.clear();
    iNode.AlbumArtImage = QImage();
    iNode.DataCacheContent.clear();
    iNode.DataCacheComment.clear();
}

void TPlaybackTreeView::InsertRows(int iRow, std::vector<std::unique_ptr<TPlaylistNodeData>> iRows)
{
    if (iRows.empty())
        return;
    // iRow may equal RowCount() to append. The view takes ownership of the rows, but they are not
    // entered in fItemIDNodeMap here.
    fRows.insert(fRows.begin() + iRow, std::make_move_iterator(iRows.begin()), std::make_move_iterator(iRows.end()));
    fRowIndexValid = false;
    // With an update open, fHeights no longer matches fRows from here until RebuildHeights runs.
    if (fUpdateLevel == 0)
        RebuildHeights();
}

void TPlaybackTreeView::RemoveRows(int iFirst, int iLast)
{
    // Both ends are included: RemoveRows(2, 4) takes out three rows. FreeNode comes before the
    // erase, which destroys the nodes it has to unregister.
    for (int row = iFirst; row <= iLast; ++row)
        FreeNode(*fRows[size_t(row)]);
    fRows.erase(fRows.begin() + iFirst, fRows.begin() + iLast + 1);
    fRowIndexValid = false;
    if (fUpdateLevel == 0)
        RebuildHeights();
}

void TPlaybackTreeView::InitItemNode(PPlaylistNodeData iNode, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata)
{
    // UpdateNodeState uses the metadata of item rows without testing it, so an item row must not
    // be set up without.
    if (!iMetadata)
        throw EAssertionFailed(QStringLiteral("Assertion failure (PlaybackTreeView.cpp)"));
    iNode->NodeType = ntItem;
    iNode->Item = TRef<IPlaylistItem>(iItem);
    iNode->Metadata = TRef<IPlaylistItemMetadata>(iMetadata);
    iNode->InPlayer = -1;
    iNode->IconCacheImage = QImage();
    iNode->SkinCacheValid = false;
    iNode->LayoutCacheValid = false;
    // Set before UpdateNodeData, which turns it on again for rows with neither content nor
    // comment.
    iNode->Expanded = fOptions.Contains(plgoExpandNewItems);
    iNode->CacheValid = false;
    iNode->IconCacheValid = false;
    iNode->DataCacheValid = false;
    UpdateNodeData(iNode);
    // -1 stands for not measured and makes RebuildHeights lay the row out.
    iNode->Height = -1;
}

void TPlaybackTreeView::ReinitNode(PPlaylistNodeData iNode)
{
    if (!iNode)
        return;
    iNode->CacheValid = false;
    iNode->SkinCacheValid = false;
    iNode->LayoutCacheValid = false;
    iNode->IconCacheValid = false;
    iNode->DataCacheValid = false;
    if (iNode->NodeType == ntItem)
        UpdateNodeData(iNode);
    // The row is measured here because its new text or skin may need another height. During an
    // update the height is just marked as unknown, and the next RebuildHeights measures the row.
    if (fUpdateLevel == 0) {
        const int row = RowOf(iNode);
        if (row >= 0)
            MeasureRow(row);
        UpdateScrollBars();
    } else {
        iNode->Height = -1;
    }
    RepaintNode(iNode);
}

void TPlaybackTreeView::MetadataChangedOf(PPlaylistNodeData iNode, int iRow, quint32 iChanges)
{
    // Status flags and calculated times alone: the skin follows the state,
    // which painting reads again (and measures the row when it changed).
    if ((iChanges & ~cdMDStatus) != 0 || !fAutoCommentFormat.isEmpty()) {
        // With an automatic comment format even a change of time or status can alter the row's
        // text, so the cached text has to be built again.
        ReinitNode(iNode);
        return;
    }
    iNode->CacheValid = false;
    if (iRow >= 0 && fUpdateLevel == 0 && RowVisible(iRow))
        viewport()->update(RowRect(iRow));
}

bool TPlaybackTreeView::TimesChangedInBulk(const IBulkChangeMessagePayload& iBulk)
{
    // False means that nothing was touched and that the caller must go through the items one by
    // one. The automatic comment needs this, as its text is part of the row data, which raising
    // the generation does not rebuild.
    if (!fAutoCommentFormat.isEmpty())
        return false;
    const int first = RowOf(NodeOfObjectID(iBulk.GetFirstItem()));
    if (first < 0)
        return false;
    // Every row's values are read again when next needed.
    ++fTimesGeneration;
    std::vector<TNodeRow> singles;
    // Items listed singly carry change details of their own and go through MetadataChangedOf, like
    // those of an ordinary message.
    for (const TObjectChanges& change : iBulk.GetSingles())
        if (PPlaylistNodeData node = NodeOfObjectID(change.ObjectID)) {
            const int row = RowOf(node);
            MetadataChangedOf(node, row, change.ChangedDetails);
            singles.push_back({node, row});
        }
    if (!RefreshUnderrunRowsOf(singles))
        RefreshUnderrunRows();
    // Rows after the first are below it: none is shown when it is below the
    // view. The underrun row above the first changed item shows its times
    // too; a row above it whose start time alone moved follows with the
    // list's change of times.
    if (fUpdateLevel == 0 && RowRect(std::max(0, first - 1)).top() < viewport()->height())
        RepaintMovedRowsFrom(std::max(0, first - 1));
    return true;
}

// What repainting every row on screen would show. Painting reads only a
// row's values, which are read again once their cache is invalid, and the
// players' copy: a row read and painted since shows what a repaint would,
// unless a player holds it.
void TPlaybackTreeView::RepaintChangedVisibleRows()
{
    // During an update the row positions may not match the rows, so the whole viewport is
    // repainted instead.
    if (fUpdateLevel != 0)
        RepaintVisibleRows();
    else
        RepaintMovedRowsFrom(0);
}

// A change near the top moves the start time of every row on screen, and
// little else: repainting whole rows was most of what such a change cost.
void TPlaybackTreeView::RepaintMovedRowsFrom(int iFirst)
{
    // Starts at the first row below the header or at iFirst, whichever is further down. RowAt
    // gives -1 when no row lies there, and iFirst then decides.
    for (int row = std::max(iFirst, RowAt(HeaderHeight())); row >= 0 && row < RowCount(); ++row) {
        const QRect rect = RowRect(row);
        // RowRect is also empty for a row that has no entry in fHeights yet.
        if (rect.top() >= viewport()->height() || rect.isEmpty())
            break;
        PPlaylistNodeData node = fRows[size_t(row)].get();
        // Painted from the players' copy too.
        const bool held = node->InPlayer >= 0;
        if (ValuesCurrent(node) && node->ValuesOnScreen && !held)
            continue;
        // What the screen shows, when known.
        const bool known = node->ValuesOnScreen;
        // Copied because UpdateNodeState overwrites the values, and the comparison below needs
        // what was painted.
        const TRowValues shown = node->Values;
        const TPlayerState state = node->State;
        const int inPlayer = node->InPlayer;
        const int height = node->Height;
        UpdateNodeState(node);
        if (node->Height != height || RowRect(row) != rect) {
            // The rows below moved.
            viewport()->update();
            return;
        }
        // The old values with the new start time put in equal the new values when nothing else
        // changed. A start moved from 10:00:00 to 10:00:05 then repaints the time column alone; a
        // second difference repaints the whole row. If the start time is the same too, a row that
        // no player holds is not repainted.
        TRowValues timeMoved = shown;
        timeMoved.StartTime = node->Values.StartTime;
        if (held || !known || !ValuesCurrent(node) || node->State != state || node->InPlayer != inPlayer
            || !(timeMoved == node->Values))
            viewport()->update(rect);
        else if (shown.StartTime != node->Values.StartTime)
            viewport()->update(PlacedRowLayout(node, rect).ColumnRect[size_t(lcTime)]);
        // Set before the paint event runs: the update requested above will show these values, or
        // the screen already does. Without it the next call would take the screen's content as
        // unknown and repaint the whole row.
        node->ValuesOnScreen = ValuesCurrent(node);
    }
}

bool TPlaybackTreeView::RowVisible(int iRow) const
{
    // A row hidden behind the header does not count. For an unknown row RowRect is empty with its
    // bottom at -1, so the result is false.
    const QRect rect = RowRect(iRow);
    return rect.bottom() >= HeaderHeight() && rect.top() < viewport()->height();
}

void TPlaybackTreeView::UpdateNodeState(PPlaylistNodeData iNode)
{
    if (!iNode || ValuesCurrent(iNode))
        return;
    // Rows of other kinds, and a view without playlist or control, get their values but no new
    // player state. fPlaylist may be null here, hence the optional scope.
    if (iNode->NodeType != ntItem || !fPlaylist || !fPlaybackControl) {
        {
            TOptionalReadScope<IPlaylist> read(fPlaylist.Get());
            ReadRowValues(iNode);
        }
        iNode->ValuesOnScreen = false;
        iNode->SkinCacheValid = false;
        iNode->LayoutCacheValid = false;
        iNode->CacheValid = true;
        iNode->TimesRead = fTimesGeneration;
        return;
    }
    TPlayerState state = psEmpty;
    int inPlayer = -1;
    {
        // One read lock covers the values, the index and the item's state, so that the playlist
        // cannot change between them. It is released before the measuring below.
        const TReadScope<IPlaylist> read(*fPlaylist);
        ReadRowValues(iNode);
        iNode->ValuesOnScreen = false;
        // The item has left the playlist while its row still exists. CacheValid is not set on this
        // path, so the next call reads the row again.
        if (fPlaylist->IndexOf(iNode->Item.Get()) < 0) {
            iNode->State = psEmpty;
            iNode->InPlayer = -1;
            return;
        }
        inPlayer = fPlaybackControl->GetPlayerOfItem(iNode->Item.Get());
        const TPlaylistItemState itemState = iNode->Metadata->GetState();
        // Played and skipped win even when a player still holds the item. Errors and overflow
        // count for an item in no player, error first. In a player its own state applies, replaced
        // by psNext and then by psPFL, so a player that is both shows psPFL.
        if (itemState == pisPlayed) {
            state = psPlayed;
        } else if (itemState == pisSkipped) {
            state = psSkipped;
        } else if (inPlayer < 0) {
            const TPlaylistItemStatusFlags flags = iNode->Metadata->GetStatusFlags();
            if (flags.Contains(pisfError) || flags.Contains(pisfPrebufferError) ||
                iNode->Item->GetOptions().Contains(pioErrorCheckError))
                state = psError;
            else if (flags.Contains(pisfOverflow))
                state = psOverflow;
        } else if (const TRef<IPlaylistPlayerControl> player = fPlaybackControl->GetPlayer(inPlayer)) {
            state = player->GetState();
            if (player->GetIsNext())
                state = psNext;
            if (player->GetPFL())
                state = psPFL;
        }
    }
    const bool restyled = iNode->State != state || iNode->InPlayer != inPlayer;
    iNode->State = state;
    iNode->InPlayer = inPlayer;
    iNode->SkinCacheValid = false;
    iNode->LayoutCacheValid = false;
    iNode->CacheValid = true;
    // Ties the values to the current generation. When fTimesGeneration goes from 7 to 8, rows read
    // at 7 are out of date without having been visited.
    iNode->TimesRead = fTimesGeneration;
    // Its skin may give it another height; measured at once unless a
    // synchronisation measures every row at its end.
    if (restyled && iNode->Height >= 0 && fUpdateLevel == 0 && !fMeasuring) {
        const int row = RowOf(iNode);
        const int before = iNode->Height;
        // fHeights can hold fewer rows than fRows until it is rebuilt. The test of fMeasuring
        // above keeps a change of state found during a measurement from starting another one.
        if (row >= 0 && row < fHeights.Count()) {
            MeasureRow(row);
            if (iNode->Height != before) {
                UpdateScrollBars();
                viewport()->update();
            }
        }
    }
}

void TPlaybackTreeView::RefreshRows()
{
    // The rows are measured together by RebuildHeights at the end; calling ReinitNode per row
    // would work out the scroll range once for each.
    for (auto& row : fRows) {
        row->CacheValid = false;
        row->SkinCacheValid = false;
        row->LayoutCacheValid = false;
        row->DataCacheValid = false;
        if (row->NodeType == ntItem)
            UpdateNodeData(row.get());
    }
    RebuildHeights();
    viewport()->update();
}

void TPlaybackTreeView::RepaintNode(const TPlaylistNodeData* iNode)
{
    // During an update RowRect could give the place of another row.
    if (!iNode || fUpdateLevel > 0)
        return;
    const int row = RowOf(iNode);
    if (row >= 0)
        viewport()->update(RowRect(row));
}

void TPlaybackTreeView::RepaintVisibleRows()
{
    viewport()->update();
}

int TPlaybackTreeView::RowLayoutWidth() const
{
    // MeasureRow and RebuildHeights must use the same width, since a cached layout is tied to the
    // width it was made for.
    return viewport()->width() - GlobalDimension(gdtRibbonWidth) - GlobalDimension(gdtRibbonPadding);
}

void TPlaybackTreeView::MeasureRow(int iRow)
{
    const TMeasuringScope measuring(fMeasuring);
    PPlaylistNodeData node = fRows[size_t(iRow)].get();
    const int before = node->Height;
    // At least 1: a row of height 0 could not be found by position, as TRowHeightTree::RowAt steps
    // over it.
    node->Height = std::max(1, GetNodeLayout(node, RowLayoutWidth()).TotalHeight);
    // With differing counts the index could hit another row or none. The height is then kept in
    // the node, from which RebuildHeights can take it.
    if (fHeights.Count() == RowCount())
        fHeights.Set(iRow, node->Height);
    // The rows below it moved.
    if (before >= 0 && node->Height != before && fUpdateLevel == 0) {
        const int top = std::max(0, RowRect(iRow).top());
        viewport()->update(QRect(0, top, viewport()->width(), std::max(0, viewport()->height() - top)));
    }
}

void TPlaybackTreeView::RebuildHeights()
{
    const TMeasuringScope measuring(fMeasuring);
    std::vector<int> heights(fRows.size());
    const int width = RowLayoutWidth();
    for (size_t row = 0; row < fRows.size(); ++row) {
        PPlaylistNodeData node = fRows[row].get();
        // A stored height is reused while the layout is valid for this width, so a resize that
        // changes just the viewport's height need not lay out such rows again.
        if (node->Height < 0 || !node->LayoutCacheValid || node->LayoutCacheLastWidth != width)
            node->Height = std::max(1, GetNodeLayout(node, width).TotalHeight);
        heights[row] = node->Height;
    }
    fHeights.Reset(heights);
    UpdateScrollBars();
}

void TPlaybackTreeView::UpdateScrollBars()
{
    const qint64 total = fHeights.Total();
    const int page = std::max(0, viewport()->height() - HeaderHeight());
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(page);
    // The last position puts the end of the list at the bottom edge: 1000 pixels of rows and a
    // page of 300 give a maximum of 700. A list shorter than the page gives 0. The upper limit
    // fits the 64-bit total to the scroll bar's int.
    bar->setRange(0, int(std::clamp<qint64>(total - page, 0, INT_MAX)));
}

QRect TPlaybackTreeView::RowRect(int iRow) const
{
    if (iRow < 0 || iRow >= fHeights.Count())
        return {};
    // Converts from list to viewport: a row 500 pixels down, scrolled by 480 under a header of 20,
    // is at 40.
    const qint64 top = fHeights.Top(iRow) - verticalScrollBar()->value() + HeaderHeight();
    // Rows far outside the view are held at 2^30 either way, which fits an int and leaves room for
    // adding the height.
    return QRect(0, int(std::clamp<qint64>(top, -(qint64(1) << 30), qint64(1) << 30)), viewport()->width(),
                 fHeights.Height(iRow));
}

int TPlaybackTreeView::RowAt(int iViewportY) const
{
    if (iViewportY < HeaderHeight())
        return -1;
    // The reverse of RowRect: with a header of 20 and a scroll position of 480, y = 40 gives 500
    // in the list.
    return fHeights.RowAt(qint64(iViewportY) - HeaderHeight() + verticalScrollBar()->value());
}

int TPlaybackTreeView::FirstVisibleRow() const
{
    // This row may be partly scrolled out at the top; the result is -1 when the list is empty.
    return fHeights.RowAt(verticalScrollBar()->value());
}

void TPlaybackTreeView::ScrollToRow(int iRow, bool iCenter)
{
    if (iRow < 0 || iRow >= fHeights.Count())
        return;
    const int page = std::max(0, viewport()->height() - HeaderHeight());
    const qint64 top = fHeights.Top(iRow);
    const int height = fHeights.Height(iRow);
    QScrollBar* bar = verticalScrollBar();
    // Centred, a row at 500 of height 20 in a page of 300 gives the position 500 - 140 = 360.
    // Otherwise the bar moves as little as needed: a row above the view goes to the top edge, one
    // below it to the bottom edge (500 + 20 - 300 = 220), and one in full view stays.
    if (iCenter)
        bar->setValue(int(std::clamp<qint64>(top - (page - height) / 2, 0, bar->maximum())));
    else if (top < bar->value())
        bar->setValue(int(top));
    else if (top + height > bar->value() + page)
        bar->setValue(int(std::clamp<qint64>(top + height - page, 0, bar->maximum())));
}

// ---- events ----

void TPlaybackTreeView::resizeEvent(QResizeEvent* iEvent)
{
    QAbstractScrollArea::resizeEvent(iEvent);
    // The page size depends on the viewport, so the scroll range has to follow even when the row
    // heights stay the same.
    RebuildHeights();
}

// ---- messages ----

TRef<IPlaylistItem> TPlaybackTreeView::PublishedItemOf(const IPlayerControl* iPlayer)
{
    if (!iPlayer)
        return {};
    // Taken from the published snapshot, without the player's read lock. The shared pointer keeps
    // the details alive while the item is copied out.
    const std::shared_ptr<const TPlayerDetails> details = iPlayer->GetSnapshot().Details;
    return details ? details->Item : TRef<IPlaylistItem>();
}

void TPlaybackTreeView::DoProcessMessageEx(const TMessageRec& iMessage, int /*iRemaining*/, bool iIsLast)
{
    switch (iMessage.MessageType) {
        case MSG_PLAYLIST_CHANGE: {
            const TRef<IObservable> control = Query<IObservable>(fPlaybackControl);
            // The sender's ID tells this view's playlist from others that send the same type of
            // message.
            if (!control || iMessage.Sender != control->GetObjectID())
                break;
            const quint32 changes = iMessage.Data.value(0).toUInt();
            // The times of any row may have moved.
            if ((changes & cTimesChange) != 0)
                ++fTimesGeneration;
            if (changes == 8) {
                RepaintChangedVisibleRows();
                return;
            }
            // A change of what the list holds is synchronised at the end of
            // the batch, the underrun rows with it; the rows' times come
            // with their metadata's changes.
            if ((changes & 1) != 0)
                fSyncPending = true;
            RepaintChangedVisibleRows();
            UpdateTimerTick();
            break;
        }
        case MSG_PLAYLIST_ITEMCHANGE: {
            const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData);
            if (!payload)
                break;
            for (const auto& change : payload->GetChanges()) {
                // IDs without a row in this view are passed over.
                PPlaylistNodeData node = NodeOfObjectID(change.ObjectID);
                if (!node)
                    continue;
                if ((change.ChangedDetails & cReinitChanges) != 0)
                    ReinitNode(node);
                else
                    // Painted from its values, read again first.
                    node->CacheValid = false;
                RepaintNode(node);
            }
            break;
        }
        case MSG_PLAYLIST_METADATACHANGE: {
            const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData);
            if (!payload)
                break;
            // A false result has changed nothing yet, so the loop below can handle the same
            // message from the start.
            if (const TRef<IBulkChangeMessagePayload> bulk = Query<IBulkChangeMessagePayload>(iMessage.ExtData);
                bulk && TimesChangedInBulk(*bulk))
                break;
            // A transition moves the times of every item after it: those
            // rows are only read again when painted, and only their
            // underrun rows are looked at.
            const auto& changes = payload->GetChanges();
            std::vector<TNodeRow> changed;
            changed.reserve(changes.size());
            for (const auto& change : changes)
                if (PPlaylistNodeData node = NodeOfObjectID(change.ObjectID)) {
                    // The loop adds and removes no rows, so the row numbers collected here still
                    // fit when RefreshUnderrunRowsOf gets them.
                    const int row = RowOf(node);
                    MetadataChangedOf(node, row, change.ChangedDetails);
                    changed.push_back({node, row});
                }
            if (!RefreshUnderrunRowsOf(changed))
                RefreshUnderrunRows();
            break;
        }
        case MSG_PLAYERCONTROL_CHANGE: {
            const quint32 changes = iMessage.Data.value(0).toUInt();
            // Dropped when this bit comes alone; together with another, as in 3, the rows are
            // still brought up to date.
            if (changes == 2)
                break;
            const int index = iMessage.Data.value(2).toInt();
            const TRef<IPlaylistPlayerControl> player =
                index >= 0 && index < fPlayers.size() ? fPlayers[index] : TRef<IPlaylistPlayerControl>();
            const TRef<IPlaylistItem> item = PublishedItemOf(player.Get());
            // Two kinds of row are meant: those last seen in this player, found by InPlayer, and
            // those whose item the player holds now. Testing the item alone would leave the
            // previous row drawn as if it were still loaded.
            for (auto& row : fRows)
                if (row->NodeType == ntItem && (row->InPlayer == index || (item && row->Item == item)))
                    ReinitNode(row.get());
            break;
        }
        case MSG_PLAYERCONTROL_START: {
            if (!fOptions.Contains(plgoScrollIntoView))
                break;
            for (const TRef<IPlaylistPlayerControl>& player : fPlayers) {
                if (!player || player->GetObjectID() != iMessage.Sender)
                    continue;
                // The started item may have no row in this view; then nothing scrolls.
                if (PPlaylistNodeData node = NodeOfItem(PublishedItemOf(player.Get()).Get()))
                    ScrollToRow(RowOf(node), true);
            }
            UpdateTimerTick();
            break;
        }
        case MSG_PLAYBACKTREEVIEW_ALBUMART_WORKDONE:
            UpdateArtwork();
            break;
        case MSG_CHANGE:
            if (fCoreGUIModule && Query<IObservable>(fCoreGUIModule) &&
                iMessage.Sender == Query<IObservable>(fCoreGUIModule)->GetObjectID() &&
                (iMessage.Data.value(0).toUInt() & 2) != 0) {
                // fItemTypeColors is a copy made in the constructor, so it has to be fetched
                // again.
                const TPlaylistItemTypeColorArray colors = fCoreGUIModule->GetItemTypeColors();
                std::copy(colors.begin(), colors.end(), fItemTypeColors.begin());
                for (auto& row : fRows) {
                    row->SkinCacheValid = false;
                    row->LayoutCacheValid = false;
                }
                viewport()->update();
            }
            break;
        case MSG_SKIN_CHANGE:
            LoadSkin();
            break;
        case MSG_EXECUTE:
            ExecuteCommand(iMessage.Data.value(0).toString());
            break;
        default:
            break;
    }
    // Placed after the switch, so a list change carried by the last message counts too. Several
    // list changes in one batch cost a single synchronisation.
    if (iIsLast && fSyncPending) {
        SyncWithPlaylist();
        fSyncPending = false;
    }
}

// ---- row caches and album art ----

QString TPlaybackTreeView::ContentLines(IPlaylist* iPlaylist) const
{
    if (!iPlaylist)
        return {};
    QStringList lines;
    const TReadScope<IPlaylist> read(*iPlaylist);
    for (int index = 0; index < iPlaylist->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = iPlaylist->GetItem(index);
        if (!item)
            continue;
        // Both values go into one arg call, so a title that contains "%2" is not taken for a
        // placeholder. With the format "nn:ss" a line looks like "News (03:25)".
        lines.append(QStringLiteral("%1 (%2)").arg(
            item->GetTitle(), FormatDurationEx(fTimeFormatDuration, false, false, item->GetDuration())));
    }
    return lines.join(fContentSeparator);
}

void TPlaybackTreeView::UpdateNodeData(PPlaylistNodeData iNode)
{
    if (!iNode || iNode->NodeType != ntItem || !iNode->Item)
        return;
    QString content;
    if (const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(iNode->Item)) {
        content = ContentLines(container->GetPlaylist().Get());
    } else if (const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(iNode->Item)) {
        // The region number is passed on as a quint8, so it must not go beyond 255. The loop
        // counts in int and can therefore end there.
        const int count = std::min<int>(int(fRegions.size()), 255);
        for (int region = 1; region <= count; ++region) {
            if (region > 1)
                content += fContentSectionSeparator;
            // The name is added for a region without content too, so such a row has text to show
            // and can be expanded.
            content += fRegions[region - 1] + QStringLiteral(": ");
            if (regions->HasContent(quint8(region)))
                content += ContentLines(regions->GetContent(quint8(region)).Get());
        }
    }
    QString comment = iNode->Item->GetComment();
    // The automatic text comes first, and the item's own comment follows on a new line.
    if (!fAutoCommentFormat.isEmpty()) {
        QString expanded = ExpandItemVariables(fInstance, iNode->Item.Get(), fAutoCommentFormat);
        if (!comment.isEmpty())
            expanded += QStringLiteral("\r\n") + comment;
        comment = expanded;
    }
    iNode->DataCacheContent = content;
    iNode->DataCacheComment = comment;
    iNode->CanExpand = !content.isEmpty() || !comment.isEmpty();
    // With nothing to open, the row counts as expanded, whatever plgoExpandNewItems set.
    if (content.isEmpty() && comment.isEmpty())
        iNode->Expanded = true;
    iNode->DataCacheValid = true;
}

bool TPlaybackTreeView::IsRightToLeft(const QString& iText) const
{
    if (!fRTLTextOption)
        return false;
    // The range covers the Unicode blocks Hebrew (0590 to 05FF) and Arabic (0600 to 06FF). A
    // single such character makes the whole text count as right-to-left.
    return std::any_of(iText.begin(), iText.end(),
                       [](QChar iChar) { return iChar.unicode() >= 0x0590 && iChar.unicode() <= 0x06FF; });
}

quint32 TPlaybackTreeView::GetTextDrawFlags(const QString& iText, bool iAlignRight) const
{
    if (!IsRightToLeft(iText))
        return 0x8800;
    // iAlignRight makes a difference for right-to-left text alone.
    return iAlignRight ? 0x28802 : 0x28800;
}

int TPlaybackTreeView::AlbumArtWorkCount() const
{
    // The worker changes the entries of this list under the same lock.
    const std::lock_guard lock(fAlbumArtLock);
    return int(fAlbumArtWorkList.size());
}

void TPlaybackTreeView::UpdateArtwork()
{
    if (!fOptions.Contains(plgoAlbumArt))
        return;
    bool workAdded = false;
    {
        const std::lock_guard lock(fAlbumArtLock);
        // Keys are gathered here and erased after the loop because several rows can show the same
        // file: an entry erased at the first row would make the second queue the file again.
        QSet<QString> clear;
        for (auto& row : fRows) {
            PPlaylistNodeData node = row.get();
            // Rows with an icon file of their own take no album art.
            if (node->NodeType != ntItem || node->AlbumArtProcessed || !node->Item || !node->Item->IsFile() ||
                !node->Item->GetIconFilename().isEmpty())
                continue;
            const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(node->Item);
            if (!file)
                continue;
            const QString cache = file->GetCacheFilename();
            // The cached copy is preferred while it exists. Rows with the same key share one
            // search.
            const QString key = !cache.isEmpty() && QFileInfo::exists(cache) ? cache : file->GetFilename();
            const auto found = fAlbumArtWorkList.find(key);
            if (found == fAlbumArtWorkList.end()) {
                // The work list is bounded: rows past it ask again on the next pass.
                if (int(fAlbumArtWorkList.size()) >= cMaxAlbumArtWork)
                    continue;
                // This pass merely queues the file. The worker's message calls UpdateArtwork
                // again, and that pass finds WorkDone set and copies the result into the row.
                auto info = std::make_unique<TAlbumArtInfo>();
                info->Filename = key;
                fAlbumArtWorkList.emplace(key, std::move(info));
                workAdded = true;
                continue;
            }
            if (!found->second->WorkDone)
                continue;
            // Set for files without a picture too, so they are not searched again on later passes.
            node->AlbumArtProcessed = true;
            node->AlbumArtFound = found->second->HasAlbumArt;
            if (node->AlbumArtFound) {
                node->AlbumArtMimeType = found->second->MimeType;
                node->AlbumArtData = found->second->Data;
                node->AlbumArtImage = found->second->Image;
                node->IconCacheValid = false;
                RepaintNode(node);
            }
            clear.insert(key);
        }
        for (const QString& key : clear)
            fAlbumArtWorkList.erase(key);
    }
    // Wakes the worker after the lock is released, so it need not wait for this thread to get at
    // the list.
    if (workAdded && fAlbumArtWorkThread)
        fAlbumArtWorkThread->SignalEvent();
}

void TPlaybackTreeView::AlbumArtWorkLoop()
{
    const TRef<IAlbumArtService> service =
        fCoreGUIModule ? fCoreGUIModule->GetAlbumArtService() : TRef<IAlbumArtService>();
    while (!fAlbumArtThread->IsTerminated()) {
        QString filename;
        {
            // Just the name is taken under the lock. Extraction and decoding run without it, so
            // the GUI thread does not wait for them.
            const std::lock_guard lock(fAlbumArtLock);
            for (const auto& [key, info] : fAlbumArtWorkList)
                if (!info->WorkDone) {
                    filename = key;
                    break;
                }
        }
        if (filename.isEmpty()) {
            // SignalEvent ends the wait early; otherwise it runs out, and the loop looks at
            // IsTerminated and the list again.
            fAlbumArtThread->WaitForEvent(10000);
            continue;
        }
        QString mimeType;
        QByteArray data;
        bool found = false;
        try {
            found = service && service->ExtractArtwork(filename, mimeType, data);
        } catch (const Exception&) {
            // A failure counts as finished without a picture. Left undone, the entry would be
            // picked again on the next turn, and the loop would go on trying the same file.
            found = false;
        }
        // Decoded here, off the GUI thread; a picture that does not decode is none.
        QImage image;
        // QImage, unlike QPixmap, may be used outside the GUI thread.
        if (found && !LoadImageFromBytes(image, data, cAlbumArtImageSize))
            found = false;
        bool post = false;
        {
            const std::lock_guard lock(fAlbumArtLock);
            // Looked up again, not kept from before, because the list was unlocked during the
            // extraction.
            const auto entry = fAlbumArtWorkList.find(filename);
            if (entry != fAlbumArtWorkList.end()) {
                entry->second->WorkDone = true;
                entry->second->HasAlbumArt = found;
                entry->second->MimeType = found ? mimeType : QString();
                entry->second->Data = found ? data : QByteArray();
                entry->second->Image = image;
                post = true;
            }
        }
        // Posted after the lock is released; the GUI thread answers with UpdateArtwork, which
        // takes the same lock. The queue can be used from here because the constructor creates it
        // before starting this thread and the destructor deletes the thread before the queue.
        if (post && fMessageQueue && fInstance && fInstance->GetMessageDispatcher())
            fInstance->GetMessageDispatcher()->PostMessage(fMessageQueue->GetHandle(), 0,
                                                           MSG_PLAYBACKTREEVIEW_ALBUMART_WORKDONE, TRef<IInterface>());
    }
}
