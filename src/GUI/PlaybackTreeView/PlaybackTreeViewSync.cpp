// The playlist view's synchronisation with its playlist: which rows exist,
// the underrun rows, focus and selection across changes.

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Lists/ListLCS.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QSet>
#include <QScrollBar>

// Opens an update section that may nest; each call needs one EndSync, on failure paths too,
// because heights are not rebuilt in EndSync until the level is back at zero.
void TPlaybackTreeView::BeginSync()
{
    ++fUpdateLevel;
}

void TPlaybackTreeView::EndSync()
{
    // Runs before the level drops, so inserted or removed underrun rows do not trigger a rebuild
    // of their own and the single one below covers them. It runs at every nesting level, not only
    // the outermost.
    RefreshUnderrunRows();
    if (fUpdateLevel > 0 && --fUpdateLevel == 0) {
        RebuildHeights();
        viewport()->update();
    }
}

// An underrun row answers with the item it stands in front of, since RefreshUnderrunRows copies
// that reference into it; a null node gives an empty reference.
TRef<IPlaylistItem> TPlaybackTreeView::GetListItemOfNode(const TPlaylistNodeData* iNode) const
{
    return iNode ? iNode->Item : TRef<IPlaylistItem>();
}

void TPlaybackTreeView::InitNodeWithListItem(PPlaylistNodeData iNode, IPlaylistItem* iItem,
                                             IPlaylistItemMetadata* iMetadata)
{
    InitItemNode(iNode, iItem, iMetadata);
    fItemIDNodeMap.insert(iItem->GetObjectID(), iNode);
}

void TPlaybackTreeView::SetMetadata(PPlaylistNodeData iNode, IPlaylistItemMetadata* iMetadata)
{
    // Compares object identity only: the same metadata object with changed content counts as
    // unchanged here and causes no repaint.
    if (!iNode || iNode->Metadata.Get() == iMetadata)
        return;
    iNode->Metadata = TRef<IPlaylistItemMetadata>(iMetadata);
    iNode->CacheValid = false;
    RepaintNode(iNode);
}

// Brings the item rows in line with the playlist while reusing as many nodes as possible. Shown A
// B C D and wanted B C A X have B C in common: D and A are removed, then A and X are created as
// one run behind C. Underrun rows are passed over here and settled by EndSync.
void TPlaybackTreeView::SyncWithPlaylist()
{
    if (!fPlaylist)
        return;
    ++fSyncCount;
    BeginSync();
    try {
        const TReadScope<IPlaylist> read(*fPlaylist);
        for (auto& row : fRows)
            row->Marked = true;

        // What the list holds, what the rows show, selection and focus.
        const int count = std::min(fPlaylist->GetCount(), cMaxRows);
        // Bare pointers for the comparison; the references in items keep these objects alive until
        // the pass is done.
        QList<IPlaylistItem*> wanted;
        QList<TRef<IPlaylistItem>> items;
        QList<TRef<IPlaylistItemMetadata>> metadata;
        wanted.reserve(count);
        items.reserve(count);
        metadata.reserve(count);
        for (int index = 0; index < count; ++index) {
            items.append(fPlaylist->GetItem(index));
            metadata.append(fPlaylist->GetMetadata(index));
            wanted.append(items.back().Get());
        }
        QList<IPlaylistItem*> shown;
        // A moved item loses its old node and gets a new one, so the selection is remembered by
        // item and put back when the new node is made.
        QSet<IPlaylistItem*> selected;
        shown.reserve(qsizetype(fRows.size()));
        for (const auto& row : fRows)
            if (row->NodeType == ntItem) {
                shown.append(row->Item.Get());
                if (row->Selected)
                    selected.insert(row->Item.Get());
            }
        // Kept as an address to compare with; the row holding the reference may be gone by the
        // time it is used, so it must not be dereferenced.
        IPlaylistItem* focusedItem = fFocusedNode && fFocusedNode->NodeType == ntItem ? fFocusedNode->Item.Get()
                                                                                       : nullptr;
        // Stays empty when either side is empty: then every shown item row goes, or every wanted
        // item is inserted.
        QList<IPlaylistItem*> common;
        if (!shown.isEmpty() && !wanted.isEmpty())
            ListLCS(shown, wanted, common);

        // Item rows outside the common part go, in runs; a focused row that
        // goes hands the focus to its next sibling, else its previous one.
        {
            std::vector<bool> keep(fRows.size(), true);
            qsizetype k = 0;
            for (size_t row = 0; row < fRows.size(); ++row) {
                if (fRows[row]->NodeType != ntItem)
                    continue;
                // The common part is a subsequence of the shown items, so taking the earliest
                // match for each entry uses it up completely, even when an item occurs more than
                // once.
                if (k < common.size() && fRows[row]->Item.Get() == common[k])
                    ++k;
                else
                    keep[row] = false;
            }
            // Taken once: removal runs from the end towards the front, so the index stays valid
            // until the run containing it is reached.
            const int focusRow = RowOf(fFocusedNode);
            for (int last = int(keep.size()) - 1; last >= 0;) {
                if (keep[size_t(last)]) {
                    --last;
                    continue;
                }
                int first = last;
                while (first > 0 && !keep[size_t(first - 1)])
                    --first;
                if (focusRow >= first && focusRow <= last) {
                    // Both neighbours are rows that stay: removable rows behind the run are
                    // already gone, and the run was extended forward as far as it goes. If the
                    // focused item merely moved, the insertion pass below gives the focus to its
                    // new node.
                    PPlaylistNodeData moveTo = last + 1 < RowCount() ? fRows[size_t(last + 1)].get()
                                               : first > 0          ? fRows[size_t(first - 1)].get()
                                                                    : nullptr;
                    fFocusedNode = moveTo;
                }
                RemoveRows(first, last);
                // Keeps the flags parallel to the rows.
                keep.erase(keep.begin() + first, keep.begin() + last + 1);
                last = first - 1;
            }
        }

        // The list's other items get rows in their places, in runs.
        {
            size_t row = 0;
            qsizetype k = 0;
            while (k < wanted.size()) {
                // Stepping over an underrun row puts new items between it and the item it used to
                // precede. RefreshUnderrunRows then hands the row to the new neighbour or drops
                // it.
                while (row < fRows.size() && fRows[row]->NodeType != ntItem)
                    ++row;
                if (row < fRows.size() && fRows[row]->Item.Get() == wanted[k]) {
                    ++row;
                    ++k;
                    continue;
                }
                std::vector<std::unique_ptr<TPlaylistNodeData>> run;
                // The item rows left are exactly the common part in list order, so the run ends at
                // the next kept item or at the end of the list.
                while (k < wanted.size() && !(row < fRows.size() && fRows[row]->Item.Get() == wanted[k])) {
                    auto node = std::make_unique<TPlaylistNodeData>();
                    InitNodeWithListItem(node.get(), items[k].Get(), metadata[k].Get());
                    node->Marked = false;
                    if (selected.contains(wanted[k]))
                        node->Selected = true;
                    // Moving the unique_ptr into the run does not move the node, so this pointer
                    // remains valid.
                    if (wanted[k] == focusedItem)
                        fFocusedNode = node.get();
                    run.push_back(std::move(node));
                    ++k;
                }
                // Read before the move, which leaves the vector without its nodes.
                const size_t size = run.size();
                InsertRows(int(row), std::move(run));
                row += size;
            }
        }

        // Metadata of every item row, in list order.
        qsizetype k = 0;
        // Item rows and playlist entries now correspond one to one, so counting item rows alone
        // gives the metadata index.
        for (auto& row : fRows) {
            if (row->NodeType != ntItem)
                continue;
            if (k < metadata.size())
                SetMetadata(row.get(), metadata[k].Get());
            ++k;
        }
    } catch (...) {
        // The read scope has ended with the try block by now, on this path as on the normal one.
        EndSync();
        throw;
    }
    EndSync();
    UpdateArtwork();
}

// Puts one underrun row directly before each item whose metadata reports an underrun. All such
// rows start out marked, those still needed are unmarked, and the rest are removed.
void TPlaybackTreeView::RefreshUnderrunRows()
{
    for (auto& row : fRows)
        if (row->NodeType == ntUnderrun)
            row->Marked = true;
    bool changed = false;
    for (size_t row = 0; row < fRows.size(); ++row) {
        PPlaylistNodeData node = fRows[row].get();
        if (node->NodeType != ntItem || !node->Metadata)
            continue;
        if (!(node->Metadata->GetCalculatedDuration(cdtUnderrun) > 0))
            continue;
        // An underrun row already in front is reused whichever item it belonged to, as its content
        // is overwritten below.
        if (row == 0 || fRows[row - 1]->NodeType != ntUnderrun) {
            auto underrun = std::make_unique<TPlaylistNodeData>();
            underrun->NodeType = ntUnderrun;
            std::vector<std::unique_ptr<TPlaylistNodeData>> one;
            one.push_back(std::move(underrun));
            // The raised level holds back a rebuild per row; the one at the end covers all
            // changes.
            ++fUpdateLevel;
            InsertRows(int(row), std::move(one));
            --fUpdateLevel;
            changed = true;
            // Back to the item, which the insertion pushed down by one; otherwise the loop would
            // visit it again.
            ++row;
        }
        PPlaylistNodeData underrun = fRows[row - 1].get();
        underrun->Item = node->Item;
        underrun->Metadata = node->Metadata;
        underrun->Marked = false;
        underrun->CacheValid = false;
        underrun->SkinCacheValid = false;
        underrun->LayoutCacheValid = false;
        RepaintNode(underrun);
    }
    // Backwards, so that a removal only shifts rows already checked.
    for (int row = RowCount() - 1; row >= 0; --row)
        if (fRows[size_t(row)]->NodeType == ntUnderrun && fRows[size_t(row)]->Marked) {
            // The focus must leave before the node is removed; it goes to the row below, or to
            // none at the end.
            if (fFocusedNode == fRows[size_t(row)].get())
                fFocusedNode = row + 1 < RowCount() ? fRows[size_t(row + 1)].get() : nullptr;
            ++fUpdateLevel;
            RemoveRows(row, row);
            --fUpdateLevel;
            changed = true;
        }
    if (changed && fUpdateLevel == 0) {
        RebuildHeights();
        viewport()->update();
    }
}

// Cheap path for changed metadata: repaints existing underrun rows without adding or removing any.
// False means that some row would have to appear or vanish, which takes RefreshUnderrunRows; nodes
// earlier in the list may already have been repainted by then.
bool TPlaybackTreeView::RefreshUnderrunRowsOf(const std::vector<PPlaylistNodeData>& iNodes)
{
    for (PPlaylistNodeData node : iNodes) {
        if (node->NodeType != ntItem || !node->Metadata)
            continue;
        const int row = RowOf(node);
        if (row < 0)
            continue;
        const bool wanted = node->Metadata->GetCalculatedDuration(cdtUnderrun) > 0;
        const bool shown = row > 0 && fRows[size_t(row - 1)]->NodeType == ntUnderrun;
        if (wanted != shown)
            return false;
        if (!shown)
            continue;
        PPlaylistNodeData underrun = fRows[size_t(row - 1)].get();
        underrun->CacheValid = false;
        if (RowVisible(row - 1))
            RepaintNode(underrun);
    }
    return true;
}

// Copies the selected items in row order into a new playlist. Underrun rows are left out because
// they carry the item of the row below, which would otherwise appear twice. Null without a
// factory, an empty list without a selection.
TRef<IPlaylist> TPlaybackTreeView::GetSelection() const
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return {};
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    const TUpdateScope<IPlaylist> update(*result);
    for (const auto& row : fRows)
        if (row->Selected && row->NodeType == ntItem)
            result->AddWithMetadata(row->Item.Get(), row->Metadata.Get());
    return result;
}

namespace {

// The nearest item row from iRow in steps of iStep; -1 when none.
int NearestItemRow(const std::vector<std::unique_ptr<TPlaylistNodeData>>& iRows, int iRow, int iStep)
{
    // The starting row itself is not tested. With item, underrun, item in rows 0 to 2, a search
    // from 2 in steps of -1 passes row 1 and returns 0.
    for (int row = iRow + iStep; row >= 0 && row < int(iRows.size()); row += iStep)
        if (iRows[size_t(row)]->NodeType == ntItem)
            return row;
    return -1;
}

} // namespace

// Gives a pair in list order or nothing: the list is empty when the focus is not on an item or no
// item precedes it, and null only without a factory.
TRef<IPlaylist> TPlaybackTreeView::GetFocusedAndPrevious() const
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return {};
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    const int focused = RowOf(fFocusedNode);
    if (focused < 0 || fFocusedNode->NodeType != ntItem)
        return result;
    const int previous = NearestItemRow(fRows, focused, -1);
    if (previous < 0)
        return result;
    result->AddWithMetadata(fRows[size_t(previous)]->Item.Get(), fRows[size_t(previous)]->Metadata.Get());
    result->AddWithMetadata(fFocusedNode->Item.Get(), fFocusedNode->Metadata.Get());
    return result;
}

TRef<IPlaylist> TPlaybackTreeView::GetFocusedAndNext() const
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return {};
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    const int focused = RowOf(fFocusedNode);
    // The row is tested first, so the node is read only once it has been found among the rows.
    if (focused < 0 || fFocusedNode->NodeType != ntItem)
        return result;
    const int next = NearestItemRow(fRows, focused, 1);
    if (next < 0)
        return result;
    result->AddWithMetadata(fFocusedNode->Item.Get(), fFocusedNode->Metadata.Get());
    result->AddWithMetadata(fRows[size_t(next)]->Item.Get(), fRows[size_t(next)]->Metadata.Get());
    return result;
}

// Unlike the two pair methods, a missing neighbour is simply left out, so a focused item yields
// one to three entries.
TRef<IPlaylist> TPlaybackTreeView::GetFocusedAndPreviousAndNext() const
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return {};
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    const int focused = RowOf(fFocusedNode);
    if (focused < 0 || fFocusedNode->NodeType != ntItem)
        return result;
    if (const int previous = NearestItemRow(fRows, focused, -1); previous >= 0)
        result->AddWithMetadata(fRows[size_t(previous)]->Item.Get(), fRows[size_t(previous)]->Metadata.Get());
    result->AddWithMetadata(fFocusedNode->Item.Get(), fFocusedNode->Metadata.Get());
    if (const int next = NearestItemRow(fRows, focused, 1); next >= 0)
        result->AddWithMetadata(fRows[size_t(next)]->Item.Get(), fRows[size_t(next)]->Metadata.Get());
    return result;
}

// Takes the neighbour from the playlist instead of the rows, so underrun rows need no skipping.
// Both results are null without a focused item in the list; oB alone is null for the last item.
void TPlaybackTreeView::GetVTItems(TRef<IPlaylistItem>& oA, TRef<IPlaylistItem>& oB) const
{
    oA = nullptr;
    oB = nullptr;
    const TRef<IPlaylistItem> focused = GetFocusedItem();
    if (!focused || !fPlaylist)
        return;
    const TReadScope<IPlaylist> read(*fPlaylist);
    const int index = fPlaylist->IndexOf(focused.Get());
    if (index < 0)
        return;
    oA = fPlaylist->GetItem(index);
    if (index + 1 < fPlaylist->GetCount())
        oB = fPlaylist->GetItem(index + 1);
}

// Replaces the selection; items without a row are skipped. The first one found takes the focus,
// and if none is found the focus stays where it was.
void TPlaybackTreeView::SelectItems(const QList<TRef<IPlaylistItem>>& iItems)
{
    ClearSelection();
    BeginSync();
    try {
        ForceUpdate();
        bool focused = false;
        for (const TRef<IPlaylistItem>& item : iItems) {
            PPlaylistNodeData node = NodeOfItem(item.Get());
            if (!node)
                continue;
            node->Selected = true;
            if (!focused) {
                fFocusedNode = node;
                focused = true;
            }
        }
    } catch (...) {
        EndSync();
        throw;
    }
    EndSync();
}
