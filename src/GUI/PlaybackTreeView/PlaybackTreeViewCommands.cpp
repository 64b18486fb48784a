// The playlist view's text commands, its 50 ms update tick with the
// countdown overlay, and the operations the menu, the keys and the commands
// share (delete, clipboard, item states).

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/UpdateScope.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QAction>
#include <QClipboard>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

// Milliseconds since the first call, from a monotonic clock where the platform has one, so
// changing the system time neither ends a timed overlay early nor prolongs it. The start point is
// arbitrary: compare the value only with others from this function.
qint64 SteadyTickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

// TColor keeps red in the lowest byte, the reverse of a QRgb: 0xFF8040 becomes red 64, green 128,
// blue 255. ColorToRGB runs first, since the shifts need a plain RGB value.
QColor ToQColor(TColor iColor)
{
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Callers cast each number from 0 to Count() - 1 to E, so E has to start at 0 and have no gaps.
template <class E>
int EnumCount()
{
    return EnumTypeInfo<E>().Count();
}

} // namespace

// ---- the update tick and the overlay ----

void TPlaybackTreeView::UpdateTimerTick()
{
    // TickCount, when set, replaces the built-in clock. ExecuteOverlayCommand picks its clock by
    // the same test, and the two have to agree, because the deadline stored there is compared with
    // this value.
    const qint64 now = TickCount ? TickCount() : SteadyTickCount();
    // A deadline of 0 means none, so text set by SETOVERLAY stays until it is replaced or cleared.
    if (fFixedOverlayTimeoutTS != 0 && now > fFixedOverlayTimeoutTS) {
        fFixedOverlayString.clear();
        fFixedOverlayTimeoutTS = 0;
    }
    QString text = fFixedOverlayString;
    const auto append = [&](const QString& iPart) {
        if (!text.isEmpty())
            text += QStringLiteral(" / ");
        text += iPart;
    };
    // With all of these switched off no player is looked at, and the overlay shows the fixed text
    // alone.
    const bool walk = fProgressBarOptions.Contains(pboEnabled) || fVisibleColumns.Contains(lcPeakmeter) ||
                      fOptions.Contains(plgoRampOverlay) || fOptions.Contains(plgoEOFWarningOverlay) ||
                      fOptions.Contains(plgoPlayerProgress);
    QList<PPlaylistNodeData> repaint;
    if (walk && fPlaybackControl) {
        // From the players' published snapshots; no playout lock.
        UpdatePlayerPaintInfo();
        for (const TPlayerPaintInfo& info : std::as_const(fPlayerInfo)) {
            // Tested before Active, so a player at its end adds one EOF and not a countdown as
            // well, as in "News / EOF" after a fixed text. With the option off, such a player is
            // treated like the others.
            if (fOptions.Contains(plgoEOFWarningOverlay) && info.State == psEOF) {
                append(QStringLiteral("EOF"));
            } else if (info.Active) {
                AppendActiveOverlay(info, append);
                if (info.Item && info.ItemCueable)
                    if (PPlaylistNodeData node = NodeOfItem(info.Item.Get()))
                        repaint.append(node);
            }
            if ((info.PFL || info.Active) && fProgressBarOptions.Contains(pboEnabled))
                if (PPlaylistNodeData node = NodeOfItem(info.Item.Get()))
                    repaint.append(node);
        }
    }
    for (PPlaylistNodeData node : repaint)
        RepaintNode(node);
    // The tick comes every 50 ms, so the whole viewport is repainted only when the text differs
    // from what is shown; the rows above are repainted regardless.
    if (text != fOverlayString) {
        fOverlayString = text;
        viewport()->update();
    }
}

void TPlaybackTreeView::AppendActiveOverlay(const TPlayerPaintInfo& iInfo,
                                            const std::function<void(const QString&)>& iAppend) const
{
    if (!iInfo.Cueable || !iInfo.Item || !iInfo.ItemCueable)
        return;
    if (fOptions.Contains(plgoRampOverlay)) {
        const QString ramp = FormatCueCountdownDurations(iInfo.Countdown, iInfo.CountdownPosition,
                                                         fTimeFormatRampOverlay, fRampSeparator, false,
                                                         fOptions.Contains(plgoTruncateTime),
                                                         fOptions.Contains(plgoNearestRamp));
        if (!ramp.isEmpty())
            iAppend(ramp);
    }
    const double warning = iInfo.EOFWarning;
    if (!fOptions.Contains(plgoEOFWarningOverlay) || warning <= 0)
        return;
    const double end = iInfo.Progress.DisplayEnd;
    const double position = iInfo.Progress.Position;
    // With DisplayEnd 180 and a warning of 10, nothing is added up to position 170; at 175 the
    // part is a minus sign and the formatted 5, and past 180 it is EOF.
    if (position > end - warning)
        iAppend(end < position ? QStringLiteral("EOF")
                               : QStringLiteral("-") + FormatDuration(fTimeFormatEOFWarningOverlay,
                                                                      fOptions.Contains(plgoTruncateTime),
                                                                      end - position));
}

// Paints the text that the last tick left in fOverlayString. Position letters combine, so NE is
// the top right corner, and an axis without a letter is centred.
void TPlaybackTreeView::PaintOverlay(QPainter& iPainter)
{
    if (fOverlayString.isEmpty())
        return;
    iPainter.save();
    iPainter.setFont(fOverlayFont);
    const QFontMetrics metrics(fOverlayFont);
    const QRect bounds = metrics.boundingRect(fOverlayString);
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Example for a viewport 800 wide, text 200 wide and padding 10: centred x is 300, W gives 10,
    // E gives 590. If both letters are present W wins, as N does over S below.
    int x = (width - bounds.width()) / 2;
    if (fOverlayPosition.contains(u'W'))
        x = fOverlayPaddingX;
    else if (fOverlayPosition.contains(u'E'))
        x = width - bounds.width() - fOverlayPaddingX;
    int y = (height - bounds.height()) / 2;
    if (fOverlayPosition.contains(u'N'))
        y = fOverlayPaddingY;
    else if (fOverlayPosition.contains(u'S'))
        y = height - bounds.height() - fOverlayPaddingY;
    const QRect rect(x, y, bounds.width(), bounds.height());
    if (fOverlayBackgroundColorSet) {
        iPainter.fillRect(rect, ToQColor(fOverlayBackgroundColor));
        iPainter.setPen(ToQColor(fOverlayFontColor));
        iPainter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, fOverlayString);
    } else {
        QPainterPath path;
        // addText places the baseline at the given point, while y is the top of the text, hence
        // the ascent.
        path.addText(QPointF(x, y + metrics.ascent()), fOverlayFont, fOverlayString);
        iPainter.setRenderHint(QPainter::Antialiasing);
        // The pen draws the outline and the brush fills the letters in one drawPath call. A width
        // of 0 does not remove the outline: Qt draws it one pixel wide.
        iPainter.setPen(QPen(ToQColor(fOverlayOutlineColor), std::clamp(fOverlayOutlineWidth, 0, 100)));
        iPainter.setBrush(ToQColor(fOverlayFontColor));
        iPainter.drawPath(path);
    }
    iPainter.restore();
}

// ---- shared operations ----

TRef<IPlaylist> TPlaybackTreeView::DeleteSelectedItems(bool iIsMove)
{
    // A null result means there is no factory or no playlist; an empty one means nothing was
    // deleted, because nothing was selected, the user refused or Delete declined. CutSelection
    // checks for both. Otherwise the result holds the removed items with their metadata.
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory || !fPlaylist)
        return {};
    const TRef<IPlaylist> result = factory->CreateTemporaryPlaylist();
    const TRef<IPlaylist> selection = GetSelection();
    if (!selection || selection->GetCount() == 0)
        return result;
    if (!fDeleteConfirmationItemTypes.IsEmpty() && !iIsMove) {
        QString titles;
        for (int index = 0; index < selection->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = selection->GetItem(index);
            // Only titles of the listed types appear in the question, but the answer decides for
            // the whole selection: with three items selected and one of a listed type, No keeps
            // all three.
            if (fDeleteConfirmationItemTypes.Contains(item->GetItemType()))
                titles += item->GetTitle() + u'\r';
        }
        if (!titles.isEmpty()) {
            const QString question = Translated("Do you really want to delete these items?") + QStringLiteral("\r\r") + titles;
            // Confirm, when set, answers in place of the message box. In the box No is the default
            // button, so a stray Enter deletes nothing.
            const bool yes = Confirm ? Confirm(question)
                                     : QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                                             QMessageBox::No) == QMessageBox::Yes;
            if (!yes)
                return result;
        }
    }
    const TUpdateScope<IPlaylist> update(*fPlaylist);
    for (int index = 0; index < selection->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = selection->GetItem(index);
        // Looked up anew for each item, because a deletion shifts the items behind it. An item no
        // longer in the playlist is passed over.
        const int at = fPlaylist->IndexOf(item.Get());
        if (at < 0)
            continue;
        // Fetched before Delete, after which the index no longer belongs to this item.
        const TRef<IPlaylistItemMetadata> metadata = fPlaylist->GetMetadata(at);
        if (fPlaylist->Delete(at))
            result->AddWithMetadata(item.Get(), metadata.Get());
    }
    return result;
}

void TPlaybackTreeView::CopySelection()
{
    const TRef<IPlaylist> selection = GetSelection();
    if (selection && selection->GetCount() > 0)
        selection->CopyToClipboard();
}

// Goes through the confirmation like a plain delete. If the user refuses, the list is empty and
// the clipboard keeps its contents.
void TPlaybackTreeView::CutSelection()
{
    const TRef<IPlaylist> deleted = DeleteSelectedItems(false);
    if (deleted && deleted->GetCount() > 0)
        deleted->CopyToClipboard();
}

// Loads the clipboard into a playlist of its own first and inserts that in one call, so a
// clipboard that cannot be read leaves the shown list as it was.
void TPlaybackTreeView::PasteFromClipboard()
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory || !fPlaybackControl)
        return;
    int index = 0;
    if (!GetCurrentInsertionPoint(index))
        return;
    const TRef<IPlaylist> pasted = factory->CreatePlaylist();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // List data in the drag and drop format comes first; the playlist's own clipboard reader is
    // used only when there is none.
    const bool loaded = DataObjectHasListData(clipboard, pasted.Get()) ? LoadListFromDataObject(clipboard, pasted.Get())
                                                                       : pasted->PasteFromClipboard(nullptr);
    if (!loaded || pasted->GetCount() == 0)
        return;
    fPlaybackControl->InsertList(index, pasted.Get(), true);
}

void TPlaybackTreeView::SetSelectionState(TPlaylistItemState iState)
{
    if (!fPlaybackControl)
        return;
    const TRef<IPlaylist> selection = GetSelection();
    // BeginUpdate and EndUpdate must stay paired: the handler closes the update before passing the
    // exception on, and a missing selection still runs the empty pair.
    fPlaybackControl->BeginUpdate();
    try {
        for (int index = 0; selection && index < selection->GetCount(); ++index)
            fPlaybackControl->SetItemState(selection->GetItem(index).Get(), iState);
    } catch (...) {
        fPlaybackControl->EndUpdate();
        throw;
    }
    fPlaybackControl->EndUpdate();
}

void TPlaybackTreeView::SkipToHere()
{
    const TRef<IPlaylist> selection = GetSelection();
    if (fPlaybackControl && selection && selection->GetCount() > 0)
        fPlaybackControl->SkipTo(selection->GetItem(0).Get());
}

void TPlaybackTreeView::RecycleFromHere()
{
    const TRef<IPlaylist> selection = GetSelection();
    if (fPlaybackControl && selection && selection->GetCount() > 0)
        fPlaybackControl->RecycleFrom(selection->GetItem(0).Get());
}

// Answers whether the mode has the items it needs. The count must match exactly, so a neighbour
// missing at either end of the list makes the answer false. oItems is assigned in each mode even
// when the answer is false, and may then be null or too short.
bool TPlaybackTreeView::TryGetMixEditorItems(TMixEditorMode iMode, TRef<IPlaylist>& oItems) const
{
    switch (iMode) {
        case memSelection:
            oItems = GetSelection();
            return oItems && oItems->GetCount() > 0;
        case memPreviousAndThis:
            oItems = GetFocusedAndPrevious();
            return oItems && oItems->GetCount() == 2;
        case memThisAndNext:
            oItems = GetFocusedAndNext();
            return oItems && oItems->GetCount() == 2;
        case memPreviousAndThisAndNext:
            oItems = GetFocusedAndPreviousAndNext();
            return oItems && oItems->GetCount() == 3;
    }
    return false;
}

void TPlaybackTreeView::RunMixEditor(TMixEditorMode iMode)
{
    if (OnMixEditorInMode)
        OnMixEditorInMode(iMode);
}

// ---- text commands ----

bool TPlaybackTreeView::ExecuteCommand(const QString& iCommand)
{
    // The Execute helpers use fPlaybackControl without a test of their own and rely on this one.
    if (!fPlaybackControl)
        return false;
    // Commands count playlists from 1, GetIndex from 0. For index 0 the prefixes are "PLAYLIST 1 "
    // and "PLAYER 1-"; the closing space and dash keep "PLAYLIST 12 COPY" from matching playlist
    // 1.
    const int number = fPlaybackControl->GetIndex() + 1;
    const QString list = QStringLiteral("PLAYLIST %1 ").arg(number);
    const QString player = QStringLiteral("PLAYER %1-").arg(number);
    if (iCommand.startsWith(list)) {
        const QString command = iCommand.mid(list.size());
        // Each helper returns true once it recognises the command, even if there was nothing to
        // do, and the first true ends the search. False from all of them means an unknown command.
        return ExecuteMoveCommand(command) || ExecuteCursorCommand(command) || ExecuteEditCommand(command) ||
               ExecuteContentCommand(command) || ExecuteExtraPFLCommand(command) ||
               ExecuteLinkOrExpandCommand(command) || ExecuteOptionCommand(command) ||
               ExecuteOverlayCommand(command);
    }
    if (iCommand.startsWith(player))
        return ExecutePlayerLoadCommand(iCommand.mid(player.size()));
    return false;
}

namespace {

// Anchored at the start only; a pattern that must match to the end brings its own $. A pattern
// with alternatives at its top level would need a group, since the ^ binds to the first one alone.
QRegularExpressionMatch MatchCommand(const QString& iCommand, const QString& iPattern)
{
    return QRegularExpression(QStringLiteral("^") + iPattern).match(iCommand);
}

// 0: on, 1: off, 2: toggled from iCurrent.
bool ModeValue(int iMode, bool iCurrent)
{
    return iMode == 0 ? true : iMode == 1 ? false : !iCurrent;
}

} // namespace

// Returns references in a list of its own, so callers can change items without walking fRows
// meanwhile. Rows that are not items, such as underruns, are left out even when selected.
QList<TRef<IPlaylistItem>> TPlaybackTreeView::SelectedItems() const
{
    QList<TRef<IPlaylistItem>> items;
    for (const auto& row : fRows)
        if (row->Selected && row->NodeType == ntItem)
            items.append(row->Item);
    return items;
}

// iTo is not checked here; the callers test the indexes first. ForceUpdate comes before the
// scroll, so RowOf is asked about the rows in their new order.
void TPlaybackTreeView::MoveFocusedItem(int iTo)
{
    const int from = GetFocusedIndex();
    if (!fPlaylist)
        return;
    fPlaylist->Move(from, iTo);
    ForceUpdate();
    ScrollToRow(RowOf(fFocusedNode), false);
}

void TPlaybackTreeView::FocusOnly(PPlaylistNodeData iNode, bool iCenter)
{
    ClearSelection();
    SetFocusedNode(iNode);
    SetSelected(iNode, true);
    ScrollToRow(RowOf(iNode), iCenter);
}

bool TPlaybackTreeView::ExecuteMoveCommand(const QString& iCommand)
{
    const int index = GetFocusedIndex();
    if (iCommand == QLatin1String("MOVE DOWN")) {
        if (fPlaylist && index >= 0 && index < fPlaylist->GetCount() - 1)
            MoveFocusedItem(index + 1);
    } else if (iCommand == QLatin1String("MOVE UP")) {
        if (index > 0)
            MoveFocusedItem(index - 1);
    } else if (iCommand == QLatin1String("MOVE NEXT")) {
        const int next = fPlaybackControl->GetNextIndex();
        if (fPlaylist && index > 0 && next >= 0 && next < fPlaylist->GetCount())
            MoveFocusedItem(next);
    } else {
        return false;
    }
    return true;
}

bool TPlaybackTreeView::ExecuteCursorCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("CURSOR UP")) {
        if (RowCount() > 0) {
            // A negative row, for no focus, is treated like row 0 and leads to the last row.
            // CURSOR DOWN mirrors this: from a negative row or the last one it goes to row 0. With
            // 5 rows, UP from 0 gives 4 and DOWN from 4 gives 0.
            const int row = RowOf(fFocusedNode);
            FocusOnly(fRows[size_t(row <= 0 ? RowCount() - 1 : row - 1)].get(), false);
        }
    } else if (iCommand == QLatin1String("CURSOR DOWN")) {
        if (RowCount() > 0) {
            const int row = RowOf(fFocusedNode);
            FocusOnly(fRows[size_t(row < 0 || row >= RowCount() - 1 ? 0 : row + 1)].get(), false);
        }
    } else if (iCommand == QLatin1String("CURSOR CURRENT")) {
        setFocus();
        FocusPlayingRow();
    } else if (iCommand == QLatin1String("CURSOR CLEAR")) {
        ClearSelection();
        SetFocusedNode(nullptr);
    } else {
        return false;
    }
    return true;
}

// Takes the first row from the top whose item is playing or fading, and centres it. If there is no
// such row, focus and selection stay as they are.
void TPlaybackTreeView::FocusPlayingRow()
{
    // What the players published: no playout lock.
    QList<TRef<IPlaylistItem>> playing;
    for (const TRef<IPlaylistPlayerControl>& player : fPlayers) {
        if (!player)
            continue;
        const TPlayerSnapshot snapshot = player->GetSnapshot();
        if ((snapshot.State == psPlaying || snapshot.State == psFading) && snapshot.Details && snapshot.Details->Item)
            playing.append(snapshot.Details->Item);
    }
    for (auto& row : fRows)
        if (row->NodeType == ntItem && playing.contains(row->Item)) {
            FocusOnly(row.get(), true);
            return;
        }
}

bool TPlaybackTreeView::ExecuteEditCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("COPY")) {
        CopySelection();
    } else if (iCommand == QLatin1String("CUT")) {
        CutSelection();
    } else if (iCommand == QLatin1String("PASTE")) {
        PasteFromClipboard();
    } else if (iCommand == QLatin1String("EDIT")) {
        if (GetFocusedItem() && OnEditItem)
            OnEditItem();
    } else if (iCommand == QLatin1String("DELETE")) {
        // The focused item is only the condition; what is deleted is the selection.
        if (GetFocusedItem())
            DeleteSelectedItems(false);
    } else if (iCommand == QLatin1String("MARKASPLAYED")) {
        SetSelectionState(pisSkipped);
    } else if (iCommand == QLatin1String("RECYCLE")) {
        SetSelectionState(pisNormal);
    } else if (iCommand == QLatin1String("RECYCLE ALL")) {
        const TUpdateScope<IPlaybackControl> update(*fPlaybackControl);
        for (int index = 0; fPlaylist && index < fPlaylist->GetCount(); ++index)
            fPlaybackControl->SetItemState(fPlaylist->GetItem(index).Get(), pisNormal);
    } else if (iCommand == QLatin1String("SKIPTOHERE")) {
        SkipToHere();
    } else if (iCommand == QLatin1String("RECYCLEFROMHERE")) {
        RecycleFromHere();
    } else if (iCommand == QLatin1String("MIXEDITOR SELECTION")) {
        RunMixEditor(memSelection);
    } else if (iCommand == QLatin1String("MIXEDITOR PREVIOUS")) {
        RunMixEditor(memPreviousAndThis);
    } else if (iCommand == QLatin1String("MIXEDITOR NEXT")) {
        RunMixEditor(memThisAndNext);
    } else if (iCommand == QLatin1String("HOOKSTOCARTWALL")) {
        // The action is found by its translated caption, so this text has to stay the same as the
        // menu's.
        if (QAction* action = MenuAction(Translated("Add Hook to Cartwall")))
            action->trigger();
    } else {
        return false;
    }
    return true;
}

bool TPlaybackTreeView::ExecuteContentCommand(const QString& iCommand)
{
    // Whole commands only, so "SAVEAS name" does not hit SAVE and goes on to the pattern below.
    // Without a handler the command still counts as handled.
    static const QHash<QString, TPlaylistContentCommand> cContentCommands = {
        {QStringLiteral("LOAD"), pccOpen},
        {QStringLiteral("INSERT"), pccInsert},
        {QStringLiteral("APPEND"), pccAppend},
        {QStringLiteral("SAVE"), pccSave},
    };
    if (const auto content = cContentCommands.constFind(iCommand); content != cContentCommands.constEnd()) {
        if (OnPlaylistContentCommand)
            OnPlaylistContentCommand(content.value());
        return true;
    }
    const QRegularExpressionMatch saveAs = MatchCommand(iCommand, QStringLiteral("SAVEAS\\s+(.+)$"));
    if (!saveAs.hasMatch())
        return false;
    // Which remotes may name a file here is the remote controller's command
    // policy, checked before the command reaches the view; the name
    // resolves as the policy resolved it.
    fPlaybackControl->ContentSaveAsFile(CommandFilePath(fInstance, saveAs.captured(1)), nullptr, nullptr);
    return true;
}

bool TPlaybackTreeView::ExecuteExtraPFLCommand(const QString& iCommand)
{
    const bool on = iCommand == QLatin1String("EXTRAPFL ON");
    const bool off = iCommand == QLatin1String("EXTRAPFL OFF");
    if (!on && !off && iCommand != QLatin1String("EXTRAPFL ON/OFF"))
        return false;
    // Extra PFL is the item editors'; without them the command does nothing.
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    const TRef<IItemEditingService> editing =
        modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
    const TRef<IPlaylistItem> item = GetFocusedItem();
    if (!editing || !item)
        return true;
    bool endMonitor = false;
    for (const TPlayerPaintInfo& player : std::as_const(fPlayerInfo))
        endMonitor = endMonitor || (player.Item == item && player.State == psPlaying);
    const bool allowed = !fInstance || fInstance->UserCanPerformTask(utItemProperties);
    // Stopping needs no permission, so a user without the item properties right can still end a
    // running extra PFL; starting and toggling need it.
    if (off)
        editing->StopExtraPFL(item.Get());
    else if (allowed && on)
        editing->StartExtraPFL(this, endMonitor, item.Get(), fContext);
    else if (allowed)
        editing->ToggleExtraPFL(this, endMonitor, item.Get(), fContext);
    return true;
}

bool TPlaybackTreeView::ExecuteLinkOrExpandCommand(const QString& iCommand)
{
    static const QHash<QString, int> cLinkModes = {
        {QStringLiteral("LINK"), 0}, {QStringLiteral("UNLINK"), 1}, {QStringLiteral("LINK/UNLINK"), 2}};
    // Mode, and whether every row rather than the selection.
    static const QHash<QString, std::pair<int, bool>> cExpandModes = {
        {QStringLiteral("EXPAND"), {0, false}},    {QStringLiteral("COLLAPSE"), {1, false}},
        {QStringLiteral("EXPAND/COLLAPSE"), {2, false}}, {QStringLiteral("EXPAND ALL"), {0, true}},
        {QStringLiteral("COLLAPSE ALL"), {1, true}}};
    if (const auto link = cLinkModes.constFind(iCommand); link != cLinkModes.constEnd()) {
        SetSelectionLinked(link.value());
        return true;
    }
    if (const auto expand = cExpandModes.constFind(iCommand); expand != cExpandModes.constEnd()) {
        // The table stores mode then scope, while SetRowsExpanded takes scope then mode, hence the
        // crossed order.
        SetRowsExpanded(expand->second, expand->first);
        return true;
    }
    const QRegularExpressionMatch timing = MatchCommand(iCommand, QStringLiteral("TIMING\\s+(\\S+)$"));
    if (!timing.hasMatch())
        return false;
    const QString word = timing.captured(1).toUpper();
    // A timing is named by its skin key, compared in upper case. An unknown word changes nothing,
    // but the command counts as handled.
    for (int value = 0; value < EnumCount<TTiming>(); ++value)
        if (PlaybackSkinKey(TTiming(value)).toUpper() == word) {
            for (const TRef<IPlaylistItem>& item : SelectedItems())
                item->SetTiming(TTiming(value));
            break;
        }
    return true;
}

void TPlaybackTreeView::SetSelectionLinked(int iMode)
{
    for (const TRef<IPlaylistItem>& item : SelectedItems()) {
        TPlaylistItemOptions options = item->GetOptions();
        // Decided item by item: toggling a mixed selection links the unlinked items and unlinks
        // the linked ones.
        if (ModeValue(iMode, options.Contains(pioLinked)))
            options.Include(pioLinked);
        else
            options.Exclude(pioLinked);
        item->SetOptions(options);
    }
}

void TPlaybackTreeView::SetRowsExpanded(bool iAll, int iMode)
{
    for (auto& row : fRows) {
        if (!iAll && !row->Selected)
            continue;
        // Toggling works from each row's own state, so a mixed selection swaps rather than
        // becoming uniform.
        row->Expanded = ModeValue(iMode, row->Expanded);
        ReinitNode(row.get());
    }
    viewport()->update();
}

bool TPlaybackTreeView::ExecuteOptionCommand(const QString& iCommand)
{
    // The new state of a set member from "ON", "OFF" or "ON/OFF".
    const auto switched = [](const QString& iState, bool iCurrent) {
        return iState == QStringLiteral("ON") || (iState == QStringLiteral("ON/OFF") && !iCurrent);
    };
    // The key may contain spaces, since (.*) takes as much as it can and gives back just enough
    // for a blank and the state. "ON/OFF" is not cut down to OFF, because a blank has to stand
    // right before the state.
    if (const QRegularExpressionMatch option =
            MatchCommand(iCommand, QStringLiteral("GUIOPTION\\s+(.*)\\s+(ON|OFF|ON/OFF)$"));
        option.hasMatch()) {
        const QString key = option.captured(1).toUpper();
        for (int value = 0; value < EnumCount<TPlaylistGUIOption>(); ++value) {
            const auto member = TPlaylistGUIOption(value);
            if (PlaybackSkinKey(member).toUpper() != key)
                continue;
            TPlaylistGUIOptions options = fOptions;
            if (switched(option.captured(2), options.Contains(member)))
                options.Include(member);
            else
                options.Exclude(member);
            SetOptionsEx(options, true);
            RefreshRows();
            break;
        }
        return true;
    }
    const QRegularExpressionMatch option =
        MatchCommand(iCommand, QStringLiteral("PROGRESSBAR\\s+(.*)\\s+(ON|OFF|ON/OFF)$"));
    if (!option.hasMatch())
        return false;
    const QString key = option.captured(1).toUpper();
    for (int value = 0; value < EnumCount<TProgressBarOption>(); ++value) {
        const auto member = TProgressBarOption(value);
        if (PlaybackSkinKey(member).toUpper() != key)
            continue;
        TProgressBarOptions options = fProgressBarOptions;
        if (switched(option.captured(2), options.Contains(member)))
            options.Include(member);
        else
            options.Exclude(member);
        SetProgressBarOptions(options);
        break;
    }
    return true;
}

bool TPlaybackTreeView::ExecuteOverlayCommand(const QString& iCommand)
{
    // The blank after SETOVERLAY keeps this pattern from taking SETOVERLAYTIMEOUT. An empty rest
    // is allowed and leaves no fixed text.
    if (const QRegularExpressionMatch overlay = MatchCommand(iCommand, QStringLiteral("SETOVERLAY (.*)"));
        overlay.hasMatch()) {
        fFixedOverlayString = overlay.captured(1);
        // Drops a deadline left by an earlier timed text, which would otherwise clear this one.
        fFixedOverlayTimeoutTS = 0;
    } else if (const QRegularExpressionMatch timed =
                   MatchCommand(iCommand, QStringLiteral("SETOVERLAYTIMEOUT (\\d+) (.*)"));
               timed.hasMatch()) {
        fFixedOverlayString = timed.captured(2);
        // Nine digits cannot overflow the conversion, and after the cap the product with 1000 fits
        // easily in 64 bits. An entry of 12345678901 is cut to 123456789 and then capped at
        // 100000000 seconds.
        const qint64 seconds = std::min<qint64>(timed.captured(1).left(9).toLongLong(), 100000000);
        // With the clock at 12000 and 5 seconds the deadline is 17000; the first tick later than
        // that removes the text.
        fFixedOverlayTimeoutTS = (TickCount ? TickCount() : SteadyTickCount()) + seconds * 1000;
    } else if (iCommand == QLatin1String("CLEAROVERLAY")) {
        fFixedOverlayString.clear();
        fFixedOverlayTimeoutTS = 0;
    } else {
        return false;
    }
    return true;
}

bool TPlaybackTreeView::ExecutePlayerLoadCommand(const QString& iCommand)
{
    // One digit and then a blank, so players 1 to 9 can be named: for playlist 1, "PLAYER 1-2
    // LOAD" arrives here as "2 LOAD" and opens the focused item in GetPlayer(1).
    static const QRegularExpression load(QStringLiteral("^(\\d) LOAD"));
    const QRegularExpressionMatch player = load.match(iCommand);
    if (!player.hasMatch())
        return false;
    const int digit = player.captured(1).toInt();
    const TRef<IPlaylistItem> item = GetFocusedItem();
    if (item && digit >= 1 && digit <= fPlaybackControl->GetPlayerCount())
        if (const TRef<IPlaylistPlayerControl> control = fPlaybackControl->GetPlayer(digit - 1))
            control->Open(item.Get(), GetFocusedMetadata().Get(), nullptr);
    return true;
}
