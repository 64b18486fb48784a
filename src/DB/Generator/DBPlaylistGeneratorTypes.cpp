/*
 * Implements the small building blocks that the generator's picks are made of: lazily made items,
 * soft filter matching, name and title splitting, and the used marks of music template blocks. A
 * cache entry holds either the folder reply's document or the item made from it. For soft filters,
 * MustSkip is asked about a candidate value and Update records the one drawn, so the two share one
 * running count. Template blocks need ResetUsedItems whenever their entries change, because the
 * other block methods look only at the marks.
 */
#include "DB/Generator/DBPlaylistGeneratorTypes.h"

#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Qt returns the text unchanged when no translation is found for this context.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A pick tests one drawn value against every item of a folder: each
// pattern is compiled once (per thread; the few of the templates in use).
const QRegularExpression& CachedExpression(const QString& iPattern)
{
    thread_local QHash<QString, QRegularExpression> cache;
    auto found = cache.find(iPattern);
    if (found == cache.end()) {
        // Emptying the cache bounds its memory. The reference returned below is good only until
        // the next call on the same thread, which may clear or rehash the table.
        if (cache.size() >= 256)
            cache.clear();
        found = cache.insert(iPattern, QRegularExpression(iPattern));
    }
    return found.value();
}

} // namespace

TDateTime MaxRestrictionDateTime()
{
    return TDateTime::Encode({9999, 12, 31, 23, 59, 59, 999});
}

TItemCacheEntry::TItemCacheEntry(IDBAccess* iAccess, TRef<IPersistentObject> iDocument)
    : fAccess(iAccess)
    , fDocument(std::move(iDocument))
{
    // The member's initializer leaves all cells false, which would forbid every hour.
    for (auto& day : RestrictionHours)
        day.fill(true);
}

IPlaylistItem* TItemCacheEntry::GetItem() const
{
    if (!fItem) {
        // The document is released only after the item has been made. If this throws, the document
        // is still there and the next call tries again.
        fItem = fAccess->DeserializePlaylistItem(fDocument.Get());
        fDocument = TRef<IPersistentObject>();
    }
    return fItem.Get();
}

void TItemCacheEntry::AddInFolder(TFolderCacheEntry* iEntry)
{
    // An item is linked to a folder entry once, however often it is added.
    if (!InFolders.contains(iEntry))
        InFolders.append(iEntry);
}

// With "~" the modifiers "i" and "^" have no effect, while "!" applies in both branches. For
// modifier "!i^" and value "Ro", the text "ROCK" is compared as "rock" with "ro"; the prefix fits
// and the negation makes the result false.
bool TSoftAttributeFilterInfo::Matches(const QString& iActual) const
{
    const QString& modifier = Value.Modifier;
    bool result;
    if (modifier.contains(u'~')) {
        const QRegularExpression& expression = CachedExpression(Value.Value);
        result = expression.isValid() && expression.match(iActual).hasMatch();
    } else {
        QString actual = iActual;
        QString expected = Value.Value;
        if (modifier.contains(u'i')) {
            actual = actual.toLower();
            expected = expected.toLower();
        }
        result = modifier.contains(u'^') ? actual.startsWith(expected) : actual == expected;
    }
    return modifier.contains(u'!') ? !result : result;
}

// With MaxCount 2, a value drawn twice in a row is skipped until another one has been drawn. A
// MaxCount below 1 sets no limit.
bool TSoftAttributeFilterHistoryInfo::MustSkip(const TSoftAttributeFilterValue& iValue) const
{
    return iValue.Modifier + iValue.Value == LastValue && iValue.MaxCount >= 1 && LastValueCount >= iValue.MaxCount;
}

void TSoftAttributeFilterHistoryInfo::Update(const TSoftAttributeFilterValue& iValue)
{
    const QString drawn = iValue.Modifier + iValue.Value;
    if (drawn != LastValue) {
        LastValue = drawn;
        LastValueCount = 1;
    } else {
        ++LastValueCount;
    }
}

QStringList SplitAlternatives(const QString& iText)
{
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
    QStringList result;
    for (const QString& part : iText.split(separators, Qt::SkipEmptyParts)) {
        // A part of only white space names nothing.
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QString NormalizeTitle(const QString& iTitle)
{
    // Needs white space before the bracket and is not tied to the end: "Song [Live] Part 2"
    // becomes "SONG PART 2", while "Song[Live]" keeps its bracket.
    static const QRegularExpression suffix(QStringLiteral("\\s+\\[.*\\]"));
    QString title = iTitle;
    title.remove(suffix);
    return title.toUpper();
}

void TMusicTemplateBlockInfo::ResetUsedItems()
{
    // Without Items the marks are empty, so the block counts as used up at once and drawing from
    // it throws.
    UsedItems.assign(Items ? static_cast<size_t>(std::max(0, Items->GetCount())) : 0, false);
}

int TMusicTemplateBlockInfo::UsedItemCount() const
{
    return static_cast<int>(std::count(UsedItems.begin(), UsedItems.end(), true));
}

int TMusicTemplateBlockInfo::GetNextUnused() const
{
    for (size_t i = 0; i < UsedItems.size(); ++i)
        if (!UsedItems[i])
            return static_cast<int>(i);
    throw EMessage(Tr("No unused item"));
}

int TMusicTemplateBlockInfo::GetRandomUnused(const std::function<int(int)>& iRandom) const
{
    const int unused = static_cast<int>(UsedItems.size()) - UsedItemCount();
    if (unused <= 0)
        throw EMessage(Tr("No unused item"));
    // Counts down over unused entries only. With entries 1, 3 and 4 of five unused and a draw of
    // 1, entry 1 lowers r to 0 and entry 3 is returned.
    int r = iRandom(unused);
    for (size_t i = 0; i < UsedItems.size(); ++i)
        if (!UsedItems[i] && r-- == 0)
            return static_cast<int>(i);
    // Reached only when iRandom returns a number outside 0 to unused - 1.
    throw EMessage(Tr("No unused item"));
}

bool TMusicTemplateBlockInfo::IsUsedUp() const
{
    return UsedItemCount() == static_cast<int>(UsedItems.size());
}
