/*
 * Turns Key=Value skin text into ordered lines, layers one set of lines over another, and decides
 * which entries apply to a given playlist row. Text is split by ParseSkinLines, and MergeSkinLines
 * then overlays the result on a base list such as the parsed defaults. A key prefix is decoded by
 * SetupMask into a set of required criteria, which Matches later compares with a TSkinSelector
 * describing the row. The ParseValue overrides convert the remaining value text to its type, three
 * of them reporting unusable text as an empty optional.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewSkin.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The first value of E, in value order, whose key starts iText; -1 when none.
template <class E>
int FirstKeyPrefix(const QString& iText)
{
    // Ordinals are cast straight to E, so the values of E must run from 0 to Count() - 1 without
    // gaps.
    const int count = EnumTypeInfo<E>().Count();
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        const QString key = PlaybackSkinKey(E(ordinal));
        // Every string starts with the empty string, so without the isEmpty test a value that has
        // no key would match any text and hide the values after it. When one key is the beginning
        // of another, the lower ordinal wins even if the longer key would fit too.
        if (!key.isEmpty() && iText.startsWith(key))
            return ordinal;
    }
    return -1;
}

// Gives the number of characters SetupMask must cut off after a match. Pass only an ordinal that
// FirstKeyPrefix found, never its -1.
template <class E>
int KeyLength(int iOrdinal)
{
    return int(PlaybackSkinKey(E(iOrdinal)).size());
}

} // namespace

// Each string has the form ParseSkinLines expects. An empty value, as in "FontStyle=", is kept as
// a line when this list is the base of a merge, whereas the same line in an overlay removes the
// key.
QStringList PlaybackTreeViewDefaultSkin()
{
    return {
        QStringLiteral("ExpandColumnWidth=32"),
        QStringLiteral("PeakmeterColumnWidth=20"),
        QStringLiteral("TimingColumnWidth=24"),
        QStringLiteral("TimeColumnWidth=80"),
        QStringLiteral("IconColumnWidth=48"),
        QStringLiteral("DurationColumnWidth=100"),
        QStringLiteral("RampColumnWidth=64"),
        QStringLiteral("EndTypeColumnWidth=48"),
        QStringLiteral("LinkColumnWidth=48"),
        QStringLiteral("AutoSizeColumn=Title"),
        QStringLiteral("TitleDisplayMode=JoinTitleArtist"),
        QStringLiteral("TimeColumnAlignment=Left"),
        QStringLiteral("TitleColumnAlignment=Left"),
        QStringLiteral("DurationColumnAlignment=Right"),
        QStringLiteral("RampColumnAlignment=Right"),
        QStringLiteral("RowHeight=32"),
        QStringLiteral("RibbonWidth=8"),
        QStringLiteral("RibbonPadding=4"),
        QStringLiteral("IconSize=32"),
        QStringLiteral("TimingIconSize=24"),
        QStringLiteral("ExpandIconSize=24"),
        QStringLiteral("LinkIconSize=24"),
        QStringLiteral("PlayerNameHeight=32"),
        QStringLiteral("AutoMixIconSize=30"),
        QStringLiteral("UnderrunRowHeight=64"),
        QStringLiteral("RowPadding=8"),
        QStringLiteral("MarginLeft=2"),
        QStringLiteral("MarginRight=2"),
        QStringLiteral("ProgressBarPadding=4"),
        QStringLiteral("ProgressBarHeight=12"),
        QStringLiteral("ContentPadding=2"),
        QStringLiteral("ContentMarginLeft=-1"),
        QStringLiteral("CommentPadding=8"),
        QStringLiteral("CommentMarginLeft=-1"),
        QStringLiteral("FontName=Arial"),
        QStringLiteral("FontSize=14"),
        QStringLiteral("FontColor=sfWindowTextNormal"),
        QStringLiteral("FontStyle="),
        QStringLiteral("ContentFontSize=10"),
        QStringLiteral("CommentFontSize=12"),
        QStringLiteral("TimeFontSize=12"),
        QStringLiteral("TimeFontStyle=B"),
        QStringLiteral("TitleFontStyle=B"),
        QStringLiteral("ContentFontStyle=B"),
        QStringLiteral("RowColor=Window"),
        QStringLiteral("ElapsedColor=DarkRed"),
        QStringLiteral("RemainingColor=Red"),
        QStringLiteral("RibbonColor=#f0f0f0"),
        QStringLiteral("PlayerBorderColor=#000000"),
        QStringLiteral("EditorBackgroundColor=#ffffff"),
        QStringLiteral("PlayedFontColor=#808080"),
        QStringLiteral("SkippedFontColor=#808080"),
        QStringLiteral("ShowHeader=on"),
        QStringLiteral("HeaderHeight=28"),
        QStringLiteral("HeaderFontSize=10"),
        QStringLiteral("HeaderFontStyle=B"),
        QStringLiteral("HeaderBackgroundColor=scButtonNormal"),
        QStringLiteral("HeaderFontColor=sfButtonTextNormal"),
        QStringLiteral("TimingHeaderCaption="),
        QStringLiteral("PeakmeterHeaderCaption="),
        QStringLiteral("ExpandHeaderCaption="),
        QStringLiteral("IconHeaderCaption="),
        QStringLiteral("DebugColor=#ff0000"),
        QStringLiteral("DebugFontColor=#ff0000"),
        QStringLiteral("DebugFontSize=6"),
    };
}

TSkinLines ParseSkinLines(const QStringList& iLines)
{
    TSkinLines result;
    result.reserve(iLines.size());
    for (const QString& line : iLines) {
        // Splitting at the first '=' lets the value itself contain more of them: "A=b=c" gives key
        // "A" and value "b=c". Lines with no '=' (-1) or with nothing before it (0) are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // Only the key is trimmed. The value keeps its spaces, so code that needs it clean has to
        // trim it, as the ParseValue methods do.
        result.append({line.left(equals).trimmed(), line.mid(equals + 1)});
    }
    return result;
}

// Overlay lines are applied in order, so the last one for a key decides. A non-empty value
// replaces the base value in place or appends a new key; an empty value removes the key. For
// example, base A=1, B=2 with overlay A=, C=3, A=5 ends as A=5, B=2, C=3.
void MergeSkinLines(TSkinLines& ioLines, const TSkinLines& iOverlay)
{
    // Maps a key to its first index in ioLines; a later duplicate in the base is neither replaced
    // nor removed.
    QHash<QString, qsizetype> position;
    for (qsizetype k = 0; k < ioLines.size(); ++k)
        if (!position.contains(ioLines[k].first))
            position.insert(ioLines[k].first, k);
    // Removal is only flagged until the end, because erasing at once would shift the indexes
    // stored in position. It also lets a later overlay line bring the key back at its old place.
    std::vector<bool> deleted(size_t(ioLines.size()), false);
    TSkinLines appended;
    QHash<QString, qsizetype> appendedPosition;
    for (const auto& [key, value] : iOverlay) {
        if (const auto found = position.constFind(key); found != position.cend()) {
            if (value.isEmpty())
                deleted[size_t(*found)] = true;
            else {
                ioLines[*found].second = value;
                deleted[size_t(*found)] = false;
            }
            continue;
        }
        if (const auto found = appendedPosition.constFind(key); found != appendedPosition.cend()) {
            // The value may be empty here. The entry then stays as a placeholder, so
            // appendedPosition remains valid, and the final loop drops it unless a later line
            // fills it again.
            appended[*found].second = value;
            continue;
        }
        // Removing a key that neither list holds has no effect.
        if (value.isEmpty())
            continue;
        appendedPosition.insert(key, appended.size());
        appended.append({key, value});
    }
    TSkinLines result;
    result.reserve(ioLines.size() + appended.size());
    for (qsizetype k = 0; k < ioLines.size(); ++k)
        if (!deleted[size_t(k)])
            result.append(ioLines[k]);
    for (const auto& line : appended)
        if (!line.second.isEmpty())
            result.append(line);
    ioLines = std::move(result);
}

// Fills all seven criteria that Matches compares; a new criterion has to be added in both places.
TSkinSelector TSkinSelector::Create(bool iAlternate, TPlaylistNodeType iNodeType, int iPlayerIndex,
                                    TPlayerState iPlayerState, TPlaylistItemType iItemType,
                                    TPlaylistItemCategory iItemCategory, TPlaylistFontCategory iFontCategory)
{
    TSkinSelector result;
    result.Alternate = iAlternate;
    result.NodeType = iNodeType;
    result.PlayerIndex = iPlayerIndex;
    result.PlayerState = iPlayerState;
    result.ItemType = iItemType;
    result.ItemCategory = iItemCategory;
    result.FontCategory = iFontCategory;
    return result;
}

// Consumes the prefix from left to right in one fixed order: alternate, node type, player index,
// player state, item type, item category, font category. Each part is optional, but parts in
// another order leave text over and give false. An empty prefix succeeds with an empty mask, which
// matches every selector. After false the mask may be partly filled, so the result must be checked
// before the entry is used.
bool TSkinEntryMask::SetupMask(const QString& iPrefix)
{
    // Resetting the mask is enough to reuse the object, since Matches reads a field only when its
    // bit is set.
    Mask = {};
    QString rest = iPrefix;
    const QString alternate = QStringLiteral("Alternate");
    if (rest.startsWith(alternate)) {
        Mask.Include(scAlternate);
        Alternate = true;
        rest = rest.mid(alternate.size());
    }
    if (const int ordinal = FirstKeyPrefix<TPlaylistNodeType>(rest); ordinal >= 0) {
        Mask.Include(scNodeType);
        NodeType = TPlaylistNodeType(ordinal);
        rest = rest.mid(KeyLength<TPlaylistNodeType>(ordinal));
    }
    // The digits are taken greedily, so "Player12X" gives index 12 and leaves "X"; a negative
    // index is accepted as well. Letting the dot match line breaks makes the second group hold the
    // entire remainder, so no stray text escapes the final check.
    static const QRegularExpression player(QStringLiteral("^Player(-?\\d+)(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = player.match(rest); match.hasMatch()) {
        bool ok = false;
        // The pattern guarantees digits but not range: a number too large for int fails here and
        // rejects the whole prefix.
        const int index = match.captured(1).toInt(&ok);
        if (!ok)
            return false;
        Mask.Include(scPlayerIndex);
        PlayerIndex = index;
        rest = match.captured(2);
    }
    if (const int ordinal = FirstKeyPrefix<TPlayerState>(rest); ordinal >= 0) {
        Mask.Include(scPlayerState);
        PlayerState = TPlayerState(ordinal);
        rest = rest.mid(KeyLength<TPlayerState>(ordinal));
    }
    if (const int ordinal = FirstKeyPrefix<TPlaylistItemType>(rest); ordinal >= 0) {
        Mask.Include(scItemType);
        ItemType = TPlaylistItemType(ordinal);
        rest = rest.mid(KeyLength<TPlaylistItemType>(ordinal));
    }
    if (const int ordinal = FirstKeyPrefix<TPlaylistItemCategory>(rest); ordinal >= 0) {
        Mask.Include(scItemCategory);
        ItemCategory = TPlaylistItemCategory(ordinal);
        rest = rest.mid(KeyLength<TPlaylistItemCategory>(ordinal));
    }
    if (const int ordinal = FirstKeyPrefix<TPlaylistFontCategory>(rest); ordinal >= 0) {
        Mask.Include(scFontCategory);
        FontCategory = TPlaylistFontCategory(ordinal);
        rest = rest.mid(KeyLength<TPlaylistFontCategory>(ordinal));
    }
    // Leftover text means an unknown or misplaced part.
    return rest.isEmpty();
}

// Criteria absent from the mask act as wildcards, and those present must all hold.
bool TSkinEntryMask::Matches(const TSkinSelector& iSelector) const
{
    // No value comparison is needed, because SetupMask sets this bit only together with Alternate
    // = true. An entry can demand alternate rows but cannot exclude them; without the bit it fits
    // both kinds.
    if (Mask.Contains(scAlternate) && !iSelector.Alternate)
        return false;
    if (Mask.Contains(scNodeType) && NodeType != iSelector.NodeType)
        return false;
    if (Mask.Contains(scPlayerIndex) && PlayerIndex != iSelector.PlayerIndex)
        return false;
    if (Mask.Contains(scPlayerState) && PlayerState != iSelector.PlayerState)
        return false;
    if (Mask.Contains(scItemType) && ItemType != iSelector.ItemType)
        return false;
    if (Mask.Contains(scItemCategory) && ItemCategory != iSelector.ItemCategory)
        return false;
    if (Mask.Contains(scFontCategory) && FontCategory != iSelector.FontCategory)
        return false;
    return true;
}

std::optional<int> TIntegerSkinEntryList::ParseValue(const QString& iText) const
{
    bool ok = false;
    // The whole text must be a decimal number: "-1" is accepted, while "12px" or empty text gives
    // nullopt.
    const int value = iText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<TColorConfig> TColorSkinEntryList::ParseValue(const QString& iText) const
{
    TColorConfig color;
    if (!color.FromString(iText.trimmed()))
        return std::nullopt;
    return color;
}

std::optional<TFontStyles> TFontStylesSkinEntryList::ParseValue(const QString& iText) const
{
    // Unlike the other overrides, this one never returns nullopt, so even an empty value such as
    // "FontStyle=" yields a set of styles.
    return StringToFontStyles(iText.trimmed(), TFontStyles());
}

std::optional<TTitleDisplayMode> TTitleDisplayModeSkinEntryList::ParseValue(const QString& iText) const
{
    const QString text = iText.trimmed();
    // The key must equal the whole text, including case; a prefix is not enough here, unlike in
    // FirstKeyPrefix.
    for (int ordinal = 0; ordinal < EnumTypeInfo<TTitleDisplayMode>().Count(); ++ordinal)
        if (PlaybackSkinKey(TTitleDisplayMode(ordinal)) == text)
            return TTitleDisplayMode(ordinal);
    return std::nullopt;
}
