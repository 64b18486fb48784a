#pragma once

// What the playlist generator keeps about the library during one run: the
// items it has seen and the folders it has loaded (with their statistics
// and restrictions), the drawn values of the soft attribute filters, and
// the state of the current music template's blocks.

#include "DB/Generator/DBSchedulerSettings.h"
#include "DB/Templates/DBMusicTemplateIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class IDBAccess;
class IDBMusicBlockConfig;
class IPersistentObject;
class IPlaylistItem;
class IStrings;
struct TFolderCacheEntry;

// Allowed weekday (Monday first) and hour cells.
using THourGrid = std::array<std::array<bool, 24>, 7>;

// The largest date-time, 9999-12-31 23:59:59.999: no upper limit.
TDateTime MaxRestrictionDateTime();

struct TItemCacheEntry
{
    // The item of the folder reply's document, made through iAccess (not
    // owned: the generator's, which outlives its entries).
    TItemCacheEntry(IDBAccess* iAccess, TRef<IPersistentObject> iDocument);
    // Made on first use: a pick looks at the least recently used few of a
    // folder, so most items of a run are never made. Picks hand out clones.
    // Raises what the access raises for a document that is no item.
    IPlaylistItem* GetItem() const;

    QString ID;                      // the database ID
    TRef<IStrings> ArtistGroups;     // single artist names expanded by groups; set on first use
    QStringList Folders;             // folders the item is directly in
    TDateTime Created;
    TDateTime Updated;
    TDateTime LastUse;               // by scheduling; 0 = never
    TDateTime LastPlayed;
    THourGrid RestrictionHours{};    // every cell allowed unless restricted
    TDateTime RestrictionNotBefore;  // 0 = no limit
    TDateTime RestrictionNotAfter = MaxRestrictionDateTime();
    QList<TFolderCacheEntry*> InFolders; // loaded folder entries listing the item, not owned
    QStringList AlternativeArtists;
    QStringList AlternativeTitles;

    bool IsContainedInFolder(const QString& iFolderID) const { return Folders.contains(iFolderID); }
    void AddInFolder(TFolderCacheEntry* iEntry);

private:
    // Made by reading: an entry is the same entry before and after.
    IDBAccess* fAccess;
    mutable TRef<IPersistentObject> fDocument; // until the item is made
    mutable TRef<IPlaylistItem> fItem;
};

struct TFolderCacheEntry
{
    QString ID;
    QList<TItemCacheEntry*> Items;       // least recently used first; not owned
    QList<TItemCacheEntry*> SortedItems; // the advanced rotation order; not owned
    TItemCacheEntry* MostRecentItem = nullptr;
    TRef<IPlaylistItem> Opener;
    TRef<IPlaylistItem> Closer;
    TDBSchedulerSettings SchedulerSettings;
    TDBAdvancedRotationSortOrder AdvancedRotationSortOrder = soID;
    QString AdvancedRotationSortOrderAttribute;
    qint32 AdvancedRotationNextIndex = 0;
    qint32 OriginalAdvancedRotationNextIndex = 0;
};

// One soft filter taking part in one pick, with the value drawn for it.
struct TSoftAttributeFilterInfo
{
    TSoftAttributeFilter Filter;
    TSoftAttributeFilterValue Value;

    // Whether an item's attribute value passes the drawn value under its
    // modifiers: "~" regular expression (case-sensitive), "i" letter case
    // ignored, "^" prefix, "!" negated.
    bool Matches(const QString& iActual) const;
};

// Per attribute name for the whole run: the value drawn last and how many
// picks in a row drew it.
struct TSoftAttributeFilterHistoryInfo
{
    QString LastValue; // Modifier + Value
    qint32 LastValueCount = 0;

    bool MustSkip(const TSoftAttributeFilterValue& iValue) const;
    void Update(const TSoftAttributeFilterValue& iValue);
};

// The state of one of the current music template's 16 blocks.
struct TMusicTemplateBlockInfo
{
    TDBMusicSource BlockSource = msInternal;
    TDBMusicBlockMode BlockMode = mbmExactRepeat;
    TRef<IDBMusicBlockConfig> Items;
    std::vector<bool> UsedItems; // one per entry: supplied a song in this round

    void ResetUsedItems();
    int UsedItemCount() const;
    // Both raise "No unused item" when every entry is used; iRandom(n)
    // draws uniformly from 0..n-1.
    int GetNextUnused() const;
    int GetRandomUnused(const std::function<int(int)>& iRandom) const;
    bool IsUsedUp() const;
};

// Artist and title vocabulary of the separations.
// The text split at ";" and line breaks, parts trimmed, empty ones dropped.
QStringList SplitAlternatives(const QString& iText);
// " [..]" suffixes removed (greedy), then upper case: one key per title.
QString NormalizeTitle(const QString& iTitle);
