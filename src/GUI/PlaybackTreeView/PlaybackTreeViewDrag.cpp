// The playlist view as a drag source and a drop target: rows moved or copied
// within the view, items from other views and programs, files from the
// desktop. Whatever the target answers, the view never removes dragged
// items because of it: moves within the view are its own.

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// A free function has no tr() of its own, so the context name is passed by hand.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

} // namespace

bool TPlaybackTreeView::HasDragData(const QUuid& iGUID) const
{
    return iGUID == IPlaylist::InterfaceID();
}

// Receivers that are given the view as a drag source fetch the rows here. An interface id that
// HasDragData denies raises an exception instead of returning null, so a caller asks HasDragData
// first, as CanDrop and Drop do with their sources.
TRef<ISerializableList> TPlaybackTreeView::GetDragData(const QUuid& iGUID)
{
    if (!HasDragData(iGUID))
        throw Exception(QStringLiteral("Invalid data type"));
    return GetSelection();
}

// Turns a row and a position within it into a playlist index. Without a playlist or playback
// control it returns false and leaves oIndex at -1. For a row showing item 4, dpBelow gives 5,
// while dpAbove and dpOnNode both give 4.
bool TPlaybackTreeView::GetInsertionIndex(int iRow, TDropPosition iMode, int& oIndex) const
{
    oIndex = -1;
    if (!fPlaybackControl || !fPlaylist)
        return false;
    // The scope covers the item lookup and the count, so both describe the same state of the list.
    const TReadScope<IPlaylist> read(*fPlaylist);
    const TPlaylistNodeData* node = GetPlaylistNodeData(iRow);
    // No node for the row, as when the mouse is below the last one, means the end of the list.
    if (!node) {
        oIndex = fPlaylist->GetCount();
        return true;
    }
    const int index = node->Item ? fPlaylist->IndexOf(node->Item.Get()) : -1;
    // An underrun row ignores iMode: even dpBelow inserts before its item, or at the end if the
    // row has no item in the list.
    if (node->NodeType == ntUnderrun) {
        oIndex = index >= 0 ? index : fPlaylist->GetCount();
        return true;
    }
    if (index < 0)
        oIndex = fPlaylist->GetCount();
    else
        oIndex = iMode == dpBelow ? index + 1 : index;
    return true;
}

bool TPlaybackTreeView::GetCurrentInsertionPoint(int& oIndex) const
{
    return GetInsertionIndex(RowOf(fFocusedNode), dpAbove, oIndex);
}

// Splits a row into three bands: the upper and lower quarters mean above and below, the middle
// means on the row. With a height of 20 the margin is 5, so offsets 0 to 4 are above, 5 to 14 on
// and 15 to 19 below. The margin is at least 2 pixels, which keeps the edges reachable in very low
// rows.
TPlaybackTreeView::TDropPosition TPlaybackTreeView::DropPositionAt(const QPoint& iPos, int& oRow) const
{
    oRow = RowAt(iPos.y());
    if (oRow < 0)
        return dpNowhere;
    const QRect rect = RowRect(oRow);
    const int margin = std::max(2, rect.height() / 4);
    if (iPos.y() - rect.top() < margin)
        return dpAbove;
    if (rect.bottom() - iPos.y() < margin)
        return dpBelow;
    return dpOnNode;
}

// Answers whether a drop would be taken and with which effect; oEffect stays Qt::IgnoreAction on
// refusal. The kinds of data are tested in the order own rows, other drag source, URLs, serialized
// list. Files are not checked for audio here: Drop does that, and may still insert nothing.
bool TPlaybackTreeView::CanDrop(const QMimeData* iData, int iRow, Qt::KeyboardModifiers iModifiers,
                                Qt::DropAction& oEffect) const
{
    oEffect = Qt::IgnoreAction;
    if (!iData || !fPlaybackControl)
        return false;
    QObject* control = nullptr;
    ISerializableListDragSource* source = GetDragSourceFromData(iData, &control);
    const bool fromHere = control == this;
    if (fromHere) {
        // Not onto the selection, and not below the last row.
        const TPlaylistNodeData* node = GetPlaylistNodeData(iRow);
        if (!node || node->Selected)
            return false;
    } else if (source) {
        if (!source->HasDragData(IPlaylist::InterfaceID()))
            return false;
    } else if (iData->hasUrls()) {
        // URLs alone don't decide: data without local files still passes if it also carries a
        // playlist.
        if (LocalFilesOfDrop(iData).isEmpty() && !(fInstance && fInstance->GetFactory() &&
                                                   DataObjectHasListData(iData, fInstance->GetFactory()->CreatePlaylist().Get())))
            return false;
    } else {
        IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
        if (!factory || !DataObjectHasListData(iData, factory->CreatePlaylist().Get()))
            return false;
    }
    oEffect = GetDefaultDropEffect(fromHere, iModifiers);
    return true;
}

// Inserts copies of iItems at iIndex, so the given list and its items stay with their owner.
// iRecycle sets the copies' state back to pisNormal. The caller must have checked fInstance, its
// factory and fPlaybackControl, as none of them is tested here.
void TPlaybackTreeView::InsertClones(int iIndex, const IPlaylist* iItems, Qt::KeyboardModifiers iModifiers,
                                     bool iRecycle)
{
    const TRef<IPlaylist> clone = QueryForced<IPlaylist>(iItems->CloneList().Get());
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < clone->GetCount(); ++index) {
        items.append(clone->GetItem(index));
        if (iRecycle)
            if (const TRef<IPlaylistItemMetadata> metadata = clone->GetMetadata(index))
                metadata->SetState(pisNormal);
    }
    // The items are handed over as a plain list, so the playlist to insert is built afterwards
    // from what that list then holds.
    ApplyDropShiftState(fInstance, items, iModifiers);
    IFactory* factory = fInstance->GetFactory();
    const TRef<IPlaylist> inserted = factory->CreatePlaylist();
    {
        const TUpdateScope<IPlaylist> update(*inserted);
        for (const TRef<IPlaylistItem>& item : items) {
            // Metadata is looked up by item and not by position, so it stays with its item
            // whatever the order in the list.
            const TRef<IPlaylistItemMetadata> metadata = clone->GetMetadataOfItem(item.Get());
            if (metadata)
                inserted->AddWithMetadata(item.Get(), metadata.Get());
            else
                inserted->Add(item.Get());
        }
    }
    fPlaybackControl->InsertList(iIndex, inserted.Get(), true);
}

// Carries out the drop and returns false if nothing was inserted. It doesn't repeat the CanDrop
// test that keeps rows off their own selection, so dropEvent asks CanDrop first.
bool TPlaybackTreeView::Drop(const QMimeData* iData, int iRow, TDropPosition iMode, Qt::KeyboardModifiers iModifiers)
{
    int index = -1;
    if (!iData || !GetInsertionIndex(iRow, iMode, index) || !fInstance || !fInstance->GetFactory())
        return false;
    IFactory* factory = fInstance->GetFactory();
    QObject* control = nullptr;
    ISerializableListDragSource* source = GetDragSourceFromData(iData, &control);
    if (control == this) {
        if (iModifiers.testFlag(Qt::ControlModifier)) {
            const TRef<IPlaylist> selection = GetSelection();
            // Control has done its work by choosing copy over move, so it is masked out before the
            // remaining modifiers are applied to the copies.
            InsertClones(index, selection.Get(), iModifiers & ~Qt::KeyboardModifiers(Qt::ControlModifier), true);
            return true;
        }
        fPlaybackControl->BeginUpdate();
        try {
            const int count = fPlaylist->GetCount();
            // Removing the selection shifts indexes, so the target is remembered by its
            // neighbours. Moving A before D in A B C D E gives index 3; once A is gone, D is found
            // at 2 and the result is B C A D E.
            const TRef<IPlaylistItem> next = index < count ? fPlaylist->GetItem(index) : TRef<IPlaylistItem>();
            const TRef<IPlaylistItem> prev =
                index > 0 && index < count - 1 ? fPlaylist->GetItem(index - 1) : TRef<IPlaylistItem>();
            const TRef<IPlaylist> moved = DeleteSelectedItems(true);
            int at = next ? fPlaylist->IndexOf(next.Get()) : -1;
            // The item at the target may itself have been moved away. Dropping C below B in A B C
            // D gives index 2, which is C; after the removal B is found at 1, so C goes back in at
            // 2. If neither neighbour is left, the items are appended.
            if (next && at < 0 && prev && fPlaylist->IndexOf(prev.Get()) >= 0)
                at = fPlaylist->IndexOf(prev.Get()) + 1;
            const bool append = at < 0;
            // Moved items become playable again only if they land at or behind the next item to
            // play; ahead of it they keep their state. The comparison uses the index after the
            // removal.
            if (fOptions.Contains(plgoAutoRecycle) && (append || at >= fPlaybackControl->GetNextIndex()))
                for (int k = 0; k < moved->GetCount(); ++k)
                    if (const TRef<IPlaylistItemMetadata> metadata = moved->GetMetadata(k))
                        metadata->SetState(pisNormal);
            if (append)
                fPlaybackControl->Append(moved.Get(), true);
            else
                fPlaybackControl->InsertList(at, moved.Get(), true);
        } catch (...) {
            // EndUpdate has to match BeginUpdate on the failure path too, before the exception
            // goes on to dropEvent.
            fPlaybackControl->EndUpdate();
            throw;
        }
        fPlaybackControl->EndUpdate();
        return true;
    }
    if (source) {
        if (!source->HasDragData(IPlaylist::InterfaceID()))
            return false;
        const TRef<IPlaylist> items = QueryForced<IPlaylist>(source->GetDragData(IPlaylist::InterfaceID()).Get());
        InsertClones(index, items.Get(), iModifiers, false);
        return true;
    }
    const TRef<IPlaylist> loaded = factory->CreatePlaylist();
    if (DataObjectHasListData(iData, loaded.Get())) {
        if (!LoadListFromDataObject(iData, loaded.Get()) || loaded->GetCount() == 0)
            return false;
        InsertClones(index, loaded.Get(), iModifiers, false);
        return true;
    }
    // Files from other programs: local regular files the factory takes for
    // audio, at most cMaxDroppedFiles of them.
    QStringList files;
    for (const QString& file : LocalFilesOfDrop(iData)) {
        // The limit counts accepted audio files, so skipped files don't use it up.
        if (files.size() >= cMaxDroppedFiles)
            break;
        if (factory->IsAudioFile(file))
            files.append(file);
    }
    if (files.isEmpty())
        return false;
    const TRef<IPlaylist> imported = factory->CreatePlaylist();
    {
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acAlways, Translated("Insert Files"), nullptr, fInstance);
        imported->InsertFilesEx(0, files, factory->GetDefaultImportTasks(), progress.Get());
    }
    if (imported->GetCount() == 0)
        return false;
    InsertClones(index, imported.Get(), iModifiers, false);
    return true;
}

void TPlaybackTreeView::StartDrag()
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory || !GetSelection() || GetSelection()->GetCount() == 0)
        return;
    // This list stays empty. A view of this kind that receives the drag gets the items from the
    // source's GetDragData.
    const TRef<IPlaylist> templateList = factory->CreatePlaylist();
    // The data object lives with the drag (targets of other programs fetch
    // the data after the loop has ended); the drag loop lets it go.
    RunListDragDrop(this, CreateListDataObject(fInstance, DragToken(), templateList.Get()),
                    Qt::CopyAction | Qt::MoveAction);
}

void TPlaybackTreeView::dragEnterEvent(QDragEnterEvent* iEvent)
{
    Qt::DropAction effect = Qt::IgnoreAction;
    int row = -1;
    DropPositionAt(iEvent->position().toPoint(), row);
    // The view's own rows are judged by the row under the mouse on moving.
    QObject* control = nullptr;
    GetDragSourceFromData(iEvent->mimeData(), &control);
    // A drag of own rows usually begins over a selected row, which CanDrop refuses. Ignoring the
    // enter event would stop Qt from sending move events, and the drag could never reach a valid
    // row.
    if (control != this && !CanDrop(iEvent->mimeData(), row, iEvent->modifiers(), effect)) {
        iEvent->ignore();
        return;
    }
    iEvent->setDropAction(control == this ? GetDefaultDropEffect(true, iEvent->modifiers()) : effect);
    iEvent->accept();
}

void TPlaybackTreeView::dragMoveEvent(QDragMoveEvent* iEvent)
{
    int row = -1;
    const TDropPosition mode = DropPositionAt(iEvent->position().toPoint(), row);
    Qt::DropAction effect = Qt::IgnoreAction;
    const bool accepted = CanDrop(iEvent->mimeData(), row, iEvent->modifiers(), effect);
    if (row != fDropRow || mode != fDropMode) {
        // A refused target is stored as no target, so PaintDropMark draws nothing for it.
        fDropRow = accepted ? row : -1;
        fDropMode = accepted ? mode : dpNowhere;
        viewport()->update();
    }
    // Near the edges the view scrolls.
    const int y = int(iEvent->position().y());
    // Scrolling comes before the refusal below, so a drag can pass over selected rows to reach
    // ones out of sight. The scroll bar clamps the value at both ends.
    if (y < HeaderHeight() + 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 16);
    else if (y > viewport()->height() - 16)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 16);
    if (!accepted) {
        iEvent->ignore();
        return;
    }
    iEvent->setDropAction(effect);
    iEvent->accept();
}

void TPlaybackTreeView::dragLeaveEvent(QDragLeaveEvent* iEvent)
{
    fDropRow = -1;
    fDropMode = dpNowhere;
    viewport()->update();
    QAbstractScrollArea::dragLeaveEvent(iEvent);
}

void TPlaybackTreeView::dropEvent(QDropEvent* iEvent)
{
    int row = -1;
    const TDropPosition mode = DropPositionAt(iEvent->position().toPoint(), row);
    const QMimeData* data = iEvent->mimeData();
    // A modifier counts if either the event or the current keyboard state reports it.
    const Qt::KeyboardModifiers modifiers = iEvent->modifiers() | QGuiApplication::queryKeyboardModifiers();
    // The mark is cleared before Drop runs, since an import can take a while and show a progress
    // window.
    fDropRow = -1;
    fDropMode = dpNowhere;
    viewport()->update();
    Qt::DropAction effect = Qt::IgnoreAction;
    if (!CanDrop(data, row, modifiers, effect)) {
        iEvent->ignore();
        return;
    }
    // The source never removes anything because of a drop.
    iEvent->setDropAction(Qt::CopyAction);
    iEvent->accept();
    try {
        Drop(data, row, mode, modifiers);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::warning(this, QString(), error.Message());
    }
}

void TPlaybackTreeView::PaintDropMark(QPainter& iPainter)
{
    if (fDropRow < 0 || fDropMode == dpNowhere)
        return;
    const QRect rect = RowRect(fDropRow);
    iPainter.save();
    iPainter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    iPainter.setBrush(Qt::NoBrush);
    if (fDropMode == dpAbove)
        iPainter.drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
    else if (fDropMode == dpBelow)
        iPainter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    else
        iPainter.drawRect(rect.adjusted(1, 1, -2, -2));
    iPainter.restore();
}
