// The playlist view's skin loading, the resolved skin of a row and the row
// layout (the geometry rows are measured with).

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/ColorTools.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

namespace {

// The translation context is the class name, so text from these free functions lands in the same
// context as the view's own strings.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

// The count serves as both loop bound and array bound, so the code relies on each enumeration
// running from 0 without gaps.
template <class E>
int EnumCount()
{
    return EnumTypeInfo<E>().Count();
}

// Searches the enumeration for the value whose skin key equals the text; the comparison is
// case-sensitive. On a miss oValue is left untouched, and LoadSkin depends on that: it presets the
// auto-size column and ignores the result, so an unknown name keeps the preset.
template <class E>
bool KeyToEnum(const QString& iKey, E& oValue)
{
    for (int ordinal = 0; ordinal < EnumCount<E>(); ++ordinal)
        if (PlaybackSkinKey(E(ordinal)) == iKey) {
            oValue = E(ordinal);
            return true;
        }
    return false;
}

QString ColumnCaption(TLayoutColumn iColumn)
{
    // Indexed by the ordinal of TLayoutColumn with no range check. The 27 entries must stay in the
    // enumerators' order, and a new column needs its caption at the matching place.
    static const char* const captions[] = {
        "Player",      "Peakmeter",   "Timing",      "Time",        "Expand",      "Icon",        "Title",
        "Attribute 1", "Attribute 2", "Attribute 3", "Attribute 4", "Attribute 5", "Attribute 6", "Attribute 7",
        "Attribute 8", "Dynamic 1",   "Dynamic 2",   "Dynamic 3",   "Dynamic 4",   "Dynamic 5",   "Dynamic 6",
        "Dynamic 7",   "Dynamic 8",   "Ramp",        "Duration",    "End",         "Link"};
    // The table keeps the source text and translation happens on each call, so a reload of the
    // skin fetches the captions again in the language then installed.
    return Translated(captions[size_t(iColumn)]);
}

// Relies on the attribute and dynamic columns forming one unbroken block in the enumeration. A
// column inserted between them would be treated as a mapped one.
bool IsAttributeColumn(TLayoutColumn iColumn)
{
    return iColumn >= lcAttribute1 && iColumn <= lcDynamic8;
}

// Turns a skin font into a Qt font. A size of 0 or less leaves Qt's default size, since
// setPointSize accepts only positive values. Both measuring and ApplyNodeFont go through here,
// which keeps row heights in step with the font handed out for drawing.
QFont MakeFont(const TNodeSkinFont& iFont)
{
    QFont font(iFont.Name);
    if (iFont.Size > 0)
        font.setPointSize(iFont.Size);
    font.setBold(iFont.Style.testFlag(fsBold));
    font.setItalic(iFont.Style.testFlag(fsItalic));
    font.setUnderline(iFont.Style.testFlag(fsUnderline));
    font.setStrikeOut(iFont.Style.testFlag(fsStrikeOut));
    return font;
}

// A rectangle from its edges, the right and bottom ones outside it.
QRect EdgeRect(int iLeft, int iTop, int iRight, int iBottom)
{
    // EdgeRect(10, 0, 110, 20) is 100 wide and its right() gives 109, because QRect counts the
    // last pixel inside. That is why edges are taken back elsewhere as left() + width() and not as
    // right().
    return QRect(iLeft, iTop, iRight - iLeft, iBottom - iTop);
}

} // namespace

// Resolves a configured colour to a real one. The skin manager decides whenever there is one;
// without it a fixed colour is converted directly, and anything else becomes the palette's base
// colour with the alpha byte masked off.
TColor TPlaybackTreeView::EffectiveColor(const TColorConfig& iColor) const
{
    if (fSkinManager)
        return fSkinManager->GetEffectiveColor(iColor);
    if (iColor.Mode == cmFixed)
        return ColorToRGB(iColor.FixedColor);
    // Without a skin manager references resolve to the window's palette.
    return TColor(palette().color(QPalette::Base).rgb() & 0xFFFFFF);
}

// Returns the pixel height of a font from a cache keyed by name, size and style, for example
// "Sans|10|1". Colour is not part of the key as it has no effect on the height. LoadSkin empties
// the cache.
int TPlaybackTreeView::FontHeight(const TNodeSkinFont& iFont) const
{
    // Asked for every font of every row measured: metrics are made once per font.
    const QString key = QStringLiteral("%1|%2|%3").arg(iFont.Name).arg(iFont.Size).arg(int(iFont.Style.toInt()));
    const auto found = fFontHeights.constFind(key);
    if (found != fFontHeights.cend())
        return *found;
    const int height = QFontMetrics(MakeFont(iFont)).height();
    fFontHeights.insert(key, height);
    return height;
}

// Rebuilds the view's skin state from the built-in lines and the skin's sections. The numbered
// steps depend on their order: captions come before mappings, mappings before the column order,
// and default widths before the keys that override them. Many reads pass the current field as the
// default, so a missing key keeps what is already there.
void TPlaybackTreeView::LoadSkin()
{
    // Entries are otherwise never removed, so heights measured before the reload would stay in
    // use.
    fFontHeights.clear();
    // 1, 2: captions; the built-in lines, then the skin's playlist sections.
    for (int column = 0; column < EnumCount<TLayoutColumn>(); ++column)
        fHeaderCaptions[size_t(column)] = ColumnCaption(TLayoutColumn(column));
    // The built-in lines form the base and the skin's lines are merged into them, so the view
    // still has a full set of lines when there is no skin manager or no section.
    TSkinLines lines = ParseSkinLines(PlaybackTreeViewDefaultSkin());
    if (fSkinManager) {
        // For control index 2 the sections asked for are "Playlist" and "Playlist2", the common
        // one first. Without a playback control the index is 0.
        const int index = fPlaybackControl ? fPlaybackControl->GetIndex() : 0;
        const TRef<IConfigValues> skin = fSkinManager->GetSectionValuesEx(
            {QStringLiteral("Playlist"), QStringLiteral("Playlist%1").arg(index)});
        if (skin) {
            QStringList overlay;
            // The string list may be null; the loop condition tests it, and an empty overlay is
            // then merged.
            const TRef<IStrings> strings = skin->AsStrings();
            for (int k = 0; strings && k < strings->GetCount(); ++k)
                overlay.append(strings->GetItem(k));
            MergeSkinLines(lines, ParseSkinLines(overlay));
        }
    }
    // The reader class takes key=value text, so the merged pairs are joined again. The pairs
    // themselves are still needed in step 17, where the row entries load from them directly.
    QStringList flat;
    flat.reserve(lines.size());
    for (const auto& [key, value] : lines)
        flat.append(key + u'=' + value);
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(flat);
    const auto readString = [&](const QString& iKey, const QString& iDefault) {
        return values->ReadString(iKey, iDefault);
    };

    // 3 to 6: debug, custom columns, captions, visibility.
    fSkinDebugMode = values->ReadOnOff(QStringLiteral("Debug"), false);
    // A mapping names what a custom column shows and doubles as its caption. An empty mapping
    // therefore clears the "Attribute 1" style caption set above, and the explicit HeaderCaption
    // keys must be read after this loop to take precedence.
    for (int column = lcAttribute1; column <= lcDynamic8; ++column) {
        const QString mapping = readString(PlaybackSkinKey(TLayoutColumn(column)), QString()).trimmed();
        fCustomColumnMapping[size_t(column)] = mapping;
        fHeaderCaptions[size_t(column)] = mapping;
    }
    for (int column = 0; column < EnumCount<TLayoutColumn>(); ++column)
        fHeaderCaptions[size_t(column)] =
            readString(PlaybackSkinKey(TLayoutColumn(column)) + QStringLiteral("HeaderCaption"),
                       fHeaderCaptions[size_t(column)]);
    // Collects the default order, which is the enumeration's order without the hidden columns. The
    // Columns key can replace it in step 10.
    QList<TLayoutColumn> order;
    for (int column = 0; column < EnumCount<TLayoutColumn>(); ++column) {
        const auto value = TLayoutColumn(column);
        TLayoutColumnInfo& info = fLayoutColumnInfo[size_t(column)];
        // Reset before the visibility test, so that hidden columns also start a reload from the
        // standard width and padding instead of the values of the previous skin.
        info.Width = 100;
        info.Padding = 4;
        if (!values->ReadOnOff(PlaybackSkinKey(value) + QStringLiteral("ColumnVisible"), true))
            continue;
        // Ordinary columns are centred and enter the order at once. Attribute columns are
        // left-aligned and wider, and they enter it only when the skin maps something to them.
        if (!IsAttributeColumn(value)) {
            info.Alignment = lcaCenter;
            order.append(value);
        } else if (!fCustomColumnMapping[size_t(column)].isEmpty()) {
            info.Alignment = lcaLeft;
            info.Width = 150;
            order.append(value);
        }
    }
    // Must follow the loop, which has just set 100, and precede step 8, which uses this width as
    // the default for the column's ColumnWidth key.
    fLayoutColumnInfo[size_t(lcPlayer)].Width = fOptions.Contains(plgoPlayerState) ? 120 : 48;
    fLayoutColumnOrder = order;

    // 7: header colour, global dimensions, header font.
    {
        // Parsed into a local first, so that text that is not a colour leaves the present header
        // background alone.
        TColorConfig header;
        if (header.FromString(readString(QStringLiteral("HeaderBackgroundColor"), QString()).trimmed()))
            fGlobalColors[size_t(gctHeaderBackground)] = header;
    }
    for (int type = 0; type < EnumCount<TGlobalDimensionType>(); ++type)
        fGlobalDimensions[size_t(type)] =
            values->ReadInteger(PlaybackSkinKey(TGlobalDimensionType(type)), fGlobalDimensions[size_t(type)]);
    fGlobalFonts[size_t(gftHeader)].Load(*values, QStringLiteral("Header"));

    // 8, 9: columns and areas.
    for (int column = 0; column < EnumCount<TLayoutColumn>(); ++column) {
        const QString key = PlaybackSkinKey(TLayoutColumn(column));
        TLayoutColumnInfo& info = fLayoutColumnInfo[size_t(column)];
        info.Width = values->ReadInteger(key + QStringLiteral("ColumnWidth"), info.Width);
        info.Padding = values->ReadInteger(key + QStringLiteral("ColumnPadding"), info.Padding);
        // Deliberately without a value: it is read only when KeyToEnum has returned true and so
        // has filled it.
        TLayoutColumnAlignment alignment;
        if (KeyToEnum(readString(key + QStringLiteral("ColumnAlignment"), QString()).trimmed(), alignment))
            info.Alignment = alignment;
    }
    for (int area = 0; area < EnumCount<TLayoutArea>(); ++area) {
        const QString key = PlaybackSkinKey(TLayoutArea(area));
        TLayoutAreaInfo& info = fLayoutAreaInfo[size_t(area)];
        info.MarginLeft = values->ReadInteger(key + QStringLiteral("MarginLeft"), info.MarginLeft);
        info.MarginRight = values->ReadInteger(key + QStringLiteral("MarginRight"), info.MarginRight);
    }

    // 10, 11: the column order and the auto-size column.
    {
        // Builds the explicit order. Unknown names are dropped and a repeated name counts only at
        // its first place, so "A, B, A" gives A, B. If nothing usable remains, the order from the
        // visibility keys stands; otherwise the list replaces it entirely, whatever those keys
        // say.
        QList<TLayoutColumn> listed;
        for (const QString& part : readString(QStringLiteral("Columns"), QString()).split(u',', Qt::SkipEmptyParts)) {
            TLayoutColumn column;
            if (KeyToEnum(part.trimmed(), column) && !listed.contains(column))
                listed.append(column);
        }
        if (!listed.isEmpty())
            fLayoutColumnOrder = listed;
        // The set mirrors the order list, so it is rebuilt from scratch whenever the order is.
        fVisibleColumns = {};
        for (TLayoutColumn column : fLayoutColumnOrder)
            fVisibleColumns.Include(column);
        // Starts from the current column, which an absent or unknown key keeps. A column that is
        // not in the order could not take up the spare width, so the first ordered column steps
        // in; only an empty order leaves the choice as it is.
        TLayoutColumn autoSize = fAutoSizeColumn;
        KeyToEnum(readString(QStringLiteral("AutoSizeColumn"), QString()).trimmed(), autoSize);
        if (!fLayoutColumnOrder.contains(autoSize) && !fLayoutColumnOrder.isEmpty())
            autoSize = fLayoutColumnOrder.first();
        fAutoSizeColumn = autoSize;
    }

    // 12: progress bar and level meter.
    fProgressBarSkin = TProgressBarSkin::LoadSkin(*values, QStringLiteral("ProgressBar"));
    // The meter is built in three layers: the defaults, then the shared Peakmeter section with
    // plain keys, then this playlist's own keys with the Peakmeter prefix. The playlist's come
    // last so that they can differ from the shared ones.
    fPeakmeterSkin = TPeakmeterSkin::CreateDefault();
    if (fSkinManager)
        if (const TRef<IConfigValues> meter = fSkinManager->GetSectionValues(QStringLiteral("Peakmeter")))
            fPeakmeterSkin.LoadSkin(*meter, QString());
    fPeakmeterSkin.LoadSkin(*values, QStringLiteral("Peakmeter"));

    // 13, 14: colours, grid lines, selection, header.
    {
        TColorConfig selected;
        if (selected.TryFromString(readString(QStringLiteral("SelectedFontColor"), QString()).trimmed()))
            fSelectedFontColor = EffectiveColor(selected);
        // Starts as the system window colour and is resolved whether or not the key could be read.
        // The selected font colour above is replaced only after a successful parse.
        TColorConfig background(syscolWindow);
        background.TryFromString(readString(QStringLiteral("BackgroundColor"), QString()).trimmed());
        fBackgroundColor = EffectiveColor(background);
    }
    if (readString(QStringLiteral("GridLineStyle"), QStringLiteral("dotted")).trimmed() == QStringLiteral("solid"))
        fGridLinesSolid = true;
    fGridLines = values->ReadOnOff(QStringLiteral("GridLines"), true);
    fVertGridLines = values->ReadOnOff(QStringLiteral("VertGridLines"), false);
    fHideSelection = values->ReadOnOff(QStringLiteral("HideSelection"), false);
    fUseBlendedSelection = values->ReadOnOff(QStringLiteral("UseBlendedSelection"), true);
    fShowHeader = values->ReadOnOff(QStringLiteral("ShowHeader"), true);
    // Bounded because the height comes straight from skin text: -5 becomes 0 and 5000 becomes
    // 1000.
    fHeaderHeight = std::clamp(values->ReadInteger(QStringLiteral("HeaderHeight"), 19), 0, 1000);

    // 15: the overlay.
    {
        const QString name = readString(QStringLiteral("OverlayFontName"), QString());
        if (!name.isEmpty())
            fOverlayFont.setFamily(name);
        // 0 stands for no size given and leaves the overlay font's size alone, as a negative
        // number does.
        const int size = values->ReadInteger(QStringLiteral("OverlayFontSize"), 0);
        if (size > 0)
            fOverlayFont.setPointSize(std::min(size, 2000));
        // The control character is a marker no skin would write, which lets the code tell an
        // absent key from an empty one. Absent leaves the font's style alone; an empty value goes
        // on to the parser and sets bold and italic from its result.
        const QString style = readString(QStringLiteral("OverlayFontStyle"), QStringLiteral("\x01"));
        if (style != QStringLiteral("\x01")) {
            const TFontStyles styles = StringToFontStyles(style.trimmed(), TFontStyles());
            fOverlayFont.setBold(styles.testFlag(fsBold));
            fOverlayFont.setItalic(styles.testFlag(fsItalic));
        }
        TColorConfig color;
        if (color.TryFromString(readString(QStringLiteral("OverlayFontColor"), QString()).trimmed()))
            fOverlayFontColor = EffectiveColor(color);
        TColorConfig overlayBackground;
        if (overlayBackground.TryFromString(readString(QStringLiteral("OverlayBackgroundColor"), QString()).trimmed())) {
            fOverlayBackgroundColor = EffectiveColor(overlayBackground);
            fOverlayBackgroundColorSet = true;
        }
        fOverlayOutlineWidth = values->ReadInteger(QStringLiteral("OverlayOutlineWidth"), fOverlayOutlineWidth);
        TColorConfig outline;
        if (outline.TryFromString(readString(QStringLiteral("OverlayOutlineColor"), QString()).trimmed()))
            fOverlayOutlineColor = EffectiveColor(outline);
        fOverlayPosition = readString(QStringLiteral("OverlayPosition"), fOverlayPosition);
        fOverlayPaddingX = values->ReadInteger(QStringLiteral("OverlayPaddingX"), fOverlayPaddingX);
        fOverlayPaddingY = values->ReadInteger(QStringLiteral("OverlayPaddingY"), fOverlayPaddingY);
    }

    // 16: separators.
    fTitleSeparator = readString(QStringLiteral("TitleSeparator"), QStringLiteral("\u00B7"));
    fContentSeparator = readString(QStringLiteral("ContentSeparator"), QStringLiteral(", "));
    // A skin value is a single line, so a line break is written as a backslash followed by n.
    // Those two characters become one carriage return here; the section separator gets the same
    // treatment.
    fContentSeparator.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    fContentSectionSeparator = readString(QStringLiteral("ContentSectionSeparator"), QStringLiteral("\r"));
    fContentSectionSeparator.replace(QStringLiteral("\\n"), QStringLiteral("\r"));

    // 17: the prefixed lines, with case.
    for (auto& list : fNodeSkinEntriesColors)
        list->LoadSkin(lines);
    for (auto& list : fNodeSkinEntriesDimensions)
        list->LoadSkin(lines);
    fNodeSkinEntriesFontName->LoadSkin(lines);
    fNodeSkinEntriesFontSize->LoadSkin(lines);
    fNodeSkinEntriesFontColor->LoadSkin(lines);
    fNodeSkinEntriesFontStyle->LoadSkin(lines);
    fNodeSkinEntriesTitleDisplayMode->LoadSkin(lines);

    // 18: every row anew.
    if (fInitialized)
        RefreshRows();
}

// Describes a row in the terms the skin entries are matched against. Rows that are not items, or
// have lost their item, get one fixed neutral description: the underrun type, no player and the
// empty state. The result is true on both paths, so callers can use the selector without a test.
bool TPlaybackTreeView::GetNodeSkinValue(const TPlaylistNodeData* iNode, TSkinSelector& oSelector,
                                         TPlaylistFontCategory iFontCategory) const
{
    if (iNode->NodeType == ntItem && iNode->Item) {
        // Stays -1 without a playlist or when the item is not in it, and such a row counts as
        // even. Positions 1, 3 and 5 are the alternate rows. The position is the item's in the
        // playlist, not the row number.
        int index = -1;
        if (fPlaylist) {
            // The read scope covers the lookup alone and ends before the item's own methods are
            // called.
            const TReadScope<IPlaylist> read(*fPlaylist);
            index = fPlaylist->IndexOf(iNode->Item.Get());
        }
        oSelector = TSkinSelector::Create(index >= 0 && index % 2 == 1, ntItem, iNode->InPlayer, iNode->State,
                                          iNode->Item->GetItemType(), iNode->Item->GetItemCategory(), iFontCategory);
        return true;
    }
    oSelector = TSkinSelector::Create(false, ntUnderrun, -1, psEmpty, pitUnknown, picOther, iFontCategory);
    return true;
}

// Resolves colours, dimensions and fonts of a row once and keeps them in the row. The reference
// returned points into that cache, so it is good only as long as the row exists, and a later
// rebuild changes its contents.
const TNodeSkin& TPlaybackTreeView::GetNodeSkin(PPlaylistNodeData iNode)
{
    // Comes before the cache test, because the row's state and player are part of the selector the
    // skin is chosen by.
    UpdateNodeState(iNode);
    if (iNode->SkinCacheValid)
        return iNode->SkinCache;
    TNodeSkin& skin = iNode->SkinCache;
    TSkinSelector selector;
    GetNodeSkinValue(iNode, selector, plfcTitle);

    for (int type = 0; type < EnumCount<TNodeSkinColorType>(); ++type) {
        const TColorSkinEntryList& list = *fNodeSkinEntriesColors[size_t(type)];
        TColorConfig value = list.DefaultValue();
        bool itemColor = false;
        // Item colours concern just two of the colour types, the row and the ribbon, each with its
        // own option.
        const bool useItemColors = (type == ctRow && fOptions.Contains(plgoItemColorsRow)) ||
                                   (type == ctRibbon && fOptions.Contains(plgoItemColorsRibbon));
        if (useItemColors && iNode->NodeType == ntItem && iNode->Item) {
            const TColor own = iNode->Item->GetColor();
            const TPlaylistItemType itemType = iNode->Item->GetItemType();
            // An item type beyond the table yields clNone, the same as a type without a colour.
            const TColor byType = size_t(itemType) < fItemTypeColors.size() ? fItemTypeColors[size_t(itemType)] : clNone;
            // The item's own colour wins over that of its type; with neither, the list's default
            // remains and the skin decides.
            if (own != clNone) {
                value = TColorConfig(own);
                itemColor = true;
            } else if (byType != clNone) {
                value = TColorConfig(byType);
                itemColor = true;
            }
        }
        // With plgoFixedItemColors an item colour is final. In other cases the skin's entries are
        // still asked and may replace it, the item colour then being the starting value.
        if (!(itemColor && fOptions.Contains(plgoFixedItemColors)))
            list.GetValue(selector, value, true);
        skin.Colors[size_t(type)] = EffectiveColor(value);
    }
    for (int type = 0; type < EnumCount<TNodeSkinDimensionType>(); ++type) {
        int value = fNodeSkinEntriesDimensions[size_t(type)]->DefaultValue();
        fNodeSkinEntriesDimensions[size_t(type)]->GetValue(selector, value, false);
        // Bounded: a skin cannot make rows of absurd sizes.
        skin.Dimensions[size_t(type)] = std::clamp(value, 0, 4096);
    }
    for (int category = 0; category < EnumCount<TPlaylistFontCategory>(); ++category) {
        // Font entries can differ by category, so each pass works on a copy of the selector with
        // its own category. The shared selector keeps the title category for the colours,
        // dimensions and display mode.
        TSkinSelector fontSelector = selector;
        fontSelector.FontCategory = TPlaylistFontCategory(category);
        TNodeSkinFont& font = skin.Fonts[size_t(category)];
        font.Name = fNodeSkinEntriesFontName->DefaultValue();
        fNodeSkinEntriesFontName->GetValue(fontSelector, font.Name, false);
        font.Size = fNodeSkinEntriesFontSize->DefaultValue();
        fNodeSkinEntriesFontSize->GetValue(fontSelector, font.Size, false);
        // At least 1, because MakeFont ignores a size of 0 and the font would fall back to Qt's
        // default size.
        font.Size = std::clamp(font.Size, 1, 500);
        font.Style = fNodeSkinEntriesFontStyle->DefaultValue();
        fNodeSkinEntriesFontStyle->GetValue(fontSelector, font.Style, false);
        TColorConfig color = fNodeSkinEntriesFontColor->DefaultValue();
        fNodeSkinEntriesFontColor->GetValue(fontSelector, color, false);
        font.Color = EffectiveColor(color);
        // Taken last: the size and style are part of the height's cache key and must be final by
        // now.
        font.Height = FontHeight(font);
    }
    skin.TitleDisplayMode = fNodeSkinEntriesTitleDisplayMode->DefaultValue();
    fNodeSkinEntriesTitleDisplayMode->GetValue(selector, skin.TitleDisplayMode, false);
    // Set only after every field is filled, so an exception on the way leaves the cache marked as
    // not valid.
    iNode->SkinCacheValid = true;
    return skin;
}

// Hands out the font and text colour for one text category of a row. The selection colour needs
// all three: the caller asks for it, the view has the keyboard focus and the row is selected.
// Hence the repaint on each focus change.
void TPlaybackTreeView::ApplyNodeFont(PPlaylistNodeData iNode, TPlaylistFontCategory iCategory,
                                      bool iUseSelectionColor, QFont& ioFont, TColor& oColor)
{
    const TNodeSkinFont& font = GetNodeSkin(iNode).Font(iCategory);
    ioFont = MakeFont(font);
    oColor = iUseSelectionColor && hasFocus() && iNode->Selected ? fSelectedFontColor : font.Color;
}

// Places the columns across the viewport in two passes: the first sums what is fixed, the second
// assigns positions and gives the auto-size column the rest. With x = 6, 500 pixels available,
// widths 48, 150 (auto) and 100 and paddings of 4, fixed is 156, so the auto column gets 344 and
// the left edges are 6, 58 and 406.
void TPlaybackTreeView::UpdateColumnPositions()
{
    int x = GlobalDimension(gdtMarginLeft) + GlobalDimension(gdtRibbonWidth) + GlobalDimension(gdtRibbonPadding) + 6;
    const int avail = viewport()->width() - x - GlobalDimension(gdtMarginRight);
    int fixed = 0;
    for (int k = 0; k < fLayoutColumnOrder.size(); ++k) {
        const TLayoutColumnInfo& info = ColumnInfo(fLayoutColumnOrder[k]);
        if (k > 0)
            fixed += info.Padding;
        if (fLayoutColumnOrder[k] != fAutoSizeColumn)
            fixed += info.Width;
    }
    for (int k = 0; k < fLayoutColumnOrder.size(); ++k) {
        TLayoutColumnInfo& info = fLayoutColumnInfo[size_t(fLayoutColumnOrder[k])];
        if (k > 0)
            x += info.Padding;
        // The configured width is the lower limit of the auto-size column. In a narrow viewport
        // the columns behind it therefore run past the right edge instead of the column
        // collapsing.
        info.ActualWidth = fLayoutColumnOrder[k] == fAutoSizeColumn ? std::max(info.Width, avail - fixed) : info.Width;
        info.Left = x;
        x += info.ActualWidth;
    }
}

// Computes the rectangles and total height of a row for a given width and returns a copy. The
// result is cached together with the width, so a resize causes a new measurement even while the
// cache is marked valid.
TNodeLayout TPlaybackTreeView::GetNodeLayout(PPlaylistNodeData iNode, int iWidth)
{
    if (iNode->LayoutCacheValid && iNode->LayoutCacheLastWidth == iWidth)
        return iNode->LayoutCache;
    // The content and comment texts measured further down come from the row's data cache, so that
    // has to be filled first.
    if (iNode->NodeType == ntItem && !iNode->DataCacheValid)
        UpdateNodeData(iNode);
    const TNodeSkin& skin = GetNodeSkin(iNode);
    TNodeLayout layout;
    const int marginLeft = GlobalDimension(gdtMarginLeft);
    // Starts from the left margin alone; the ribbon that UpdateColumnPositions adds is not part of
    // these coordinates.
    const int avail = iWidth - marginLeft - GlobalDimension(gdtMarginRight);
    int fixed = 0;
    for (int k = 0; k < fLayoutColumnOrder.size(); ++k) {
        const TLayoutColumnInfo& info = ColumnInfo(fLayoutColumnOrder[k]);
        if (k > 0)
            fixed += info.Padding;
        if (fLayoutColumnOrder[k] != fAutoSizeColumn)
            fixed += info.Width;
    }
    // From here on top is a cursor that moves down the row as parts are added. With a padding of
    // 2, a row height of 20 and a progress bar of 4 with padding 1, the total is 2 + 20 + 1 + 4 +
    // 2 = 29.
    int top = skin.Dimension(dtRowPadding);
    int x = marginLeft;
    const int rowHeight = skin.Dimension(dtRowHeight);
    for (int k = 0; k < fLayoutColumnOrder.size(); ++k) {
        const TLayoutColumn column = fLayoutColumnOrder[k];
        const TLayoutColumnInfo& info = ColumnInfo(column);
        if (k > 0)
            x += info.Padding;
        const int width = column == fAutoSizeColumn ? std::max(info.Width, avail - fixed) : info.Width;
        // Stored under the column's ordinal, not its place in the order, so readers need not know
        // the order.
        layout.ColumnRect[size_t(column)] = EdgeRect(x, top, x + width, top + rowHeight);
        x += width;
    }
    top += rowHeight;
    if (iNode->NodeType == ntItem) {
        const QRect title = layout.ColumnRect[size_t(lcTitle)];
        if (title.left() >= 0) {
            // Integer halves, with the odd pixel going to the lower or right part: a height of 21
            // splits into 10 and 11. The second part is built up to the outer edge, so no gap is
            // left.
            const int halfHeight = title.height() / 2;
            const int halfWidth = title.width() / 2;
            const int l = title.left(), t = title.top(), r = title.left() + title.width(), b = title.top() + title.height();
            const QRect upper = EdgeRect(l, t, r, t + halfHeight);
            const QRect lower = EdgeRect(l, t + halfHeight, r, b);
            const QRect left = EdgeRect(l, t, l + halfWidth, b);
            const QRect right = EdgeRect(l + halfWidth, t, r, b);
            // The four split modes share the same halves and differ only in which one gets the
            // title. In other modes both split rectangles stay as the layout was created.
            switch (skin.TitleDisplayMode) {
                case tdmVSplitTitleArtist:
                    layout.SplitTitleRect = upper;
                    layout.SplitArtistRect = lower;
                    break;
                case tdmVSplitArtistTitle:
                    layout.SplitTitleRect = lower;
                    layout.SplitArtistRect = upper;
                    break;
                case tdmHSplitTitleArtist:
                    layout.SplitTitleRect = left;
                    layout.SplitArtistRect = right;
                    break;
                case tdmHSplitArtistTitle:
                    layout.SplitTitleRect = right;
                    layout.SplitArtistRect = left;
                    break;
                default:
                    break;
            }
        }
        // The bar takes up room only while a player holds the item and is playing, fading or at
        // EOF. A row thus changes height with its state, and the layout must be measured again
        // then.
        const bool progress = fProgressBarOptions.Contains(pboEnabled) && iNode->InPlayer >= 0 &&
                              (iNode->State == psPlaying || iNode->State == psFading || iNode->State == psEOF);
        if (progress) {
            top += skin.Dimension(dtProgressBarPadding);
            layout.VisibleAreas.Include(laProgressBar);
            // The right edge is the main line's, as for every other area.
            layout.AreaRect[size_t(laProgressBar)] =
                EdgeRect(marginLeft, top, marginLeft + avail, top + skin.Dimension(dtProgressBarHeight));
            top += skin.Dimension(dtProgressBarHeight);
        }
        // Measures a wrapped text area at the cursor, records its rectangle, marks it visible and
        // moves the cursor below it. The order of the calls is the order of the areas on screen.
        const auto measureArea = [&](TLayoutArea iArea, TPlaylistFontCategory iCategory, const QString& iText) {
            const TLayoutAreaInfo& info = AreaInfo(iArea);
            // A left margin of -1 means aligned with the title column; other values are an offset
            // from the row's left margin.
            const int left = info.MarginLeft == -1 && title.left() >= 0 ? title.left() : marginLeft + info.MarginLeft;
            const int right = marginLeft + avail - info.MarginRight;
            const QFontMetrics metrics(MakeFont(skin.Font(iCategory)));
            // The height of 100000 is simply ample room, so that only the width makes the text
            // wrap. The width is kept at 1 or more in case the margins exceed the row.
            const QRect bounds = metrics.boundingRect(QRect(left, top, std::max(1, right - left), 100000),
                                                      Qt::TextWordWrap, iText);
            layout.AreaRect[size_t(iArea)] = EdgeRect(left, top, right, top + bounds.height());
            top += bounds.height();
            layout.VisibleAreas.Include(iArea);
        };
        // The padding belongs to the area and is added only along with it, so a collapsed row or
        // an empty text costs no height. The comment below follows the same rule.
        if (iNode->Expanded && !iNode->DataCacheContent.isEmpty()) {
            top += skin.Dimension(dtContentPadding);
            measureArea(laContent, plfcContent, iNode->DataCacheContent);
        }
        if (iNode->Expanded && !iNode->DataCacheComment.isEmpty()) {
            top += skin.Dimension(dtCommentPadding);
            measureArea(laComment, plfcComment, iNode->DataCacheComment);
        }
    }
    // The row padding is applied a second time, now as the space below the last part.
    top += skin.Dimension(dtRowPadding);
    layout.TotalHeight = top;
    iNode->LayoutCache = layout;
    // Width and layout are stored together, as the test at the top needs both to decide on reuse.
    iNode->LayoutCacheLastWidth = iWidth;
    iNode->LayoutCacheValid = true;
    return layout;
}
