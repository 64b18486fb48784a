// The playlist view's painting: the header, each row's background, ribbon,
// columns and areas, and the skin debug frames. Everything a row shows of
// its player comes from the copy the update tick made (TPlayerPaintInfo),
// so no playout lock is held while drawing.

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SVGCache.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Playout/SourceControlIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScrollBar>

#include <chrono>

namespace {

// Looked up under the view's own context, since a free function has no tr(). Where no translation
// is installed, Qt returns iText itself.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

QColor ToQColor(TColor iColor)
{
    // The low byte is red and the third is blue, while QColor takes red first: 0xFF8000 becomes
    // QColor(0, 128, 255).
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

int Alignment(TLayoutColumnAlignment iAlignment)
{
    // Gives the horizontal flag alone; DrawText adds the vertical one. Whatever is neither left
    // nor right is centred.
    switch (iAlignment) {
        case lcaLeft:
            return Qt::AlignLeft;
        case lcaRight:
            return Qt::AlignRight;
        default:
            return Qt::AlignHCenter;
    }
}

// A square of side iSide centred in iRect.
QRect CenteredSquare(const QRect& iRect, int iSide)
{
    // In a 40 x 20 rectangle at the origin a side of 16 lands at (12, 2). A side larger than the
    // rectangle is not reduced: 24 lands at (8, -2) and sticks out equally above and below.
    return QRect(iRect.left() + (iRect.width() - iSide) / 2, iRect.top() + (iRect.height() - iSide) / 2, iSide, iSide);
}

// Monotonic, so setting the system clock does not make this value jump. It has no relation to the
// time of day.
qint64 SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- texts ----

QString TPlaybackTreeView::JoinTitleArtist(const QString& iA, const QString& iB) const
{
    // Trimming is for the test alone; the text that is returned keeps its spaces. With both blank
    // the result is iA.
    if (iB.trimmed().isEmpty())
        return iA;
    if (iA.trimmed().isEmpty())
        return iB;
    // The three-argument arg() replaces all places in one pass, so a title that itself contains
    // "%2" is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3").arg(iA, fTitleSeparator, iB);
}

QString TPlaybackTreeView::FormatRowDuration(double iSeconds) const
{
    return FormatDurationEx(fTimeFormatDuration, fOptions.Contains(plgoTruncateTime), true, iSeconds);
}

// The order of the checks decides the text: an excluded item shows nothing even when it overflows,
// and an overflow's "-" wins over the blank of a padded item. This reads the item and its metadata
// directly; ReadRowValues stores the result in the row's values, and the painters draw it from
// there.
QString TPlaybackTreeView::GetNodeStartTime(const TPlaylistNodeData* iNode) const
{
    if (!iNode->Item || !iNode->Metadata)
        return {};
    if (iNode->Item->GetTiming() == timExcluded)
        return {};
    const TPlaylistItemStatusFlags flags = iNode->Metadata->GetStatusFlags();
    if (flags.Contains(pisfOverflow))
        return QStringLiteral("-");
    if (iNode->Item->GetPadding() > 0)
        return QStringLiteral(" ");
    const TDateTime start = iNode->Metadata->GetStartTime(sttCalculated);
    if (start.Value() < 0)
        return QStringLiteral("?");
    // A time that cannot be formatted costs this one text, not the reading of the whole row.
    try {
        return FormatDateTimeEx(flags.Contains(pisfRealtime) ? fClockFormat : QStringLiteral("hh:nn:ss"), true, start);
    } catch (const Exception&) {
        return QStringLiteral("?");
    }
}

QString TPlaybackTreeView::PlayerCaption(int iPlayer) const
{
    // The index is checked against the current list, because fPlayerInfo is replaced as a whole at
    // each update and a row may name no player at all (a negative index).
    if (iPlayer < 0 || iPlayer >= fPlayerInfo.size())
        return {};
    const TPlayerPaintInfo& info = fPlayerInfo[iPlayer];
    if (!fOptions.Contains(plgoPlayerState))
        return info.Caption;
    QString prefix;
    switch (info.State) {
        case psEmpty:
            prefix = QStringLiteral("EMPTY - ");
            break;
        case psLoading:
            prefix = QStringLiteral("LOAD - ");
            break;
        case psLoaded:
            // The first match wins: a loaded player that is next while automation runs shows "NEXT
            // - ", and one in PFL shows "PFL - " whatever else holds. With none of the three the
            // caption stands without a prefix.
            prefix = info.PFL      ? QStringLiteral("PFL - ")
                     : info.IsNext ? QStringLiteral("NEXT - ")
                     : fAutomation ? QStringLiteral("AUTO - ")
                                   : QString();
            break;
        case psPlaying:
            prefix = QStringLiteral("ON AIR - ");
            break;
        case psFading:
            prefix = QStringLiteral("FADE - ");
            break;
        case psEOF:
            prefix = QStringLiteral("EOF - ");
            break;
        case psError:
            prefix = QStringLiteral("ERROR - ");
            break;
        case psPaused:
            prefix = QStringLiteral("PAUSE - ");
            break;
        case psStopped:
            prefix = QStringLiteral("STOP - ");
            break;
        default:
            return QStringLiteral("???");
    }
    return prefix + info.Caption;
}

// ---- the players' copy ----

void TPlaybackTreeView::UpdatePlayerPaintInfo()
{
    // The control's and the players' published snapshots: no playout lock,
    // so a playlist held elsewhere never stops the window.
    fAutomation = fPlaybackControl && fPlaybackControl->GetControlSnapshot().Automation;
    // One instant for the whole pass, so that the positions of all players are comparable with
    // each other.
    const qint64 now = SteadyNanoseconds();
    QList<TPlayerPaintInfo> infos;
    infos.reserve(fPlayers.size());
    for (const TRef<IPlaylistPlayerControl>& player : fPlayers) {
        TPlayerPaintInfo info;
        // An empty slot still gets a default entry. The rows address fPlayerInfo by player index,
        // so skipping one would shift every player after it.
        if (player)
            info = PlayerPaintInfoOf(player->GetSnapshot(), now);
        infos.append(std::move(info));
    }
    // Replaced in one step after the list is complete. Pointers into the old list, such as those
    // from PlayerInfoOfRow, are invalid from here on.
    fPlayerInfo = std::move(infos);
}

// Fills the copy in stages and returns as soon as the next stage has no data, leaving the
// remaining members at their defaults. Callers therefore have to test the flags before using
// positions or durations.
TPlayerPaintInfo TPlaybackTreeView::PlayerPaintInfoOf(const TPlayerSnapshot& iSnapshot, qint64 iNowNs) const
{
    TPlayerPaintInfo info;
    info.State = iSnapshot.State;
    info.PFL = iSnapshot.PFL;
    // Fading counts as active, paused does not. PaintItemRow shows the peak meter and the progress
    // bar by this flag.
    info.Active = info.State == psPlaying || info.State == psFading;
    // Without details there is still a state, so the player box can show its state prefix with an
    // empty caption.
    if (!iSnapshot.Details)
        return info;
    const TPlayerDetails& details = *iSnapshot.Details;
    info.Item = details.Item;
    info.Caption = details.Caption;
    info.Color = details.Color;
    info.IsNext = details.IsNext;
    info.ItemCueable = details.ItemCueable;
    info.Cueable = details.SourceCueable;
    info.Growing = details.SourceGrowing;
    info.EOFWarning = details.EOFWarning;
    if (details.LevelInfo)
        info.Levels = details.LevelInfo->GetLevels();
    // A player without an item keeps its caption, colour and levels but has no progress, countdown
    // or ramp text.
    if (!info.Item)
        return info;
    const double position = iSnapshot.PositionAt(iNowNs);
    // Progress needs both the item and its source to be cueable; Progress.Cueable records that,
    // whereas info.Cueable speaks of the source alone.
    if (info.ItemCueable && info.Cueable) {
        info.Progress.Cueable = true;
        info.Progress.Position = position;
        info.Progress.CueIn = details.CueIn;
        info.Progress.DisplayEnd = details.DisplayEnd;
        info.Progress.Outro = details.Outro;
        info.Progress.Ramps = details.Ramps;
    }
    if (info.ItemCueable) {
        info.Countdown.CueIn = details.CueIn;
        info.Countdown.DisplayEnd = details.DisplayEnd;
        info.Countdown.Ramps = details.Ramps;
        // While the source is not cueable there is no usable position, so the countdown stands at
        // the cue-in point, as if the item had not yet begun.
        info.CountdownPosition = info.Cueable ? position : details.CueIn;
        // Formatted here, once per update, so that repainting a row costs no further calculation.
        // PaintValueColumns prefers this text to the one read from the item.
        info.Ramp = FormatCueCountdownDurations(info.Countdown, info.CountdownPosition, fTimeFormatRamp,
                                                fRampSeparator, fOptions.Contains(plgoAlwaysShowRamp),
                                                fOptions.Contains(plgoTruncateTime), fOptions.Contains(plgoNearestRamp));
    }
    return info;
}

// ---- painting ----

void TPlaybackTreeView::DrawText(QPainter& iPainter, const QRect& iRect, int iAlignment, const QString& iText,
                                 bool iWrap)
{
    // Nothing could show in an empty rectangle, and the width is later used for eliding, so it has
    // to be positive. Callers need not check for empty texts or collapsed columns.
    if (iText.isEmpty() || iRect.width() <= 0 || iRect.height() <= 0)
        return;
    // Drawn clipped to its rectangle: nothing of it would show.
    if (!fPaintRegion.isEmpty() && iPainter.device() == viewport()
        && iPainter.worldTransform().type() <= QTransform::TxTranslate
        && !fPaintRegion.intersects(iPainter.worldTransform().mapRect(iRect)))
        return;
    // The direction follows the text itself, not the application's layout, so that a row in
    // another script still has its words and punctuation in the right order.
    const bool rtl = IsRightToLeft(iText);
    const QFontMetrics metrics(iPainter.font());
    // The layout direction is undone at the end, so that it does not carry over to the next text.
    // The font and pen are the caller's and must be set before the call, as the eliding is
    // measured with that font.
    iPainter.save();
    iPainter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    int flags = iAlignment | Qt::TextHideMnemonic;
    if (iWrap) {
        flags |= Qt::TextWordWrap | Qt::AlignTop;
        iPainter.drawText(iRect, flags, iText);
    } else {
        // A cell is one line, centred vertically and cut with an ellipsis at the right. Wrapped
        // text instead starts at the top, and lines that do not fit are clipped.
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        iPainter.drawText(iRect, flags, metrics.elidedText(iText, Qt::ElideRight, iRect.width()));
    }
    iPainter.restore();
}

void TPlaybackTreeView::DrawCellText(QPainter& iPainter, PPlaylistNodeData iNode, const TNodeLayout& iLayout,
                                     TLayoutColumn iColumn, TPlaylistFontCategory iCategory, const QString& iText)
{
    QFont font;
    TColor color = 0;
    ApplyNodeFont(iNode, iCategory, true, font, color);
    iPainter.setFont(font);
    iPainter.setPen(ToQColor(color));
    // The rectangle comes from the layout that is passed in, not from the node. PaintTitleCell
    // relies on this to draw two texts for the same column in different places.
    DrawText(iPainter, iLayout.ColumnRect[size_t(iColumn)], Alignment(ColumnInfo(iColumn).Alignment), iText, false);
}

void TPlaybackTreeView::DrawIcon(QPainter& iPainter, const QRect& iRect, const QString& iCategory,
                                 const QString& iName, bool iGray)
{
    TSVGCache& cache = TSVGCache::Instance();
    // A name without an icon draws nothing, so callers may pass names that the icon set does not
    // cover.
    if (iRect.width() <= 0 || !cache.Contains(iCategory, iName))
        return;
    // An icon that does not render leaves its square empty; the row is still painted.
    try {
        // The image is requested by width alone, so iRect should be square; another shape would
        // stretch it.
        const QImage image = cache.GetImage(iCategory, iName, iGray, iRect.width());
        if (!image.isNull())
            iPainter.drawImage(iRect, image);
    } catch (const Exception&) {
    }
}

void TPlaybackTreeView::UpdateIconCache(PPlaylistNodeData iNode, int iSize)
{
    // Kept for its size also when there is no icon: an item without one is
    // not read again (under the playlist's lock) at every repaint.
    if (iNode->IconCacheValid && iNode->IconCacheSize == iSize)
        return;
    iNode->IconCacheImage = QImage();
    iNode->IconCacheImageOK = false;
    // Marked valid before the icon is loaded. If the loading fails, the entry stays valid without
    // an image, and PaintItemIcon draws the item type's icon instead of trying again at each
    // repaint.
    iNode->IconCacheValid = true;
    iNode->IconCacheSize = iSize;
    if (!iNode->Item || iSize <= 0)
        return;
    const TPlaylistItemState state = iNode->Values.State;
    // Greying is baked into the cached image, so it reflects the state at the time the cache was
    // filled.
    const bool gray = state == pisPlayed || state == pisSkipped;
    // The item's own icon first; album art (decoded by the worker) only
    // stands in for an item without one.
    const bool ownIcon = !iNode->Item->GetIconData().isEmpty() || !iNode->Item->GetIconFilename().isEmpty();
    if (!ownIcon && fOptions.Contains(plgoAlbumArt) && !iNode->AlbumArtImage.isNull()) {
        // Art that is not square is centred on a transparent square: 300 x 200 at size 48 is
        // scaled to 48 x 32 and drawn at (0, 8), so the row's background shows above and below it.
        QImage square(iSize, iSize, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        const QImage scaled = iNode->AlbumArtImage.scaled(iSize, iSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((iSize - scaled.width()) / 2, (iSize - scaled.height()) / 2, scaled);
        // Ended before the image is handed on: a QImage copied while a painter is active on it is
        // duplicated in full rather than shared.
        painter.end();
        iNode->IconCacheImage = gray ? GrayScaled(square) : square;
        iNode->IconCacheImageOK = true;
        return;
    }
    iNode->IconCacheImageOK = LoadItemIcon(fInstance, iNode->IconCacheImage, *iNode->Item, gray, iSize, QByteArray());
}

void TPlaybackTreeView::PaintHeader(QPainter& iPainter)
{
    if (!fShowHeader)
        return;
    // Placed in viewport coordinates at the top, so it does not scroll with the rows. paintEvent
    // draws it after them, and it covers a row that lies partly beneath it.
    const QRect rect(0, 0, viewport()->width(), fHeaderHeight);
    iPainter.fillRect(rect, ToQColor(EffectiveColor(fGlobalColors[size_t(gctHeaderBackground)])));
    QFont font = iPainter.font();
    TColor color = 0;
    // Without a skin manager the size is the one thing taken from the font settings, and the text
    // colour stays 0, which is black. A size of zero or less keeps the painter's font.
    if (fSkinManager)
        color = fSkinManager->AssignFont(font, fGlobalFonts[size_t(gftHeader)]);
    else if (fGlobalFonts[size_t(gftHeader)].Size > 0)
        font.setPointSize(fGlobalFonts[size_t(gftHeader)].Size);
    iPainter.setFont(font);
    iPainter.setPen(ToQColor(color));
    // Has to run before the loop, which reads Left and ActualWidth of each column.
    UpdateColumnPositions();
    for (TLayoutColumn column : fLayoutColumnOrder) {
        const TLayoutColumnInfo& info = ColumnInfo(column);
        DrawText(iPainter, QRect(info.Left, 0, info.ActualWidth, fHeaderHeight), Alignment(info.Alignment),
                 fHeaderCaptions[size_t(column)], false);
    }
}

void TPlaybackTreeView::PaintRowBackground(QPainter& iPainter, PPlaylistNodeData iNode, const QRect& iRect)
{
    const TNodeSkin& skin = GetNodeSkin(iNode);
    // The row itself serves as a progress bar when the option is set. In every other case,
    // including a player that is merely loaded, control falls through to the plain row colour
    // below.
    if (iNode->NodeType == ntItem && fOptions.Contains(plgoPlayerProgress) && iNode->InPlayer >= 0 &&
        iNode->InPlayer < fPlayerInfo.size()) {
        const TPlayerPaintInfo& player = fPlayerInfo[iNode->InPlayer];
        const double duration = player.Progress.DisplayEnd;
        if ((player.State == psPlaying || player.State == psPaused) && player.Cueable && duration > 0) {
            // The position may lie before the start or run past the display end, hence the clamp.
            // At 45 s of 180 s the fraction is 0.25, so a row 400 pixels wide has 100 pixels in
            // the elapsed colour.
            const double fraction = std::clamp(player.Progress.Position / duration, 0.0, 1.0);
            // The remaining colour fills the whole row first and the elapsed part is painted over
            // it, so rounding the width down leaves no gap between the two.
            iPainter.fillRect(iRect, ToQColor(skin.Color(ctRemaining)));
            iPainter.fillRect(QRect(iRect.left(), iRect.top(), int(iRect.width() * fraction), iRect.height()),
                              ToQColor(skin.Color(ctElapsed)));
            return;
        }
    }
    iPainter.fillRect(iRect, ToQColor(skin.Color(ctRow)));
}

// ---- the row's values ----

void TPlaybackTreeView::ReadRowValues(PPlaylistNodeData iNode) const
{
    // Collected in a fresh object and moved into the node at the end, so each way out replaces the
    // old values completely. Although the method is const, it writes to the node.
    TRowValues values;
    const IPlaylistItemMetadata* metadata = iNode->Metadata.Get();
    if (iNode->NodeType == ntUnderrun) {
        if (metadata) {
            values.Underrun = metadata->GetCalculatedDuration(cdtUnderrun);
            TDateTime start = metadata->GetStartTime(sttCalculated);
            // Start times count in days and durations in seconds, hence the division by 86400.
            // While waiting for a fixed start the underrun is shown from its beginning: a start of
            // 12:00:00 with 90 s of underrun gives 11:58:30.
            if (metadata->GetStatusFlags().Contains(pisfFixedStartWait))
                start -= values.Underrun / 86400.0;
            // An underrun whose start is negative or cannot be formatted shows no time at all,
            // unlike an item, which shows "?".
            try {
                values.StartTime = start.Value() >= 0 ? FormatDateTimeEx(QStringLiteral("tt"), true, start) : QString();
            } catch (const Exception&) {
            }
        }
        iNode->Values = std::move(values);
        return;
    }
    IPlaylistItem* item = iNode->Item.Get();
    // Both are needed for what follows. A node lacking either gets default values rather than
    // keeping those of an earlier read.
    if (!item || !metadata) {
        iNode->Values = std::move(values);
        return;
    }
    values.State = metadata->GetState();
    values.Flags = metadata->GetStatusFlags();
    values.ItemColor = item->GetColor();
    values.Padding = item->GetPadding() > 0;
    values.Timing = item->GetTiming();
    values.ItemType = item->GetItemType();
    values.AutoMixLocked = item->GetAutoMixLocked();
    values.HasSnapshot = item->HasSnapshot();
    values.Linked = item->GetOptions().Contains(pioLinked);
    values.Title = item->GetTitle();
    values.Artist = item->GetArtist();
    values.EndType = item->GetEndType();
    values.StartTime = GetNodeStartTime(iNode);
    // The ramp of the item by itself, used as long as no player holds the row; PaintValueColumns
    // then takes the player's running text.
    if (item->IsCueable())
        values.Ramp = FormatCueCountdownDurations(*item, nullptr, fTimeFormatRamp, fRampSeparator,
                                                  fOptions.Contains(plgoAlwaysShowRamp),
                                                  fOptions.Contains(plgoTruncateTime),
                                                  fOptions.Contains(plgoNearestRamp));
    values.IsBreak = bool(Query<IBreakPlaylistItem>(item));
    // From days to seconds, the unit FormatRowDuration takes: 0.0125 days are 1080 s, or 18
    // minutes.
    if (values.IsBreak)
        values.SinceLastBreak = metadata->GetStartTime(sttSinceLastBreak).Value() * 86400.0;
    values.DisplayDuration = item->GetEffectiveDisplayDuration();
    // The badge stays empty until the item has a source control, and an empty name means that no
    // badge is drawn.
    if (const TRef<IPlaybackControlItemMetadata> control = Query<IPlaybackControlItemMetadata>(iNode->Metadata))
        if (const TRef<ISourceControl> built = control->GetSourceControl()) {
            const TRef<IAudioSource> source = built->GetSource();
            values.PrebufferBadge = source && source->GetOptions().Contains(asoWarning)
                                        ? QStringLiteral("prebuffer_warning")
                                        : QStringLiteral("prebuffer_ok");
        }
    // The attributes are fetched once and only if at least one of their columns is visible. Hidden
    // columns stay empty here, so showing one requires the values to be read again.
    bool anyAttribute = false;
    for (int column = lcAttribute1; column <= lcAttribute8; ++column)
        anyAttribute = anyAttribute || fVisibleColumns.Contains(TLayoutColumn(column));
    const TRef<IStrings> attributes = anyAttribute ? item->GetAttributes() : TRef<IStrings>();
    // The values are indexed from the first attribute column, the mapping by the column itself:
    // lcAttribute3 goes to Attributes[2]. This needs the eight enumerators to be consecutive.
    for (int column = lcAttribute1; column <= lcAttribute8; ++column)
        if (attributes && fVisibleColumns.Contains(TLayoutColumn(column)))
            values.Attributes[size_t(column - lcAttribute1)] =
                attributes->GetValue(fCustomColumnMapping[size_t(column)]);
    // Each visible dynamic column expands its own template, which is why hidden ones are left out.
    // Indexing works as for the attributes.
    for (int column = lcDynamic1; column <= lcDynamic8; ++column)
        if (fVisibleColumns.Contains(TLayoutColumn(column)))
            values.Dynamic[size_t(column - lcDynamic1)] =
                ExpandItemVariables(fInstance, item, fCustomColumnMapping[size_t(column)]);
    iNode->Values = std::move(values);
}

// ---- the row's painters: each draws from the row's values and the
// players' copy alone ----

void TPlaybackTreeView::PaintRow(QPainter& iPainter, PPlaylistNodeData iNode, const QRect& iRect)
{
    const TNodeSkin& skin = GetNodeSkin(iNode);
    // The ribbon takes the full row rectangle, everything after it the narrower one from
    // CellsRect.
    PaintRibbon(iPainter, iNode, skin, iRect);
    const TNodeLayout layout = PlacedRowLayout(iNode, iRect);
    iPainter.setBrush(Qt::NoBrush);
    // The last member is the top left corner of the cells. Painters subtract it from the
    // rectangles they store in the node, so these are relative to the row and stay right when the
    // view scrolls.
    const TRowPaint row{iPainter, iNode, skin, layout, CellsRect(iRect).topLeft()};
    if (iNode->NodeType == ntUnderrun)
        PaintUnderrunRow(row);
    else if (iNode->Item)
        PaintItemRow(row);
    if (fSkinDebugMode)
        PaintSkinDebugFrames(row);
}

// Moves the left edge alone: with a ribbon of 6 and a padding of 2 the cells begin 8 pixels
// further right and are 8 pixels narrower.
QRect TPlaybackTreeView::CellsRect(const QRect& iRowRect) const
{
    // Right of the ribbon.
    return iRowRect.adjusted(GlobalDimension(gdtRibbonWidth) + GlobalDimension(gdtRibbonPadding), 0, 0, 0);
}

TNodeLayout TPlaybackTreeView::PlacedRowLayout(PPlaylistNodeData iNode, const QRect& iRowRect)
{
    const QRect cells = CellsRect(iRowRect);
    // The layout depends on the width and is relative to the cells' corner. It is copied here and
    // the copy moved to the row's place, so the same result serves a row at any height.
    TNodeLayout layout = GetNodeLayout(iNode, cells.width());
    layout.Translate(cells.topLeft());
    return layout;
}

void TPlaybackTreeView::PaintRibbon(QPainter& iPainter, const TPlaylistNodeData* iNode, const TNodeSkin& iSkin,
                                    const QRect& iCell)
{
    if (!fOptions.Contains(plgoColorRibbon))
        return;
    TColor ribbon = iSkin.Color(ctRibbon);
    // The item's colour takes the place of the skin's only when the option asks for it and the
    // item has one; clNone means it has none.
    if (fOptions.Contains(plgoItemColorsRibbon) && iNode->Item && iNode->Values.ItemColor != clNone)
        ribbon = iNode->Values.ItemColor;
    // One pixel stays free above and below, so the ribbons of neighbouring rows do not merge: a
    // row 24 high has a ribbon of 22.
    iPainter.fillRect(QRect(iCell.left(), iCell.top() + 1, GlobalDimension(gdtRibbonWidth), iCell.height() - 2),
                      ToQColor(ribbon));
}

bool TPlaybackTreeView::ColumnShown(TLayoutColumn iColumn) const
{
    return fVisibleColumns.Contains(iColumn);
}

// Only time, title and duration have something to show for an underrun. Other visible columns stay
// blank, and no text areas or progress bar are drawn.
void TPlaybackTreeView::PaintUnderrunRow(const TRowPaint& iRow)
{
    const TRowValues& values = iRow.Node->Values;
    if (ColumnShown(lcTime) && iRow.Node->Metadata)
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcTime, plfcTime, values.StartTime);
    if (ColumnShown(lcTitle))
        PaintUnderrunTitle(iRow);
    if (ColumnShown(lcDuration))
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcDuration, plfcDuration, FormatRowDuration(values.Underrun));
}

void TPlaybackTreeView::PaintUnderrunTitle(const TRowPaint& iRow)
{
    QFont font;
    TColor color = 0;
    ApplyNodeFont(iRow.Node, plfcTitle, true, font, color);
    iRow.Painter.setFont(font);
    iRow.Painter.setPen(ToQColor(color));
    const QString text = Translated("Underrun");
    const QFontMetrics metrics(font);
    const int side = metrics.height();
    // Icon, a gap of 8 and the text are centred as one group. With a title cell 300 wide, a side
    // of 16 and a text of 76 the group measures 100, so the icon starts at 100 and the text at
    // 124.
    const int total = side + 8 + metrics.horizontalAdvance(text);
    const QRect title = iRow.Rect(lcTitle);
    const int left = title.left() + (title.width() - total) / 2;
    DrawIcon(iRow.Painter, QRect(left, title.top() + (title.height() - side) / 2, side, side), QStringLiteral("timing"),
             QStringLiteral("warning"), false);
    DrawText(iRow.Painter, QRect(left + side + 8, title.top(), title.right() - left - side - 8, title.height()),
             Qt::AlignLeft, text, false);
}

// Null when the row is in no player or its index is out of range. The pointer leads into
// fPlayerInfo and holds until the next UpdatePlayerPaintInfo, so it must not be kept beyond the
// painting of the row.
const TPlayerPaintInfo* TPlaybackTreeView::PlayerInfoOfRow(const TPlaylistNodeData* iNode) const
{
    return iNode->InPlayer >= 0 && iNode->InPlayer < fPlayerInfo.size() ? &fPlayerInfo[iNode->InPlayer] : nullptr;
}

void TPlaybackTreeView::PaintItemRow(const TRowPaint& iRow)
{
    const TPlayerPaintInfo* player = PlayerInfoOfRow(iRow.Node);
    // The player box appears for a player in any state, the peak meter and progress bar only for
    // an active one.
    const bool active = player && player->Active;
    if (ColumnShown(lcPlayer) && player)
        PaintPlayerBox(iRow, *player);
    if (ColumnShown(lcPeakmeter) && active) {
        // The meter's state lives in the node and carries over from one repaint to the next. It
        // advances when the row is painted, with the levels of the last update.
        iRow.Node->PeakmeterState.Update(player->Levels);
        PaintPeakmeter(iRow.Painter, iRow.Rect(lcPeakmeter), poVertical, fSkinManager.Get(), fPeakmeterSkin,
                       iRow.Node->PeakmeterState);
    }
    if (ColumnShown(lcTiming))
        PaintTimingIcon(iRow);
    if (ColumnShown(lcTime))
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcTime, plfcTime, iRow.Node->Values.StartTime);
    if (ColumnShown(lcExpand) && iRow.Node->CanExpand)
        PaintExpandIcon(iRow);
    if (ColumnShown(lcIcon))
        PaintItemIcon(iRow);
    if (ColumnShown(lcTitle))
        PaintTitleCell(iRow);
    PaintValueColumns(iRow, player);
    if (ColumnShown(lcDuration))
        PaintDurationCell(iRow, player);
    if (ColumnShown(lcLink))
        PaintLinkIcon(iRow);
    // Passing null for an inactive player suppresses the progress bar, while the content and
    // comment areas are drawn regardless.
    PaintRowAreas(iRow, active ? player : nullptr);
}

void TPlaybackTreeView::PaintPlayerBox(const TRowPaint& iRow, const TPlayerPaintInfo& iPlayer)
{
    const QRect column = iRow.Rect(lcPlayer);
    const int height = iRow.Skin.Dimension(dtPlayerNameHeight);
    const QRect box(column.left(), column.top() + (column.height() - height) / 2, column.width(), height);
    TColorConfig fill;
    // An empty colour is not parsed, and one that cannot be parsed counts as none; the box is then
    // an outline over the row's background.
    const bool filled = !iPlayer.Color.isEmpty() && fill.FromString(iPlayer.Color);
    iRow.Painter.setPen(ToQColor(iRow.Skin.Color(ctPlayerBorder)));
    iRow.Painter.setBrush(filled ? QBrush(ToQColor(EffectiveColor(fill))) : QBrush(Qt::NoBrush));
    // Qt draws a one pixel outline one pixel beyond the right and bottom of the rectangle, so both
    // are reduced to keep the frame inside the box.
    iRow.Painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), 2, 2);
    // Reset so that shapes drawn later with this painter are not filled with the player's colour.
    iRow.Painter.setBrush(Qt::NoBrush);
    QFont font;
    TColor color = 0;
    ApplyNodeFont(iRow.Node, plfcPlayer, false, font, color);
    iRow.Painter.setFont(font);
    iRow.Painter.setPen(ToQColor(color));
    DrawText(iRow.Painter, box, Qt::AlignHCenter, PlayerCaption(iRow.Node->InPlayer), false);
}

void TPlaybackTreeView::PaintTimingIcon(const TRowPaint& iRow)
{
    const TRowValues& values = iRow.Node->Values;
    const QRect icon = CenteredSquare(iRow.Rect(lcTiming), iRow.Skin.Dimension(dtTimingIconSize));
    // The first match wins. A played item that also had an error shows "played" here, and its
    // error appears as a badge on the item icon. An item with none of these states shows its
    // timing, greyed when it overflows.
    if (values.State == pisPlayed)
        DrawIcon(iRow.Painter, icon, QStringLiteral("playlist"), QStringLiteral("played"), true);
    else if (values.State == pisSkipped)
        DrawIcon(iRow.Painter, icon, QStringLiteral("playlist"), QStringLiteral("skipped"), false);
    else if (values.Flags.Contains(pisfError))
        DrawIcon(iRow.Painter, icon, QStringLiteral("playlist"), QStringLiteral("error"), false);
    else if (values.Padding)
        DrawIcon(iRow.Painter, icon, QStringLiteral("timing"), QStringLiteral("padding"), false);
    else
        DrawIcon(iRow.Painter, icon, QStringLiteral("timing"), PlaybackSkinKey(values.Timing),
                 values.Flags.Contains(pisfOverflow));
}

void TPlaybackTreeView::PaintExpandIcon(const TRowPaint& iRow)
{
    const QRect expand = CenteredSquare(iRow.Rect(lcExpand), iRow.Skin.Dimension(dtExpandIconSize));
    iRow.Node->ExpandIconRect = expand.translated(-iRow.Origin);
    // The same icon serves both states: grey while collapsed, in colour while expanded.
    DrawIcon(iRow.Painter, expand, QStringLiteral("playlist"), QStringLiteral("expand"), !iRow.Node->Expanded);
}

void TPlaybackTreeView::PaintItemIcon(const TRowPaint& iRow)
{
    const TRowValues& values = iRow.Node->Values;
    const int size = iRow.Skin.Dimension(dtIconSize);
    // Must come before IconCacheImageOK is read, as it may refill the image for a new size.
    UpdateIconCache(iRow.Node, size);
    const QRect icon = CenteredSquare(iRow.Rect(lcIcon), size);
    iRow.Node->IconRect = icon.translated(-iRow.Origin);
    if (iRow.Node->IconCacheImageOK)
        iRow.Painter.drawImage(icon, iRow.Node->IconCacheImage);
    else
        DrawIcon(iRow.Painter, icon, QStringLiteral("itemtype"), PlaybackSkinKey(values.ItemType),
                 values.State == pisPlayed || values.State == pisSkipped);
    PaintIconBadges(iRow, icon);
}

void TPlaybackTreeView::PaintIconBadges(const TRowPaint& iRow, const QRect& iIcon)
{
    const TRowValues& values = iRow.Node->Values;
    // A third of the icon in its lower right corner. QRect's right() is left + width - 1, hence
    // the + 1: an icon at 10 with a width of 48 has right() 57, so its badge of 16 starts at 42
    // and ends flush at 57.
    const int badge = std::min(iIcon.width(), iIcon.height()) / 3;
    const QRect badgeRect(iIcon.right() + 1 - badge, iIcon.bottom() + 1 - badge, badge, badge);
    QString badgeName;
    // The current flags take precedence over the badge found when the values were read, so a
    // running or failed prebuffering hides "prebuffer_ok".
    if (values.State == pisPlayed && values.Flags.Contains(pisfError))
        badgeName = QStringLiteral("error");
    else if (values.Flags.Contains(pisfPrebufferError))
        badgeName = QStringLiteral("prebuffer_error");
    else if (values.Flags.Contains(pisfPrebuffering))
        badgeName = QStringLiteral("prebuffer_running");
    else
        badgeName = values.PrebufferBadge;
    if (!badgeName.isEmpty())
        DrawIcon(iRow.Painter, badgeRect, QStringLiteral("playlist"), badgeName, false);
    // The skin gives this size as a percentage of the icon: 40 on an icon of 48 gives 1920 / 100 =
    // 19. Multiplying first keeps the integer division from losing the fraction early.
    const int mix = std::min(iIcon.width(), iIcon.height()) * iRow.Skin.Dimension(dtAutoMixIconSize) / 100;
    const QRect mixRect(iIcon.left(), iIcon.bottom() + 1 - mix, mix, mix);
    // Both share the lower left corner, so the lock hides the sign for a snapshot.
    if (values.AutoMixLocked)
        DrawIcon(iRow.Painter, mixRect, QStringLiteral("playlist"), QStringLiteral("automixlocked"), false);
    else if (values.HasSnapshot)
        DrawIcon(iRow.Painter, mixRect, QStringLiteral("playlist"), QStringLiteral("automix"), false);
}

void TPlaybackTreeView::PaintTitleCell(const TRowPaint& iRow)
{
    const QString& title = iRow.Node->Values.Title;
    const QString& artist = iRow.Node->Values.Artist;
    switch (iRow.Skin.TitleDisplayMode) {
        case tdmTitle:
            DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcTitle, plfcTitle, title);
            break;
        case tdmJoinTitleArtist:
            DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcTitle, plfcTitle, JoinTitleArtist(title, artist));
            break;
        case tdmJoinArtistTitle:
            DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcTitle, plfcTitle, JoinTitleArtist(artist, title));
            break;
        default: {
            // A copy of the layout whose title rectangle is swapped for each half. The artist thus
            // keeps the title column's alignment but has its own font category.
            TNodeLayout split = iRow.Layout;
            split.ColumnRect[size_t(lcTitle)] = iRow.Layout.SplitTitleRect;
            DrawCellText(iRow.Painter, iRow.Node, split, lcTitle, plfcTitle, title);
            split.ColumnRect[size_t(lcTitle)] = iRow.Layout.SplitArtistRect;
            DrawCellText(iRow.Painter, iRow.Node, split, lcTitle, plfcArtist, artist);
            break;
        }
    }
}

void TPlaybackTreeView::PaintValueColumns(const TRowPaint& iRow, const TPlayerPaintInfo* iPlayer)
{
    const TRowValues& values = iRow.Node->Values;
    // The font categories have to run in the same order as the columns, since the offset from the
    // first one selects both the category and the value.
    for (int column = lcAttribute1; column <= lcAttribute8; ++column)
        if (ColumnShown(TLayoutColumn(column)))
            DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, TLayoutColumn(column),
                         TPlaylistFontCategory(plfcAttribute1 + (column - lcAttribute1)),
                         values.Attributes[size_t(column - lcAttribute1)]);
    for (int column = lcDynamic1; column <= lcDynamic8; ++column)
        if (ColumnShown(TLayoutColumn(column)))
            DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, TLayoutColumn(column),
                         TPlaylistFontCategory(plfcDynamic1 + (column - lcDynamic1)),
                         values.Dynamic[size_t(column - lcDynamic1)]);
    // A player's text replaces the item's even when it is empty; the two are never mixed.
    if (ColumnShown(lcRamp))
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcRamp, plfcRamp, iPlayer ? iPlayer->Ramp : values.Ramp);
    if (ColumnShown(lcEndType))
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcEndType, plfcEndType, values.EndType);
}

void TPlaybackTreeView::PaintDurationCell(const TRowPaint& iRow, const TPlayerPaintInfo* iPlayer)
{
    const TRowValues& values = iRow.Node->Values;
    QString text;
    // A break shows the time since the last break or, without the option, nothing; it does not
    // fall back to a duration of its own.
    if (values.IsBreak) {
        if (fOptions.Contains(plgoBreakDuration))
            text = FormatRowDuration(values.SinceLastBreak);
    } else if (iPlayer && iPlayer->Cueable && !iPlayer->Growing) {
        // Time left in the player: a display end of 180 with the position at 45 shows 135 seconds.
        // A growing source has no settled end, so it falls to the item's own duration below.
        text = FormatRowDuration(iPlayer->Progress.DisplayEnd - iPlayer->Progress.Position);
    } else if (values.DisplayDuration > 0) {
        text = FormatRowDuration(values.DisplayDuration);
    } else if (fOptions.Contains(plgoAlwaysShowDuration)) {
        // An item without a duration leaves the cell blank unless this option asks for a zero.
        text = FormatRowDuration(0);
    }
    if (!text.isEmpty())
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, lcDuration, plfcDuration, text);
}

void TPlaybackTreeView::PaintLinkIcon(const TRowPaint& iRow)
{
    const TRowValues& values = iRow.Node->Values;
    const QRect link = CenteredSquare(iRow.Rect(lcLink), iRow.Skin.Dimension(dtLinkIconSize));
    iRow.Node->LinkIconRect = link.translated(-iRow.Origin);
    // An item's own link comes first. One that is in a chain without being linked itself is shown
    // as the chain's end.
    const QString name = values.Linked                             ? QStringLiteral("linked")
                         : values.Flags.Contains(pisfInLinkChain) ? QStringLiteral("endofchain")
                                                                  : QStringLiteral("notlinked");
    DrawIcon(iRow.Painter, link, QStringLiteral("playlist"), name, false);
}

void TPlaybackTreeView::PaintRowAreas(const TRowPaint& iRow, const TPlayerPaintInfo* iActivePlayer)
{
    if (iRow.Layout.VisibleAreas.Contains(laProgressBar) && iActivePlayer)
        DrawProgressBar(iActivePlayer->Progress, false, fProgressBarOptions,
                        ResolveProgressBarColors(fSkinManager.Get(), fProgressBarSkin),
                        iRow.Layout.AreaRect[size_t(laProgressBar)], iRow.Painter);
    // These two texts come from the node's data caches, not from the row's values. An empty one
    // draws nothing, though its area keeps its place in the layout.
    PaintTextArea(iRow, laContent, plfcContent, iRow.Node->DataCacheContent);
    PaintTextArea(iRow, laComment, plfcComment, iRow.Node->DataCacheComment);
}

void TPlaybackTreeView::PaintTextArea(const TRowPaint& iRow, TLayoutArea iArea, TPlaylistFontCategory iCategory,
                                      const QString& iText)
{
    if (!iRow.Layout.VisibleAreas.Contains(iArea))
        return;
    QFont font;
    TColor color = 0;
    ApplyNodeFont(iRow.Node, iCategory, true, font, color);
    iRow.Painter.setFont(font);
    iRow.Painter.setPen(ToQColor(color));
    DrawText(iRow.Painter, iRow.Layout.AreaRect[size_t(iArea)], IsRightToLeft(iText) ? Qt::AlignRight : Qt::AlignLeft,
             iText, true);
}

void TPlaybackTreeView::PaintSkinDebugFrames(const TRowPaint& iRow)
{
    const QPen pen(ToQColor(iRow.Skin.Color(ctDebug)), 1, Qt::SolidLine);
    iRow.Painter.setBrush(Qt::NoBrush);
    // Each column of the layout order is framed without asking whether it is visible, unlike the
    // areas further down.
    for (TLayoutColumn column : fLayoutColumnOrder) {
        // Set again for each frame, because DrawCellText leaves the pen in the colour of its font.
        iRow.Painter.setPen(pen);
        iRow.Painter.drawRect(iRow.Rect(column).adjusted(0, 0, -1, -1));
        DrawCellText(iRow.Painter, iRow.Node, iRow.Layout, column, plfcDebug, PlaybackSkinKey(column));
    }
    // Relies on the areas being numbered 0 to 2; an area added to the enumeration needs a higher
    // bound to get its frame.
    for (int area = 0; area < 3; ++area)
        if (iRow.Layout.VisibleAreas.Contains(TLayoutArea(area))) {
            iRow.Painter.setPen(pen);
            iRow.Painter.drawRect(iRow.Layout.AreaRect[size_t(area)].adjusted(0, 0, -1, -1));
            DrawText(iRow.Painter, iRow.Layout.AreaRect[size_t(area)], Qt::AlignHCenter,
                     PlaybackSkinKey(TLayoutArea(area)), false);
        }
}

void TPlaybackTreeView::paintEvent(QPaintEvent* iEvent)
{
    const QRect dirty = iEvent->rect();
    // In viewport coordinates. DrawText uses it to skip texts outside the region, and only for a
    // painter on the viewport whose transform is at most a translation, since elsewhere the
    // comparison would mean nothing.
    fPaintRegion = iEvent->region();
    // Emptied on every way out, an exception included. An old region left behind would make later
    // drawing outside this event drop texts.
    const auto forgetRegion = qScopeGuard([this] { fPaintRegion = QRegion(); });
    // The states and layouts first (they read the playlist under its lock),
    // then the drawing without any playout lock.
    const int first = std::max(0, RowAt(std::max(dirty.top(), HeaderHeight())));
    QList<int> rows;
    for (int row = first; row < RowCount(); ++row) {
        const QRect rect = RowRect(row);
        // Rows lie from top to bottom, so the first one below the dirty area ends the search.
        if (rect.top() > dirty.bottom() || rect.isEmpty())
            break;
        PPlaylistNodeData node = fRows[size_t(row)].get();
        // Called for its effect, with the result ignored: the node's state is brought up to date
        // here, before the drawing starts.
        GetNodeSkin(node);
        rows.append(row);
    }

    QPainter painter(viewport());
    // Fills the whole dirty area, so the space below the last row is covered too.
    painter.fillRect(dirty, ToQColor(fBackgroundColor));
    for (int row : rows) {
        const QRect rect = RowRect(row);
        PPlaylistNodeData node = fRows[size_t(row)].get();
        PaintRowBackground(painter, node, rect);
        // Lies between the row's background and its contents, so texts and icons are not tinted.
        // Blended, it lets the background through, more weakly without focus; otherwise it is
        // opaque and hides the progress colours.
        if (node->Selected && !fHideSelection) {
            QColor highlight = palette().color(QPalette::Highlight);
            if (fUseBlendedSelection)
                highlight.setAlpha(hasFocus() ? 96 : 48);
            painter.fillRect(rect, highlight);
        }
        PaintRow(painter, node, rect);
        // Set only if the whole row was in the painted region. A row painted in part, or cut by
        // the viewport's edge, may still show older pixels and is left unmarked.
        if (fPaintRegion.intersected(rect) == QRegion(rect))
            node->ValuesOnScreen = true;
        if (fGridLines) {
            painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, fGridLinesSolid ? Qt::SolidLine : Qt::DotLine));
            // Drawn on the row's own last pixel line and after its contents, so neighbouring rows
            // need no extra space for it.
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        }
        // Shown only while the view has the keyboard focus. The rectangle is reduced by one pixel,
        // as otherwise its right and bottom lines would fall outside the row.
        if (node == fFocusedNode && hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    // The order matters from here: the header has to cover the rows and the drop mark beneath it,
    // and the overlay goes on top of everything.
    PaintDropMark(painter);
    PaintHeader(painter);
    PaintOverlay(painter);
}
