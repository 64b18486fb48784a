#pragma once

// The skin of the playlist view: key=value lines, the built-in text first
// and the skin file's playlist sections merged over it. Most row values may
// be given per kind of row: a key is an optional prefix (Alternate, a row
// kind, Player<n>, a player state, an item type, an item category, a font
// category, in that order) followed by a skin ID ("RowColor", "RowHeight",
// "FontName" ...). Every line whose prefix reads completely is kept; looking
// a value up for a row walks them in line order and the last matching one
// wins.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/PlaybackTreeViewTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The key of an enumeration value: its name less the lower-case prefix.
template <class E>
QString PlaybackSkinKey(E iValue)
{
    const QString name = EnumName(iValue);
    qsizetype k = 0;
    while (k < name.size() && name[k].isLower())
        ++k;
    return name.mid(k);
}

// The built-in lines.
QStringList PlaybackTreeViewDefaultSkin();

// Skin lines as key and value, in order.
using TSkinLines = QList<QPair<QString, QString>>;
// "key=value" lines; lines without "=" are dropped.
TSkinLines ParseSkinLines(const QStringList& iLines);
// A key already there takes the new value in place, an empty value deletes
// it, a new key is appended.
void MergeSkinLines(TSkinLines& ioLines, const TSkinLines& iOverlay);

struct TSkinSelector
{
    bool Alternate = false;
    TPlaylistNodeType NodeType = ntItem;
    int PlayerIndex = -1;
    TPlayerState PlayerState = psEmpty;
    TPlaylistItemType ItemType = pitUnknown;
    TPlaylistItemCategory ItemCategory = picOther;
    TPlaylistFontCategory FontCategory = plfcTitle;

    static TSkinSelector Create(bool iAlternate, TPlaylistNodeType iNodeType, int iPlayerIndex,
                                TPlayerState iPlayerState, TPlaylistItemType iItemType,
                                TPlaylistItemCategory iItemCategory, TPlaylistFontCategory iFontCategory);
};

// The criteria part of one skin line.
struct TSkinEntryMask
{
    TSkinCriteria Mask;
    bool Alternate = false;
    TPlaylistNodeType NodeType = ntItem;
    int PlayerIndex = -1;
    TPlayerState PlayerState = psEmpty;
    TPlaylistItemType ItemType = pitUnknown;
    TPlaylistItemCategory ItemCategory = picOther;
    TPlaylistFontCategory FontCategory = plfcTitle;

    // Reads a prefix; false unless all of it was recognised.
    bool SetupMask(const QString& iPrefix);
    bool Matches(const TSkinSelector& iSelector) const;
};

template <class T>
struct TSkinEntry : TSkinEntryMask
{
    T Value{};
};

// One skin ID's lines.
template <class T>
class TNodeSkinEntryList
{
public:
    explicit TNodeSkinEntryList(QString iID) : fID(std::move(iID)) {}
    virtual ~TNodeSkinEntryList() = default;

    const QString& ID() const { return fID; }
    const T& DefaultValue() const { return fDefaultValue; }
    const QList<TSkinEntry<T>>& Entries() const { return fEntries; }

    // Keys match "<prefix><ID>" with case; a prefix that does not read or a
    // value that does not parse drops the line.
    void LoadSkin(const TSkinLines& iLines)
    {
        fEntries.clear();
        for (const auto& [key, value] : iLines) {
            if (!key.endsWith(fID))
                continue;
            const QString prefix = key.left(key.size() - fID.size());
            if (prefix.contains(u' ') || prefix.contains(u'\t'))
                continue;
            TSkinEntry<T> entry;
            if (!entry.SetupMask(prefix))
                continue;
            std::optional<T> parsed = ParseValue(value);
            if (!parsed)
                continue;
            entry.Value = *parsed;
            fEntries.append(entry);
            if (entry.Mask.IsEmpty())
                fDefaultValue = entry.Value;
        }
    }

    // Every matching line overwrites ioValue (lines without criteria are
    // skipped with iIgnoreDefault); true when any matched.
    bool GetValue(const TSkinSelector& iSelector, T& ioValue, bool iIgnoreDefault) const
    {
        bool found = false;
        for (const TSkinEntry<T>& entry : fEntries) {
            if (iIgnoreDefault && entry.Mask.IsEmpty())
                continue;
            if (entry.Matches(iSelector)) {
                ioValue = entry.Value;
                found = true;
            }
        }
        return found;
    }

protected:
    virtual std::optional<T> ParseValue(const QString& iText) const = 0;

private:
    QString fID;
    T fDefaultValue{};
    QList<TSkinEntry<T>> fEntries;
};

class TStringSkinEntryList final : public TNodeSkinEntryList<QString>
{
public:
    using TNodeSkinEntryList::TNodeSkinEntryList;

protected:
    std::optional<QString> ParseValue(const QString& iText) const override { return iText; }
};

class TIntegerSkinEntryList final : public TNodeSkinEntryList<int>
{
public:
    using TNodeSkinEntryList::TNodeSkinEntryList;

protected:
    std::optional<int> ParseValue(const QString& iText) const override;
};

class TColorSkinEntryList final : public TNodeSkinEntryList<TColorConfig>
{
public:
    using TNodeSkinEntryList::TNodeSkinEntryList;

protected:
    std::optional<TColorConfig> ParseValue(const QString& iText) const override;
};

class TFontStylesSkinEntryList final : public TNodeSkinEntryList<TFontStyles>
{
public:
    using TNodeSkinEntryList::TNodeSkinEntryList;

protected:
    std::optional<TFontStyles> ParseValue(const QString& iText) const override;
};

class TTitleDisplayModeSkinEntryList final : public TNodeSkinEntryList<TTitleDisplayMode>
{
public:
    using TNodeSkinEntryList::TNodeSkinEntryList;

protected:
    std::optional<TTitleDisplayMode> ParseValue(const QString& iText) const override;
};

struct TNodeSkinFont
{
    QString Name;
    int Size = 0;
    TFontStyles Style;
    TColor Color = 0;
    // Pixels.
    int Height = 0;
};

// The resolved skin of one row.
struct TNodeSkin
{
    std::array<TColor, 7> Colors{};
    std::array<int, 12> Dimensions{};
    std::array<TNodeSkinFont, 27> Fonts{};
    TTitleDisplayMode TitleDisplayMode = tdmJoinTitleArtist;

    TColor Color(TNodeSkinColorType iType) const { return Colors[size_t(iType)]; }
    int Dimension(TNodeSkinDimensionType iType) const { return Dimensions[size_t(iType)]; }
    const TNodeSkinFont& Font(TPlaylistFontCategory iCategory) const { return Fonts[size_t(iCategory)]; }
};
