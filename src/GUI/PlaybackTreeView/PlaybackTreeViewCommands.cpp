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

qint64 SteadyTickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

QColor ToQColor(TColor iColor)
{
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

template <class E>
int EnumCount()
{
    return EnumTypeInfo<E>().Count();
}

} // namespace

// ---- the update tick and the overlay ----

void TPlaybackTreeView::UpdateTimerTick()
{
    const qint64 now = TickCount ? TickCount() : SteadyTickCount();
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
    const bool walk = fProgressBarOptions.Contains(pboEnabled) || fVisibleColumns.Contains(lcPeakmeter) ||
                      fOptions.Contains(plgoRampOverlay) || fOptions.Contains(plgoEOFWarningOverlay) ||
                      fOptions.Contains(plgoPlayerProgress);
    QList<PPlaylistNodeData> repaint;
    if (walk && fPlaybackControl) {
        // From the players' published snapshots; no playout lock.
        UpdatePlayerPaintInfo();
        for (const TPlayerPaintInfo& info : std::as_const(fPlayerInfo)) {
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
    if (position > end - warning)
        iAppend(end < position ? QStringLiteral("EOF")
                               : QStringLiteral("-") + FormatDuration(fTimeFormatEOFWarningOverlay,
                                                                      fOptions.Contains(plgoTruncateTime),
                                                                      end - position));
}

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
        path.addText(QPointF(x, y + metrics.ascent()), fOverlayFont, fOverlayString);
        iPainter.setRenderHint(QPainter::Antialiasing);
        iPainter.setPen(QPen(ToQColor(fOverlayOutlineColor), std::clamp(fOverlayOutlineWidth, 0, 100)));
        iPainter.setBrush(ToQColor(fOverlayFontColor));
        iPainter.drawPath(path);
    }
    iPainter.restore();
}

// ---- shared operations ----

TRef<IPlaylist> TPlaybackTreeView::DeleteSelectedItems(bool iIsMove)
{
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
            if (fDeleteConfirmationItemTypes.Contains(item->GetItemType()))
                titles += item->GetTitle() + u'\r';
        }
        if (!titles.isEmpty()) {
            const QString question = Translated("Do you really want to delete these items?") + QStringLiteral("\r\r") + titles;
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
        const int at = fPlaylist->IndexOf(item.Get());
        if (at < 0)
            continue;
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

void TPlaybackTreeView::CutSelection()
{
    const TRef<IPlaylist> deleted = DeleteSelectedItems(false);
    if (deleted && deleted->GetCount() > 0)
        deleted->CopyToClipboard();
}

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
    if (!fPlaybackControl)
        return false;
    const int number = fPlaybackControl->GetIndex() + 1;
    const QString p = QStringLiteral("PLAYLIST %1 ").arg(number);
    const QString q = QStringLiteral("PLAYER %1-").arg(number);
    if (!iCommand.startsWith(p) && !iCommand.startsWith(q))
        return false;
    const QString command = iCommand.startsWith(p) ? iCommand.mid(p.size()) : QString();
    const QString playerCommand = iCommand.startsWith(q) ? iCommand.mid(q.size()) : QString();
    const auto is = [&](const char* iKeyword) { return command == QLatin1String(iKeyword); };
    const auto match = [&](const QString& iPattern) {
        return QRegularExpression(QStringLiteral("^") + iPattern).match(command);
    };

    const auto focusedIndex = [&] { return GetFocusedIndex(); };
    const auto moveFocused = [&](int iTo) {
        const int from = focusedIndex();
        if (!fPlaylist)
            return;
        fPlaylist->Move(from, iTo);
        ForceUpdate();
        ScrollToRow(RowOf(fFocusedNode), false);
    };
    const auto focusOnly = [&](PPlaylistNodeData iNode, bool iCenter) {
        ClearSelection();
        SetFocusedNode(iNode);
        SetSelected(iNode, true);
        ScrollToRow(RowOf(iNode), iCenter);
    };
    const auto selectedItems = [&] {
        QList<TRef<IPlaylistItem>> items;
        for (const auto& row : fRows)
            if (row->Selected && row->NodeType == ntItem)
                items.append(row->Item);
        return items;
    };
    const auto setExpanded = [&](bool iAll, int iMode) {
        for (auto& row : fRows) {
            if (!iAll && !row->Selected)
                continue;
            row->Expanded = iMode == 0 ? true : iMode == 1 ? false : !row->Expanded;
            ReinitNode(row.get());
        }
        viewport()->update();
    };
    const auto setLinked = [&](int iMode) {
        for (const TRef<IPlaylistItem>& item : selectedItems()) {
            TPlaylistItemOptions options = item->GetOptions();
            const bool on = iMode == 0 ? true : iMode == 1 ? false : !options.Contains(pioLinked);
            if (on)
                options.Include(pioLinked);
            else
                options.Exclude(pioLinked);
            item->SetOptions(options);
        }
    };

    if (!command.isEmpty()) {
        if (is("MOVE DOWN")) {
            const int index = focusedIndex();
            if (index >= 0 && index < fPlaylist->GetCount() - 1)
                moveFocused(index + 1);
        } else if (is("MOVE UP")) {
            const int index = focusedIndex();
            if (index > 0)
                moveFocused(index - 1);
        } else if (is("MOVE NEXT")) {
            const int index = focusedIndex();
            const int next = fPlaybackControl->GetNextIndex();
            if (index > 0 && next >= 0 && next < fPlaylist->GetCount())
                moveFocused(next);
        } else if (is("CURSOR UP")) {
            if (RowCount() > 0) {
                const int row = RowOf(fFocusedNode);
                focusOnly(fRows[size_t(row <= 0 ? RowCount() - 1 : row - 1)].get(), false);
            }
        } else if (is("CURSOR DOWN")) {
            if (RowCount() > 0) {
                const int row = RowOf(fFocusedNode);
                focusOnly(fRows[size_t(row < 0 || row >= RowCount() - 1 ? 0 : row + 1)].get(), false);
            }
        } else if (is("CURSOR CURRENT")) {
            setFocus();
            for (auto& row : fRows) {
                if (row->NodeType != ntItem)
                    continue;
                const int player = fPlaybackControl->GetPlayerOfItem(row->Item.Get());
                const TRef<IPlaylistPlayerControl> control =
                    player >= 0 ? fPlaybackControl->GetPlayer(player) : TRef<IPlaylistPlayerControl>();
                if (control && (control->GetState() == psPlaying || control->GetState() == psFading)) {
                    focusOnly(row.get(), true);
                    break;
                }
            }
        } else if (is("CURSOR CLEAR")) {
            ClearSelection();
            SetFocusedNode(nullptr);
        } else if (is("COPY")) {
            CopySelection();
        } else if (is("CUT")) {
            CutSelection();
        } else if (is("PASTE")) {
            PasteFromClipboard();
        } else if (is("EDIT")) {
            if (GetFocusedItem() && OnEditItem)
                OnEditItem();
        } else if (is("DELETE")) {
            if (GetFocusedItem())
                DeleteSelectedItems(false);
        } else if (is("MARKASPLAYED")) {
            SetSelectionState(pisSkipped);
        } else if (is("RECYCLE")) {
            SetSelectionState(pisNormal);
        } else if (is("RECYCLE ALL")) {
            fPlaybackControl->BeginUpdate();
            try {
                for (int index = 0; fPlaylist && index < fPlaylist->GetCount(); ++index)
                    fPlaybackControl->SetItemState(fPlaylist->GetItem(index).Get(), pisNormal);
            } catch (...) {
                fPlaybackControl->EndUpdate();
                throw;
            }
            fPlaybackControl->EndUpdate();
        } else if (is("SKIPTOHERE")) {
            SkipToHere();
        } else if (is("RECYCLEFROMHERE")) {
            RecycleFromHere();
        } else if (is("LOAD") || is("INSERT") || is("APPEND") || is("SAVE")) {
            const TPlaylistContentCommand content = is("LOAD")     ? pccOpen
                                                    : is("INSERT") ? pccInsert
                                                    : is("APPEND") ? pccAppend
                                                                   : pccSave;
            if (OnPlaylistContentCommand)
                OnPlaylistContentCommand(content);
        } else if (const QRegularExpressionMatch saveAs = match(QStringLiteral("SAVEAS\\s+(.+)$")); saveAs.hasMatch()) {
            // Which remotes may name a file here is the remote controller's
            // command policy, checked before the command reaches the view; the
            // name resolves as the policy resolved it.
            fPlaybackControl->ContentSaveAsFile(CommandFilePath(fInstance, saveAs.captured(1)), nullptr, nullptr);
        } else if (is("EXTRAPFL ON") || is("EXTRAPFL OFF") || is("EXTRAPFL ON/OFF")) {
            // Extra PFL is the item editors'; without them the command does nothing.
            IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
            const TRef<IItemEditingService> editing =
                modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
            const TRef<IPlaylistItem> item = GetFocusedItem();
            if (editing && item) {
                const int player = fPlaybackControl->GetPlayerOfItem(item.Get());
                const TRef<IPlaylistPlayerControl> control =
                    player >= 0 ? fPlaybackControl->GetPlayer(player) : TRef<IPlaylistPlayerControl>();
                const bool endMonitor = control && control->GetState() == psPlaying;
                const bool allowed = !fInstance || fInstance->UserCanPerformTask(utItemProperties);
                if (is("EXTRAPFL OFF"))
                    editing->StopExtraPFL(item.Get());
                else if (allowed && is("EXTRAPFL ON"))
                    editing->StartExtraPFL(this, endMonitor, item.Get(), fContext);
                else if (allowed)
                    editing->ToggleExtraPFL(this, endMonitor, item.Get(), fContext);
            }
        } else if (is("LINK")) {
            setLinked(0);
        } else if (is("UNLINK")) {
            setLinked(1);
        } else if (is("LINK/UNLINK")) {
            setLinked(2);
        } else if (is("EXPAND")) {
            setExpanded(false, 0);
        } else if (is("COLLAPSE")) {
            setExpanded(false, 1);
        } else if (is("EXPAND/COLLAPSE")) {
            setExpanded(false, 2);
        } else if (is("EXPAND ALL")) {
            setExpanded(true, 0);
        } else if (is("COLLAPSE ALL")) {
            setExpanded(true, 1);
        } else if (const QRegularExpressionMatch timing = match(QStringLiteral("TIMING\\s+(\\S+)$")); timing.hasMatch()) {
            const QString word = timing.captured(1).toUpper();
            for (int value = 0; value < EnumCount<TTiming>(); ++value)
                if (PlaybackSkinKey(TTiming(value)).toUpper() == word) {
                    for (const TRef<IPlaylistItem>& item : selectedItems())
                        item->SetTiming(TTiming(value));
                    break;
                }
        } else if (is("HOOKSTOCARTWALL")) {
            if (QAction* action = MenuAction(Translated("Add Hook to Cartwall")))
                action->trigger();
        } else if (const QRegularExpressionMatch option = match(QStringLiteral("GUIOPTION\\s+(.*)\\s+(ON|OFF|ON/OFF)$"));
                   option.hasMatch()) {
            const QString key = option.captured(1).toUpper();
            for (int value = 0; value < EnumCount<TPlaylistGUIOption>(); ++value) {
                const auto member = TPlaylistGUIOption(value);
                if (PlaybackSkinKey(member).toUpper() != key)
                    continue;
                TPlaylistGUIOptions options = fOptions;
                const QString state = option.captured(2);
                if (state == QStringLiteral("ON") || (state == QStringLiteral("ON/OFF") && !options.Contains(member)))
                    options.Include(member);
                else
                    options.Exclude(member);
                SetOptionsEx(options, true);
                RefreshRows();
                break;
            }
        } else if (const QRegularExpressionMatch option = match(QStringLiteral("PROGRESSBAR\\s+(.*)\\s+(ON|OFF|ON/OFF)$"));
                   option.hasMatch()) {
            const QString key = option.captured(1).toUpper();
            for (int value = 0; value < EnumCount<TProgressBarOption>(); ++value) {
                const auto member = TProgressBarOption(value);
                if (PlaybackSkinKey(member).toUpper() != key)
                    continue;
                TProgressBarOptions options = fProgressBarOptions;
                const QString state = option.captured(2);
                if (state == QStringLiteral("ON") || (state == QStringLiteral("ON/OFF") && !options.Contains(member)))
                    options.Include(member);
                else
                    options.Exclude(member);
                SetProgressBarOptions(options);
                break;
            }
        } else if (is("MIXEDITOR SELECTION")) {
            RunMixEditor(memSelection);
        } else if (is("MIXEDITOR PREVIOUS")) {
            RunMixEditor(memPreviousAndThis);
        } else if (is("MIXEDITOR NEXT")) {
            RunMixEditor(memThisAndNext);
        } else if (const QRegularExpressionMatch overlay = match(QStringLiteral("SETOVERLAY (.*)")); overlay.hasMatch()) {
            fFixedOverlayString = overlay.captured(1);
            fFixedOverlayTimeoutTS = 0;
        } else if (const QRegularExpressionMatch timed = match(QStringLiteral("SETOVERLAYTIMEOUT (\\d+) (.*)"));
                   timed.hasMatch()) {
            fFixedOverlayString = timed.captured(2);
            const qint64 seconds = std::min<qint64>(timed.captured(1).left(9).toLongLong(), 100000000);
            fFixedOverlayTimeoutTS = (TickCount ? TickCount() : SteadyTickCount()) + seconds * 1000;
        } else if (is("CLEAROVERLAY")) {
            fFixedOverlayString.clear();
            fFixedOverlayTimeoutTS = 0;
        } else {
            return false;
        }
        return true;
    }
    static const QRegularExpression load(QStringLiteral("^(\\d) LOAD"));
    if (const QRegularExpressionMatch player = load.match(playerCommand); player.hasMatch()) {
        const int digit = player.captured(1).toInt();
        const TRef<IPlaylistItem> item = GetFocusedItem();
        if (item && digit >= 1 && digit <= fPlaybackControl->GetPlayerCount())
            if (const TRef<IPlaylistPlayerControl> control = fPlaybackControl->GetPlayer(digit - 1))
                control->Open(item.Get(), GetFocusedMetadata().Get(), nullptr);
        return true;
    }
    return false;
}
