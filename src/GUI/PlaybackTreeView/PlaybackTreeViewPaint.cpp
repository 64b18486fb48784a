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
#include <QScrollBar>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

QColor ToQColor(TColor iColor)
{
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

int Alignment(TLayoutColumnAlignment iAlignment)
{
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
    return QRect(iRect.left() + (iRect.width() - iSide) / 2, iRect.top() + (iRect.height() - iSide) / 2, iSide, iSide);
}

} // namespace

// ---- texts ----

QString TPlaybackTreeView::JoinTitleArtist(const QString& iA, const QString& iB) const
{
    if (iB.trimmed().isEmpty())
        return iA;
    if (iA.trimmed().isEmpty())
        return iB;
    return QStringLiteral("%1 %2 %3").arg(iA, fTitleSeparator, iB);
}

QString TPlaybackTreeView::FormatRowDuration(double iSeconds) const
{
    return FormatDurationEx(fTimeFormatDuration, fOptions.Contains(plgoTruncateTime), true, iSeconds);
}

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
    try {
        return FormatDateTimeEx(flags.Contains(pisfRealtime) ? fClockFormat : QStringLiteral("hh:nn:ss"), true, start);
    } catch (const Exception&) {
        return QStringLiteral("?");
    }
}

QString TPlaybackTreeView::PlayerCaption(int iPlayer) const
{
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
    QList<TPlayerPaintInfo> infos;
    infos.reserve(fPlayers.size());
    {
        std::optional<TReadScope<IPlaylist>> read;
        if (fPlaylist)
            read.emplace(*fPlaylist);
        fAutomation = fPlaybackControl && fPlaybackControl->GetAutomation();
        for (const TRef<IPlaylistPlayerControl>& player : fPlayers) {
            TPlayerPaintInfo info;
            if (player) {
                info.State = player->GetState();
                info.Item = player->GetItem();
                info.Caption = player->GetCaption();
                info.Color = player->GetColor();
                info.PFL = player->GetPFL();
                info.IsNext = player->GetIsNext();
                info.Active = info.State == psPlaying || info.State == psFading;
                const TRef<IAudioSource> source = player->GetSource();
                info.Cueable = source && source->IsCueable();
                info.Growing = source && source->IsGrowing();
                info.Progress = TProgressBarValues::Read(info.Item.Get(), source.Get());
                if (const TRef<ILevelInfo> levels = player->GetLevelInfo())
                    info.Levels = levels->GetLevels();
                if (info.Item)
                    info.Ramp = FormatCueCountdownDurations(*info.Item, source.Get(), fTimeFormatRamp, fRampSeparator,
                                                            fOptions.Contains(plgoAlwaysShowRamp),
                                                            fOptions.Contains(plgoTruncateTime),
                                                            fOptions.Contains(plgoNearestRamp));
            }
            infos.append(std::move(info));
        }
    }
    fPlayerInfo = std::move(infos);
}

// ---- painting ----

void TPlaybackTreeView::DrawText(QPainter& iPainter, const QRect& iRect, int iAlignment, const QString& iText,
                                 bool iWrap)
{
    if (iText.isEmpty() || iRect.width() <= 0 || iRect.height() <= 0)
        return;
    const bool rtl = IsRightToLeft(iText);
    const QFontMetrics metrics(iPainter.font());
    iPainter.save();
    iPainter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    int flags = iAlignment | Qt::TextHideMnemonic;
    if (iWrap) {
        flags |= Qt::TextWordWrap | Qt::AlignTop;
        iPainter.drawText(iRect, flags, iText);
    } else {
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
    DrawText(iPainter, iLayout.ColumnRect[size_t(iColumn)], Alignment(ColumnInfo(iColumn).Alignment), iText, false);
}

void TPlaybackTreeView::DrawIcon(QPainter& iPainter, const QRect& iRect, const QString& iCategory,
                                 const QString& iName, bool iGray)
{
    TSVGCache& cache = TSVGCache::Instance();
    if (iRect.width() <= 0 || !cache.Contains(iCategory, iName))
        return;
    // An icon that does not render leaves its square empty; the row is still painted.
    try {
        const QImage image = cache.GetImage(iCategory, iName, iGray, iRect.width());
        if (!image.isNull())
            iPainter.drawImage(iRect, image);
    } catch (const Exception&) {
    }
}

void TPlaybackTreeView::UpdateIconCache(PPlaylistNodeData iNode, int iSize)
{
    if (iNode->IconCacheValid && iNode->IconCacheImage.width() == iSize)
        return;
    iNode->IconCacheImage = QImage();
    iNode->IconCacheImageOK = false;
    iNode->IconCacheValid = true;
    if (!iNode->Item || iSize <= 0)
        return;
    const TPlaylistItemState state = iNode->Metadata ? iNode->Metadata->GetState() : pisNormal;
    const bool gray = state == pisPlayed || state == pisSkipped;
    // The item's own icon first; album art (decoded by the worker) only
    // stands in for an item without one.
    const bool ownIcon = !iNode->Item->GetIconData().isEmpty() || !iNode->Item->GetIconFilename().isEmpty();
    if (!ownIcon && fOptions.Contains(plgoAlbumArt) && !iNode->AlbumArtImage.isNull()) {
        QImage square(iSize, iSize, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        const QImage scaled = iNode->AlbumArtImage.scaled(iSize, iSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((iSize - scaled.width()) / 2, (iSize - scaled.height()) / 2, scaled);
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
    const QRect rect(0, 0, viewport()->width(), fHeaderHeight);
    iPainter.fillRect(rect, ToQColor(EffectiveColor(fGlobalColors[size_t(gctHeaderBackground)])));
    QFont font = iPainter.font();
    TColor color = 0;
    if (fSkinManager)
        color = fSkinManager->AssignFont(font, fGlobalFonts[size_t(gftHeader)]);
    else if (fGlobalFonts[size_t(gftHeader)].Size > 0)
        font.setPointSize(fGlobalFonts[size_t(gftHeader)].Size);
    iPainter.setFont(font);
    iPainter.setPen(ToQColor(color));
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
    if (iNode->NodeType == ntItem && fOptions.Contains(plgoPlayerProgress) && iNode->InPlayer >= 0 &&
        iNode->InPlayer < fPlayerInfo.size()) {
        const TPlayerPaintInfo& player = fPlayerInfo[iNode->InPlayer];
        const double duration = player.Progress.DisplayEnd;
        if ((player.State == psPlaying || player.State == psPaused) && player.Cueable && duration > 0) {
            const double fraction = std::clamp(player.Progress.Position / duration, 0.0, 1.0);
            iPainter.fillRect(iRect, ToQColor(skin.Color(ctRemaining)));
            iPainter.fillRect(QRect(iRect.left(), iRect.top(), int(iRect.width() * fraction), iRect.height()),
                              ToQColor(skin.Color(ctElapsed)));
            return;
        }
    }
    iPainter.fillRect(iRect, ToQColor(skin.Color(ctRow)));
}

void TPlaybackTreeView::PaintRow(QPainter& iPainter, PPlaylistNodeData iNode, const QRect& iRect)
{
    const TNodeSkin& skin = GetNodeSkin(iNode);
    QRect cell = iRect;
    // 2. The ribbon.
    const int ribbonWidth = GlobalDimension(gdtRibbonWidth);
    if (fOptions.Contains(plgoColorRibbon)) {
        TColor ribbon = skin.Color(ctRibbon);
        if (fOptions.Contains(plgoItemColorsRibbon) && iNode->Item && iNode->Item->GetColor() != clNone)
            ribbon = iNode->Item->GetColor();
        iPainter.fillRect(QRect(cell.left(), cell.top() + 1, ribbonWidth, cell.height() - 2), ToQColor(ribbon));
    }
    cell.setLeft(cell.left() + ribbonWidth + GlobalDimension(gdtRibbonPadding));

    // 3. The layout in the cell.
    TNodeLayout layout = GetNodeLayout(iNode, cell.width());
    layout.Translate(cell.topLeft());
    iPainter.setBrush(Qt::NoBrush);
    const auto shown = [&](TLayoutColumn iColumn) { return fVisibleColumns.Contains(iColumn); };
    const auto rect = [&](TLayoutColumn iColumn) { return layout.ColumnRect[size_t(iColumn)]; };

    if (iNode->NodeType == ntUnderrun) {
        const double underrun = iNode->Metadata ? iNode->Metadata->GetCalculatedDuration(cdtUnderrun) : 0;
        if (shown(lcTime) && iNode->Metadata) {
            TDateTime start = iNode->Metadata->GetStartTime(sttCalculated);
            if (iNode->Metadata->GetStatusFlags().Contains(pisfFixedStartWait))
                start -= underrun / 86400.0;
            QString text;
            try {
                text = start.Value() >= 0 ? FormatDateTimeEx(QStringLiteral("tt"), true, start) : QString();
            } catch (const Exception&) {
            }
            DrawCellText(iPainter, iNode, layout, lcTime, plfcTime, text);
        }
        if (shown(lcTitle)) {
            QFont font;
            TColor color = 0;
            ApplyNodeFont(iNode, plfcTitle, true, font, color);
            iPainter.setFont(font);
            iPainter.setPen(ToQColor(color));
            const QString text = Translated("Underrun");
            const QFontMetrics metrics(font);
            const int side = metrics.height();
            const int total = side + 8 + metrics.horizontalAdvance(text);
            const QRect title = rect(lcTitle);
            const int left = title.left() + (title.width() - total) / 2;
            DrawIcon(iPainter, QRect(left, title.top() + (title.height() - side) / 2, side, side),
                     QStringLiteral("timing"), QStringLiteral("warning"), false);
            DrawText(iPainter, QRect(left + side + 8, title.top(), title.right() - left - side - 8, title.height()),
                     Qt::AlignLeft, text, false);
        }
        if (shown(lcDuration))
            DrawCellText(iPainter, iNode, layout, lcDuration, plfcDuration, FormatRowDuration(underrun));
    } else if (iNode->Item) {
        const TRef<IPlaylistItem> item = iNode->Item;
        const TPlayerPaintInfo* player =
            iNode->InPlayer >= 0 && iNode->InPlayer < fPlayerInfo.size() ? &fPlayerInfo[iNode->InPlayer] : nullptr;
        const bool active = player && player->Active;
        const TPlaylistItemState state = iNode->Metadata->GetState();
        const TPlaylistItemStatusFlags flags = iNode->Metadata->GetStatusFlags();

        if (shown(lcPlayer) && player) {
            const QRect box = QRect(rect(lcPlayer).left(),
                                    rect(lcPlayer).top() + (rect(lcPlayer).height() - skin.Dimension(dtPlayerNameHeight)) / 2,
                                    rect(lcPlayer).width(), skin.Dimension(dtPlayerNameHeight));
            TColorConfig fill;
            const bool filled = !player->Color.isEmpty() && fill.FromString(player->Color);
            iPainter.setPen(ToQColor(skin.Color(ctPlayerBorder)));
            iPainter.setBrush(filled ? QBrush(ToQColor(EffectiveColor(fill))) : QBrush(Qt::NoBrush));
            iPainter.drawRoundedRect(box.adjusted(0, 0, -1, -1), 2, 2);
            iPainter.setBrush(Qt::NoBrush);
            QFont font;
            TColor color = 0;
            ApplyNodeFont(iNode, plfcPlayer, false, font, color);
            iPainter.setFont(font);
            iPainter.setPen(ToQColor(color));
            DrawText(iPainter, box, Qt::AlignHCenter, PlayerCaption(iNode->InPlayer), false);
        }
        if (shown(lcPeakmeter) && active) {
            iNode->PeakmeterState.Update(player->Levels);
            PaintPeakmeter(iPainter, rect(lcPeakmeter), poVertical, fSkinManager.Get(), fPeakmeterSkin,
                           iNode->PeakmeterState);
        }
        if (shown(lcTiming)) {
            const QRect icon = CenteredSquare(rect(lcTiming), skin.Dimension(dtTimingIconSize));
            if (state == pisPlayed)
                DrawIcon(iPainter, icon, QStringLiteral("playlist"), QStringLiteral("played"), true);
            else if (state == pisSkipped)
                DrawIcon(iPainter, icon, QStringLiteral("playlist"), QStringLiteral("skipped"), false);
            else if (flags.Contains(pisfError))
                DrawIcon(iPainter, icon, QStringLiteral("playlist"), QStringLiteral("error"), false);
            else if (item->GetPadding() > 0)
                DrawIcon(iPainter, icon, QStringLiteral("timing"), QStringLiteral("padding"), false);
            else
                DrawIcon(iPainter, icon, QStringLiteral("timing"), PlaybackSkinKey(item->GetTiming()),
                         flags.Contains(pisfOverflow));
        }
        if (shown(lcTime))
            DrawCellText(iPainter, iNode, layout, lcTime, plfcTime, GetNodeStartTime(iNode));
        if (shown(lcExpand) && iNode->CanExpand) {
            const QRect expand = CenteredSquare(rect(lcExpand), skin.Dimension(dtExpandIconSize));
            iNode->ExpandIconRect = expand.translated(-cell.topLeft());
            DrawIcon(iPainter, expand, QStringLiteral("playlist"), QStringLiteral("expand"), !iNode->Expanded);
        }
        if (shown(lcIcon)) {
            const int size = skin.Dimension(dtIconSize);
            UpdateIconCache(iNode, size);
            const QRect icon = CenteredSquare(rect(lcIcon), size);
            iNode->IconRect = icon.translated(-cell.topLeft());
            if (iNode->IconCacheImageOK)
                iPainter.drawImage(icon, iNode->IconCacheImage);
            else
                DrawIcon(iPainter, icon, QStringLiteral("itemtype"), PlaybackSkinKey(item->GetItemType()),
                         state == pisPlayed || state == pisSkipped);
            const int badge = std::min(icon.width(), icon.height()) / 3;
            const QRect badgeRect(icon.right() + 1 - badge, icon.bottom() + 1 - badge, badge, badge);
            QString badgeName;
            if (state == pisPlayed && flags.Contains(pisfError))
                badgeName = QStringLiteral("error");
            else if (flags.Contains(pisfPrebufferError))
                badgeName = QStringLiteral("prebuffer_error");
            else if (flags.Contains(pisfPrebuffering))
                badgeName = QStringLiteral("prebuffer_running");
            else if (const TRef<IPlaybackControlItemMetadata> metadata =
                         Query<IPlaybackControlItemMetadata>(iNode->Metadata)) {
                if (const TRef<ISourceControl> control = metadata->GetSourceControl()) {
                    const TRef<IAudioSource> source = control->GetSource();
                    badgeName = source && source->GetOptions().Contains(asoWarning) ? QStringLiteral("prebuffer_warning")
                                                                                     : QStringLiteral("prebuffer_ok");
                }
            }
            if (!badgeName.isEmpty())
                DrawIcon(iPainter, badgeRect, QStringLiteral("playlist"), badgeName, false);
            const int mix = std::min(icon.width(), icon.height()) * skin.Dimension(dtAutoMixIconSize) / 100;
            const QRect mixRect(icon.left(), icon.bottom() + 1 - mix, mix, mix);
            if (item->GetAutoMixLocked())
                DrawIcon(iPainter, mixRect, QStringLiteral("playlist"), QStringLiteral("automixlocked"), false);
            else if (item->HasSnapshot())
                DrawIcon(iPainter, mixRect, QStringLiteral("playlist"), QStringLiteral("automix"), false);
        }
        if (shown(lcTitle)) {
            const QString title = item->GetTitle();
            const QString artist = item->GetArtist();
            switch (skin.TitleDisplayMode) {
                case tdmTitle:
                    DrawCellText(iPainter, iNode, layout, lcTitle, plfcTitle, title);
                    break;
                case tdmJoinTitleArtist:
                    DrawCellText(iPainter, iNode, layout, lcTitle, plfcTitle, JoinTitleArtist(title, artist));
                    break;
                case tdmJoinArtistTitle:
                    DrawCellText(iPainter, iNode, layout, lcTitle, plfcTitle, JoinTitleArtist(artist, title));
                    break;
                default: {
                    TNodeLayout split = layout;
                    split.ColumnRect[size_t(lcTitle)] = layout.SplitTitleRect;
                    DrawCellText(iPainter, iNode, split, lcTitle, plfcTitle, title);
                    split.ColumnRect[size_t(lcTitle)] = layout.SplitArtistRect;
                    DrawCellText(iPainter, iNode, split, lcTitle, plfcArtist, artist);
                    break;
                }
            }
        }
        for (int column = lcAttribute1; column <= lcAttribute8; ++column)
            if (shown(TLayoutColumn(column))) {
                const TRef<IStrings> attributes = item->GetAttributes();
                DrawCellText(iPainter, iNode, layout, TLayoutColumn(column),
                             TPlaylistFontCategory(plfcAttribute1 + (column - lcAttribute1)),
                             attributes ? attributes->GetValue(fCustomColumnMapping[size_t(column)]) : QString());
            }
        for (int column = lcDynamic1; column <= lcDynamic8; ++column)
            if (shown(TLayoutColumn(column)))
                DrawCellText(iPainter, iNode, layout, TLayoutColumn(column),
                             TPlaylistFontCategory(plfcDynamic1 + (column - lcDynamic1)),
                             ExpandItemVariables(fInstance, item.Get(), fCustomColumnMapping[size_t(column)]));
        if (shown(lcRamp)) {
            const QString ramp = player ? player->Ramp
                                        : FormatCueCountdownDurations(*item, nullptr, fTimeFormatRamp, fRampSeparator,
                                                                      fOptions.Contains(plgoAlwaysShowRamp),
                                                                      fOptions.Contains(plgoTruncateTime),
                                                                      fOptions.Contains(plgoNearestRamp));
            DrawCellText(iPainter, iNode, layout, lcRamp, plfcRamp, ramp);
        }
        if (shown(lcDuration)) {
            QString text;
            if (Query<IBreakPlaylistItem>(item)) {
                if (fOptions.Contains(plgoBreakDuration)) {
                    const TDateTime since = iNode->Metadata->GetStartTime(sttSinceLastBreak);
                    text = FormatRowDuration(since.Value() * 86400.0);
                }
            } else if (player && player->Cueable && !player->Growing) {
                text = FormatRowDuration(player->Progress.DisplayEnd - player->Progress.Position);
            } else if (const double duration = item->GetEffectiveDisplayDuration(); duration > 0) {
                text = FormatRowDuration(duration);
            } else if (fOptions.Contains(plgoAlwaysShowDuration)) {
                text = FormatRowDuration(0);
            }
            if (!text.isEmpty())
                DrawCellText(iPainter, iNode, layout, lcDuration, plfcDuration, text);
        }
        if (shown(lcEndType))
            DrawCellText(iPainter, iNode, layout, lcEndType, plfcEndType, item->GetEndType());
        if (shown(lcLink)) {
            const QRect link = CenteredSquare(rect(lcLink), skin.Dimension(dtLinkIconSize));
            iNode->LinkIconRect = link.translated(-cell.topLeft());
            const QString name = item->GetOptions().Contains(pioLinked)  ? QStringLiteral("linked")
                                 : flags.Contains(pisfInLinkChain) ? QStringLiteral("endofchain")
                                                                    : QStringLiteral("notlinked");
            DrawIcon(iPainter, link, QStringLiteral("playlist"), name, false);
        }

        // 6. The areas.
        if (layout.VisibleAreas.Contains(laProgressBar) && active) {
            DrawProgressBar(player->Progress, false, fProgressBarOptions,
                            ResolveProgressBarColors(fSkinManager.Get(), fProgressBarSkin),
                            layout.AreaRect[size_t(laProgressBar)], iPainter);
        }
        const auto drawArea = [&](TLayoutArea iArea, TPlaylistFontCategory iCategory, const QString& iText) {
            if (!layout.VisibleAreas.Contains(iArea))
                return;
            QFont font;
            TColor color = 0;
            ApplyNodeFont(iNode, iCategory, true, font, color);
            iPainter.setFont(font);
            iPainter.setPen(ToQColor(color));
            DrawText(iPainter, layout.AreaRect[size_t(iArea)], IsRightToLeft(iText) ? Qt::AlignRight : Qt::AlignLeft,
                     iText, true);
        };
        drawArea(laContent, plfcContent, iNode->DataCacheContent);
        drawArea(laComment, plfcComment, iNode->DataCacheComment);
    }

    // 7. Skin debug frames.
    if (fSkinDebugMode) {
        iPainter.setPen(QPen(ToQColor(skin.Color(ctDebug)), 1, Qt::SolidLine));
        iPainter.setBrush(Qt::NoBrush);
        for (TLayoutColumn column : fLayoutColumnOrder) {
            iPainter.setPen(QPen(ToQColor(skin.Color(ctDebug)), 1, Qt::SolidLine));
            iPainter.drawRect(rect(column).adjusted(0, 0, -1, -1));
            DrawCellText(iPainter, iNode, layout, column, plfcDebug, PlaybackSkinKey(column));
        }
        for (int area = 0; area < 3; ++area)
            if (layout.VisibleAreas.Contains(TLayoutArea(area))) {
                iPainter.setPen(QPen(ToQColor(skin.Color(ctDebug)), 1, Qt::SolidLine));
                iPainter.drawRect(layout.AreaRect[size_t(area)].adjusted(0, 0, -1, -1));
                DrawText(iPainter, layout.AreaRect[size_t(area)], Qt::AlignHCenter, PlaybackSkinKey(TLayoutArea(area)),
                         false);
            }
    }
}

void TPlaybackTreeView::paintEvent(QPaintEvent* iEvent)
{
    const QRect dirty = iEvent->rect();
    // The states and layouts first (they read the playlist under its lock),
    // then the drawing without any playout lock.
    const int first = std::max(0, RowAt(std::max(dirty.top(), HeaderHeight())));
    QList<int> rows;
    for (int row = first; row < RowCount(); ++row) {
        const QRect rect = RowRect(row);
        if (rect.top() > dirty.bottom() || rect.isEmpty())
            break;
        PPlaylistNodeData node = fRows[size_t(row)].get();
        GetNodeSkin(node);
        rows.append(row);
    }

    QPainter painter(viewport());
    painter.fillRect(dirty, ToQColor(fBackgroundColor));
    for (int row : rows) {
        const QRect rect = RowRect(row);
        PPlaylistNodeData node = fRows[size_t(row)].get();
        PaintRowBackground(painter, node, rect);
        if (node->Selected && !fHideSelection) {
            QColor highlight = palette().color(QPalette::Highlight);
            if (fUseBlendedSelection)
                highlight.setAlpha(hasFocus() ? 96 : 48);
            painter.fillRect(rect, highlight);
        }
        PaintRow(painter, node, rect);
        if (fGridLines) {
            painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, fGridLinesSolid ? Qt::SolidLine : Qt::DotLine));
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        }
        if (node == fFocusedNode && hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    PaintDropMark(painter);
    PaintHeader(painter);
    PaintOverlay(painter);
}
