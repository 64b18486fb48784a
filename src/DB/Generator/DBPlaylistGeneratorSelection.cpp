// Loading library folders once per run and picking items from them.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/ExpandVariables.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemCache.h"
#include "DB/Generator/DBPlaylistGeneratorFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

using GeneratorFormat::Column;
using GeneratorFormat::Time;
using GeneratorFormat::Tr;

namespace {

// Reads a time stored as ISO text. A missing field becomes an empty string, and text that is no
// valid time gives iDefault.
TDateTime ISOField(IPersistentObject* iObject, const QString& iName, TDateTime iDefault)
{
    return ISOToDateTimeDef(iObject->FindString(iName, QString()), iDefault);
}

QByteArray Utf8(const QString& iText)
{
    return iText.toUtf8();
}

// The program's own exceptions carry their text as a QString; for others the bytes of what() are
// read as UTF-8.
QString ExceptionMessage(const std::exception& iError)
{
    if (const auto* own = dynamic_cast<const Exception*>(&iError))
        return own->Message();
    return QString::fromUtf8(iError.what());
}

QString Seconds(double iValue)
{
    return QString::asprintf("%.3f", iValue);
}

// Whole hours from iFrom to iTo, halves to even; 0 when negative.
int HoursBetween(TDateTime iFrom, TDateTime iTo)
{
    // Exact halves stay halves: the day fractions are first cut to
    // microhours, then rounded to even.
    const double exact = std::round((iTo - iFrom) * 24.0 * 1e6) / 1e6;
    // Under the default rounding mode 2.5 hours become 2 and 3.5 become 4.
    const double hours = std::nearbyint(exact);
    // Written as a negated comparison so that a NaN also ends up as 0. A last use after the slot
    // gives 0 too, which the penalties treat as just used.
    if (!(hours > 0))
        return 0;
    // Converting a double beyond the int range is undefined, so such distances stop at INT_MAX.
    return hours >= double(INT_MAX) ? INT_MAX : static_cast<int>(hours);
}

// Penalties from outside settings stay far from the integer range.
int Saturated(qint64 iValue)
{
    // With a quarter of the range as limit, even the sum of three saturated values still fits an
    // int.
    constexpr qint64 cLimit = INT_MAX / 4;
    return static_cast<int>(std::clamp<qint64>(iValue, -cLimit, cLimit));
}

// TDateTime counts in days. Rounding to whole milliseconds removes the tiny differences that
// floating-point sums leave, so two routes to the same time compare equal.
qint64 Milliseconds(TDateTime iValue)
{
    return qRound64(iValue.Value() * cSecondsPerDay * 1000.0);
}

// Picks hand out a copy, so that changes made to an item in the playlist do not reach the cached
// one, which later picks use again.
TRef<IPlaylistItem> CloneItem(IPlaylistItem* iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone().Get());
}

// Sort key for the file orders of the advanced rotation; empty for items that are no files.
QString FileKey(IPlaylistItem* iItem, bool iWithPath)
{
    const TRef<IFilePlaylistItem> file = iItem->IsFile() ? iItem->AsFile() : TRef<IFilePlaylistItem>();
    if (!file)
        return QString();
    const QString name = file->GetFilename();
    if (iWithPath)
        return name;
    // Both kinds of slash count, whatever the platform. Without a slash both searches give -1, and
    // mid(0) returns the whole name.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(slash + 1);
}

} // namespace

QString TDBPlaylistGenerator::FolderName(const QString& iFolderID) const
{
    return fFolderNames ? fFolderNames->GetValue(iFolderID) : QString();
}

// Fetches a folder's settings from the server once and then answers from fFolderConfigCache.
// FillFolder and ApplyOpenerCloser share the result, so a subfolder's settings cost one request
// however many items come from it.
TRef<IStrings> TDBPlaylistGenerator::GetFolderConfig(const QString& iFolderID)
{
    if (const auto found = fFolderConfigCache.constFind(iFolderID); found != fFolderConfigCache.constEnd())
        return found.value();
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->LoadMap(fDBAccess
                        ->ProcessRequestForStation(QStringLiteral("GET"), QStringLiteral("/folders/%1/config").arg(iFolderID),
                                                   fStation, nullptr, nullptr, nullptr)
                        .Get());
    const TRef<IStrings> result(static_cast<IConfigValues*>(values.Get()));
    // Inserted after the request has succeeded: if it throws, nothing is cached and the next call
    // asks again.
    fFolderConfigCache.insert(iFolderID, result);
    return result;
}

// Returns the folder's cache entry, loading it on first use. The cache owns the entry and the
// caller gets a plain pointer, which stays valid as long as the cache entry does. A failed load
// throws and leaves no entry behind.
TFolderCacheEntry* TDBPlaylistGenerator::DoLoadFolder(const QString& iFolderID, bool iRecursive,
                                                      IProgressIndicator* iProgress)
{
    // Recursive and plain loads of one folder have different items, so they are kept in separate
    // maps, each with its own rotation index.
    auto& cache = fFolderCache[iRecursive ? 1 : 0];
    if (const auto found = cache.find(iFolderID); found != cache.end())
        return found->second.get();

    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);

    WriteLogLineFmt(QStringLiteral("Loading folder \"%s\" (%s), recursive=%s"), Utf8(FolderName(iFolderID)).constData(),
                    Utf8(iFolderID).constData(), GeneratorFormat::Bool(iRecursive));
    WriteLogLine(QString());
    // Kept out of the cache until it is filled. Otherwise a load that failed halfway would be
    // found by the next pick and taken for a complete folder.
    auto owned = std::make_unique<TFolderCacheEntry>();
    TFolderCacheEntry* folder = owned.get();
    folder->ID = iFolderID;

    try {
        FillFolder(folder, iRecursive, progress.Get());
    } catch (...) {
        // The entry goes: no item may keep pointing to it.
        for (TItemCacheEntry* entry : std::as_const(folder->Items))
            entry->InFolders.removeAll(folder);
        // Unwinding destroys the folder entry. The items already read stay in fItemCache and serve
        // later loads.
        throw;
    }
    // Moving the unique_ptr changes the owner but not the address, so the pointers in the items'
    // InFolders and the one returned here stay valid.
    cache.emplace(iFolderID, std::move(owned));
    return folder;
}

// Fills an empty folder entry in a fixed order: request the items, turn them into shared item
// entries, read the folder's settings, then sort. The sorting comes last because it needs both the
// items and the selection mode. Exceptions pass through to DoLoadFolder, which cleans up.
void TDBPlaylistGenerator::FillFolder(TFolderCacheEntry* ioFolder, bool iRecursive, IProgressIndicator* iProgress)
{
    TFolderCacheEntry* folder = ioFolder;
    const QString folderID = ioFolder->ID;
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(QStringLiteral("folder=") + folderID);
    parameters->Add(QStringLiteral("time=") + DateTimeToISO(fReferenceSlot, true));
    if (iRecursive)
        parameters->Add(QStringLiteral("recursive=true"));
    // Declared outside the block so that the reply outlives the progress step, which ends at the
    // closing brace before the next one starts.
    TRef<IPersistentStorage> reply;
    {
        const TRef<IProgressIndicatorAccess> access = iProgress->StartProgress();
        access->SetCurrentItem(Tr("Load items"));
        reply = fDBAccess->ProcessRequestForStation(QStringLiteral("GET"), QStringLiteral("/items"), fStation,
                                                    parameters.Get(), nullptr, nullptr);
    }
    // No reply, or one that is not an array, counts as a folder without items; PickFromFolder then
    // reports the folder as empty.
    const TRef<IPersistentArray> objects = reply && reply->GetType() == ptArray ? reply->AsArray()
                                                                                : TRef<IPersistentArray>();
    const int count = objects ? objects->GetCount() : 0;
    const TRef<IProgressIndicatorAccess> phase = iProgress->StartProgress();
    phase->SetCurrentItem(Tr("Prepare items"));
    const TRef<IProgressIndicatorAccess> access =
        phase->CreateProgressIndicator(QString(), false, acAlways)->StartProgressWithCount(count, rmNumber);
    for (int i = 0; i < count; ++i) {
        const TRef<IPersistentStorage> element = objects->GetItem(i);
        if (element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        access->SetCurrentItem(object->FindString(QStringLiteral("Title"), QString()));
        QString id = object->FindString(QStringLiteral("DatabaseID"), QString());
        TItemCacheEntry* entry = nullptr;
        // Item entries are shared between folders, so one library item has one entry and one
        // last-use time for the whole run. An empty ID is not looked up, since it would say
        // nothing about which item is meant.
        if (const auto found = fItemCache.find(id); !id.isEmpty() && found != fItemCache.end()) {
            entry = found->second.get();
        } else {
            auto created = std::make_unique<TItemCacheEntry>(fDBAccess.Get(), object);
            // Without the ID in the document only the item tells it.
            if (id.isEmpty())
                id = created->GetItem()->GetDatabaseID();
            // The ID may have come from the item just now, so the cache is asked again. If the
            // entry exists already, it is used and the new object is dropped.
            if (const auto again = fItemCache.find(id); again != fItemCache.end()) {
                entry = again->second.get();
            } else {
                created->ID = id;
                // A missing date becomes 0, which the code below reads as never used or as no
                // creation date.
                created->Created = ISOField(object.Get(), QStringLiteral("Created"), TDateTime());
                created->Updated = ISOField(object.Get(), QStringLiteral("Updated"), TDateTime());
                created->LastUse = ISOField(object.Get(), QStringLiteral("LastUse"), TDateTime());
                created->LastPlayed = ISOField(object.Get(), QStringLiteral("LastPlayed"), TDateTime());
                TRef<IPersistentArray> folders;
                if (object->FindArray(QStringLiteral("Folders"), folders))
                    for (int f = 0; f < folders->GetCount(); ++f) {
                        const TRef<IPersistentStorage> inFolder = folders->GetItem(f);
                        if (inFolder->GetType() == ptObject)
                            created->Folders.append(inFolder->AsObject()->FindString(QStringLiteral("ID"), QString()));
                    }
                TRef<IPersistentObject> restrictions;
                if (object->FindObject(QStringLiteral("Restrictions"), restrictions)) {
                    created->RestrictionHours =
                        StringToHourGrid(restrictions->FindString(QStringLiteral("Hours"), QString()), true);
                    created->RestrictionNotBefore = ISOField(restrictions.Get(), QStringLiteral("NotBefore"), TDateTime());
                    // Without an end date the latest possible one applies, so the check in
                    // SmartPick needs no special case for an open end.
                    created->RestrictionNotAfter =
                        ISOField(restrictions.Get(), QStringLiteral("NotAfter"), MaxRestrictionDateTime());
                }
                // Alternative names are read from an attribute whose name is configurable; with no
                // name set, the entry has no alternatives.
                if (!fAlternativeArtistAttribute.isEmpty())
                    created->AlternativeArtists =
                        SplitAlternatives(created->GetItem()->GetAttributes()->GetValue(fAlternativeArtistAttribute));
                if (!fAlternativeTitleAttribute.isEmpty())
                    created->AlternativeTitles =
                        SplitAlternatives(created->GetItem()->GetAttributes()->GetValue(fAlternativeTitleAttribute));
                // The plain pointer is taken before the move. The object stays where it is, so the
                // pointer is good afterwards.
                entry = created.get();
                fItemCache.emplace(id, std::move(created));
            }
        }
        // An item the reply lists twice (in two subfolders) is one entry.
        if (entry->InFolders.contains(folder))
            continue;
        // The link goes both ways: the item knows its folders and the folder its items. The
        // cleanup in DoLoadFolder walks Items to undo the other half.
        entry->AddInFolder(folder);
        folder->Items.append(entry);
        // An item without a creation date is not considered here. With equal dates the one the
        // reply lists first stays, because the comparison is strict.
        if (entry->Created.Value() > 0
            && (!folder->MostRecentItem || entry->Created > folder->MostRecentItem->Created))
            folder->MostRecentItem = entry;
    }

    const TRef<IStrings> config = GetFolderConfig(folderID);
    // The folder's own scheduler settings count when the override is \"on\"; with another value or
    // none, the station's defaults are used.
    folder->SchedulerSettings = config->GetValue(QStringLiteral("SchedulerSettingsOverride")) == QLatin1String("on")
        ? TDBSchedulerSettings::Load(config.Get())
        : fDefaultSchedulerSettings;
    const QString opener = config->GetValue(QStringLiteral("Opener"));
    if (!opener.isEmpty())
        folder->Opener = fPlaylistItemCache->CreatePlaylistItem(opener);
    const QString closer = config->GetValue(QStringLiteral("Closer"));
    if (!closer.isEmpty())
        folder->Closer = fPlaylistItemCache->CreatePlaylistItem(closer);
    // A missing or unknown key means sorting by database ID.
    folder->AdvancedRotationSortOrder =
        TEnum<TDBAdvancedRotationSortOrder>::FromKeyDef(config->GetValue(QStringLiteral("AdvancedRotationSortOrder")), soID);
    folder->AdvancedRotationSortOrderAttribute = config->GetValue(QStringLiteral("AdvancedRotationSortOrderAttribute"));
    bool isNumber = false;
    // Text that is no number gives index 0. The stored value is kept unclamped in
    // OriginalAdvancedRotationNextIndex, beside the working index.
    const int stored = config->GetValue(QStringLiteral("AdvancedRotationNextIndex")).trimmed().toInt(&isNumber);
    folder->OriginalAdvancedRotationNextIndex = isNumber ? stored : 0;
    const int itemCount = static_cast<int>(folder->Items.size());
    // The folder may have shrunk since the index was stored: 7 with five items becomes 4, and a
    // negative index becomes 0. An empty folder needs its own case, as clamp must not get an upper
    // bound of -1.
    folder->AdvancedRotationNextIndex =
        itemCount == 0 ? 0 : std::clamp(folder->OriginalAdvancedRotationNextIndex, 0, itemCount - 1);

    // Database ID order first, so that one seed shuffles alike on every
    // engine whatever order the reply had; then least recently used first,
    // equal times in the shuffled order.
    std::stable_sort(folder->Items.begin(), folder->Items.end(), [](const TItemCacheEntry* iA, const TItemCacheEntry* iB) {
        return CompareTextNatural(iA->ID, iB->ID) < 0;
    });
    // A Fisher-Yates shuffle: place i gets one of the items from i to the end, which needs
    // Random(n) to give 0 to n - 1. It draws one number per item, so loading a folder also moves
    // the random sequence on for later picks.
    for (int i = 0; i < itemCount; ++i)
        folder->Items.swapItemsAt(i, i + Random(itemCount - i));
    // Must be a stable sort, or the shuffled order among equal times would be lost. Items never
    // used have time 0 and come first. Rotation takes the front of this list, and SmartPick's
    // early stop depends on the ascending order.
    std::stable_sort(folder->Items.begin(), folder->Items.end(),
                     [](const TItemCacheEntry* iA, const TItemCacheEntry* iB) { return iA->LastUse < iB->LastUse; });

    // A second list of the same entries. Advanced rotation sorts this one, so that Items keeps its
    // order by last use.
    folder->SortedItems = folder->Items;
    if (folder->SchedulerSettings.SelectionMode == smAdvancedRotation)
        SortAdvancedRotation(folder);

    // Formatting a line per item is costly for large folders, so it is skipped when nothing is
    // logged.
    if (fLogging) {
        WriteLogLine(QStringLiteral("Items in this folder:"));
        WriteLogLine(QString());
        for (const TItemCacheEntry* entry : std::as_const(folder->SortedItems))
            WriteLogLine(Column(entry->GetItem()->GetDatabaseID(), 10) + QStringLiteral("  ")
                         + Column(entry->GetItem()->GetTitle(), 40) + QStringLiteral("  Last use: ") + Time(entry->LastUse));
        WriteLogLine(QString());
    }
}

// Sorts SortedItems by the folder's chosen key. Since the sort is stable and starts from the order
// of Items, entries with equal keys stay least recently used first.
void TDBPlaylistGenerator::SortAdvancedRotation(TFolderCacheEntry* ioFolder) const
{
    const TDBAdvancedRotationSortOrder order = ioFolder->AdvancedRotationSortOrder;
    const QString attribute = ioFolder->AdvancedRotationSortOrderAttribute;
    // The text key of an entry. The order by last use does not come here, as the comparison below
    // handles it on the times themselves; orders without a case of their own use the database ID.
    const auto text = [&](TItemCacheEntry* iEntry) -> QString {
        IPlaylistItem* item = iEntry->GetItem();
        switch (order) {
        case soExternalID:
            return item->GetExternalID();
        case soTitle:
            return item->GetTitle();
        case soFilename:
            return FileKey(item, true);
        case soFilenameWithoutPath:
            return FileKey(item, false);
        case soAttribute:
            return item->GetAttributes()->GetValue(attribute);
        default:
            return item->GetDatabaseID();
        }
    };
    const auto less = [&](TItemCacheEntry* iA, TItemCacheEntry* iB) {
        if (order == soLastUse)
            return iA->LastUse < iB->LastUse;
        if (order == soFilename || order == soFilenameWithoutPath) {
            // Items that are no files go first.
            const bool fileA = iA->GetItem()->IsFile();
            const bool fileB = iB->GetItem()->IsFile();
            // If just one of the two is a file, the kinds decide. If both are the same kind, the
            // names are compared, and these are empty for two items that are no files.
            if (fileA != fileB)
                return !fileA;
        }
        // Natural comparison, so that numbers within the text sort by value and \"Part 2\" comes
        // before \"Part 10\".
        return CompareTextNatural(text(iA), text(iB)) < 0;
    };
    std::stable_sort(ioFolder->SortedItems.begin(), ioFolder->SortedItems.end(), less);
}

// Common start of both pick methods: opens a progress step and loads the folder beneath it. The
// step is returned in oAccess so that it stays open in the caller, which later shows the title of
// the picked item on it.
TFolderCacheEntry* TDBPlaylistGenerator::LoadFolderForPick(const QString& iFolder, bool iRecursive,
                                                         IProgressIndicator* iParentPI,
                                                         TRef<IProgressIndicatorAccess>& oAccess)
{
    TRef<IProgressIndicator> progress(iParentPI);
    EnsureProgressIndicator(progress);
    oAccess = progress->StartProgress();
    oAccess->SetCurrentItem(Tr("Load folder %1").arg(FolderName(iFolder)));
    const TRef<IProgressIndicator> loading = oAccess->CreateProgressIndicator(QString(), false, acAlways);
    return DoLoadFolder(iFolder, iRecursive, loading.Get());
}

// Common end of a failed pick. The caller gets an error item in place of a real one, so oItem is
// set although the pick returns false. Opener and closer are cleared, because ones set before the
// failure would otherwise frame the error item.
void TDBPlaylistGenerator::FailPick(const std::exception& iError, TRef<IPlaylistItem>& oItem,
                                    TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser)
{
    oItem = CreateErrorItem(ExceptionMessage(iError));
    oOpener = oCloser = TRef<IPlaylistItem>();
    SaveBugReport(fInstance, false);
}

// Picks one item by the folder's selection mode and returns a copy with its opener and closer. The
// item type, the attributes, the artist, the durations and the slot matter in smart mode alone;
// the other modes go by position in the list. Failures inside the try block give an error item and
// false.
bool TDBPlaylistGenerator::PickFromFolder(const QString& iFolder, bool iRecursive, TPlaylistItemType iItemType,
                                          IStrings* iAttributes, const TSoftAttributeFilterArray& iSoftAttributes,
                                          const QString& iArtist, bool iForceArtist, double iMinDuration,
                                          double iMaxDuration, TDateTime iSlot, TRef<IPlaylistItem>& oItem,
                                          TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser,
                                          IProgressIndicator* iParentPI)
{
    oItem = oOpener = oCloser = TRef<IPlaylistItem>();
    // Checked before the try block, so a missing folder ID reaches the caller as an exception and
    // not as an error item.
    if (iFolder.isEmpty())
        throw EMessage(Tr("No folder was specified"));
    try {
        TRef<IProgressIndicatorAccess> access;
        TFolderCacheEntry* folder = LoadFolderForPick(iFolder, iRecursive, iParentPI, access);
        const int count = static_cast<int>(folder->Items.size());
        // The modes below index into the list and need at least one item.
        if (count == 0)
            throw EMessage(Tr("Folder \"%1\" (%2) is empty.").arg(FolderName(iFolder), iFolder));

        const auto logPick = [&](const char* iMode, int iIndex) {
            WriteLogLineFmt(QStringLiteral("Pick item from folder \"%s\" (%s), item count: %d, %s mode, pick idx: %d"),
                            Utf8(FolderName(iFolder)).constData(), Utf8(iFolder).constData(), count, iMode, iIndex);
        };
        TItemCacheEntry* picked = nullptr;
        switch (folder->SchedulerSettings.SelectionMode) {
        case smRandom: {
            const int index = Random(count);
            picked = folder->Items.at(index);
            logPick("random", index);
            break;
        }
        case smRotation:
            // The front is the least recently used item. It is not moved from here, so the
            // rotation goes on when the list is reordered after use.
            picked = folder->Items.first();
            logPick("rotation", 0);
            break;
        case smAdvancedRotation: {
            // Clamped again, since the index lives on between picks and must fit the list at this
            // moment.
            const int index = std::clamp(folder->AdvancedRotationNextIndex, 0, count - 1);
            picked = folder->SortedItems.at(index);
            logPick("advanced rotation", index);
            // Wraps at the end: with five items, index 4 is followed by 0.
            folder->AdvancedRotationNextIndex = index + 1 == count ? 0 : index + 1;
            break;
        }
        default:
            picked = SmartPick(folder, iItemType, iAttributes, iSoftAttributes, iArtist, iForceArtist, iMinDuration,
                               iMaxDuration, iSlot);
            break;
        }

        WriteLogLine(QString());
        WriteLogLineFmt(QStringLiteral("Picked: ID %s, artist \"%s\", title \"%s\""),
                        Utf8(picked->GetItem()->GetDatabaseID()).constData(), Utf8(picked->GetItem()->GetArtist()).constData(),
                        Utf8(picked->GetItem()->GetTitle()).constData());
        WriteLogLine(QString());
        // The opener and closer are looked up from the cached entry, but the playlist gets the
        // copy.
        oItem = CloneItem(picked->GetItem());
        access->SetCurrentItem(oItem->GetTitle());
        ApplyOpenerCloser(picked, folder, iFolder, iRecursive, oOpener, oCloser);
        return true;
    } catch (const std::exception& error) {
        FailPick(error, oItem, oOpener, oCloser);
        return false;
    }
}

// Finds opener and closer separately, the most specific source first: the item's own attributes,
// then the folder. Which folder counts depends on the pick. What a source has set is not replaced
// by a later one, so an item may have its own opener and the folder's closer.
void TDBPlaylistGenerator::ApplyOpenerCloser(TItemCacheEntry* iEntry, TFolderCacheEntry* iFolder,
                                             const QString& iFolderID, bool iRecursive, TRef<IPlaylistItem>& oOpener,
                                             TRef<IPlaylistItem>& oCloser)
{
    const TRef<IStrings> attributes = iEntry->GetItem()->GetAttributes();
    const QString opener = attributes->GetValue(fOpenerAttribute);
    if (!opener.isEmpty())
        oOpener = fPlaylistItemCache->CreatePlaylistItem(opener);
    const QString closer = attributes->GetValue(fCloserAttribute);
    if (!closer.isEmpty())
        oCloser = fPlaylistItemCache->CreatePlaylistItem(closer);

    // The picked folder's own pair applies in three cases: the pick was not recursive, the option
    // for subfolders is off, or the item lies directly in the picked folder.
    if (!iRecursive || !fOptions.Contains(dbsoRecursiveOpenerCloser) || iEntry->IsContainedInFolder(iFolderID)) {
        if (!oOpener)
            oOpener = iFolder->Opener;
        if (!oCloser)
            oCloser = iFolder->Closer;
        return;
    }
    // From a subfolder of a recursive pick: that subfolder's own opener and
    // closer, of the first of the item's folders that lies below.
    for (const QString& folderID : std::as_const(iEntry->Folders)) {
        const TDBFolderTreeNode* node = nullptr;
        // Folders the tree does not know are passed over, because their place below the picked
        // folder cannot be checked.
        if (!fFolderTree || !fFolderTree->FindByID(folderID, node) || !node)
            continue;
        bool below = false;
        // Climbs from the parent upwards until the picked folder or the root is reached. Starting
        // at the parent means that the picked folder does not count as lying below itself.
        for (const TDBFolderTreeNode* parent = node->Parent; parent && !below; parent = parent->Parent)
            below = parent->ID == iFolderID;
        if (!below)
            continue;
        const TRef<IStrings> config = GetFolderConfig(folderID);
        const QString subOpener = config->GetValue(QStringLiteral("Opener"));
        if (!oOpener && !subOpener.isEmpty())
            oOpener = fPlaylistItemCache->CreatePlaylistItem(subOpener);
        const QString subCloser = config->GetValue(QStringLiteral("Closer"));
        if (!oCloser && !subCloser.isEmpty())
            oCloser = fPlaylistItemCache->CreatePlaylistItem(subCloser);
        // The first matching folder settles it, even when it has no opener or closer set; neither
        // the item's other folders nor the picked folder are then asked.
        break;
    }
}

// Returns a copy of the item with the latest creation date, found while the folder was loaded. It
// draws no random number and looks at no restrictions or penalties, so repeated calls give the
// same item. Opener and closer are the folder's own; the item's attributes are not asked.
bool TDBPlaylistGenerator::PickMostRecentFromFolder(const QString& iFolder, bool iRecursive, TDateTime iSlot,
                                                    TRef<IPlaylistItem>& oItem, TRef<IPlaylistItem>& oOpener,
                                                    TRef<IPlaylistItem>& oCloser, IProgressIndicator* iParentPI)
{
    Q_UNUSED(iSlot);
    oItem = oOpener = oCloser = TRef<IPlaylistItem>();
    try {
        TRef<IProgressIndicatorAccess> access;
        TFolderCacheEntry* folder = LoadFolderForPick(iFolder, iRecursive, iParentPI, access);
        if (!folder->MostRecentItem)
            throw EMessage(Tr("Folder \"%1\" (%2) is empty.").arg(FolderName(iFolder), iFolder));
        oItem = CloneItem(folder->MostRecentItem->GetItem());
        access->SetCurrentItem(oItem->GetTitle());
        oOpener = folder->Opener;
        oCloser = folder->Closer;
        return true;
    } catch (const std::exception& error) {
        FailPick(error, oItem, oOpener, oCloser);
        return false;
    }
}

// One required attribute, parsed from its text. The value may begin with \"!\" to negate it, then
// with \"~\" to make the rest a regular expression: \"!~^Live\" accepts items whose value does not
// begin with \"Live\".
struct TDBPlaylistGenerator::TAttributeCondition
{
    QString Name;
    // The text to compare with, after variables are expanded and a leading \"!\" is removed. Not
    // used for the comparison when IsExpression is set.
    QString Expected;
    bool Negate = false;
    bool IsExpression = false;
    QRegularExpression Expression;
};

// Turns the name and value pairs into conditions ready to test. Expanding variables and compiling
// expressions happens here, once per pick, so that MatchesAttributes stays cheap for long folders.
// No list means no conditions.
QList<TDBPlaylistGenerator::TAttributeCondition> TDBPlaylistGenerator::PrepareAttributeConditions(IStrings* iAttributes, TDateTime iSlot)
{
    QList<TAttributeCondition> conditions;
    if (!iAttributes)
        return conditions;
    TExpandVariablesContext context;
    // Time variables take the slot being planned and not the present, since the playlist is made
    // for that time.
    context.CurrentTime = iSlot;
    for (int i = 0; i < iAttributes->GetCount(); ++i) {
        TAttributeCondition condition;
        condition.Name = iAttributes->GetName(i);
        condition.Expected = ExpandVariablesInContext(fInstance, context, iAttributes->GetValueFromIndex(i));
        // The prefixes are read after the expansion, so a variable's value can bring one along.
        // The \"!\" is taken off first; in \"~!x\" the expression is therefore \"!x\" and nothing
        // is negated.
        if (condition.Expected.startsWith(u'!')) {
            condition.Negate = true;
            condition.Expected.remove(0, 1);
        }
        if (condition.Expected.startsWith(u'~')) {
            condition.IsExpression = true;
            condition.Expression = QRegularExpression(condition.Expected.mid(1));
        }
        conditions.append(condition);
    }
    return conditions;
}

// True when the item meets all the conditions; an empty list accepts everything.
bool TDBPlaylistGenerator::MatchesAttributes(TItemCacheEntry* iEntry, const QList<TAttributeCondition>& iConditions)
{
    const TRef<IStrings> attributes = iEntry->GetItem()->GetAttributes();
    for (const TAttributeCondition& condition : iConditions) {
        const QString actual = attributes->GetValue(condition.Name);
        // An expression matches anywhere in the value unless it has anchors. One that does not
        // compile matches nothing, so the condition fails, or holds if it is negated. Plain text
        // must be equal, including case.
        const bool result = condition.IsExpression
            ? condition.Expression.isValid() && condition.Expression.match(actual).hasMatch()
            : actual == condition.Expected;
        // Equal flags mean failure: a match that was negated, or no match where one was asked for.
        if (result == condition.Negate)
            return false;
    }
    return true;
}

// Picks the item with the lowest penalty. Hard filters exclude items, while soft filters and
// recent use add penalties. Among items of equal lowest penalty the drawn index decides. If
// nothing remains, soft filters are dropped one at a time and the search runs again; when that
// cannot help, it throws. It needs Items in order of last use and at least one item.
TItemCacheEntry* TDBPlaylistGenerator::SmartPick(TFolderCacheEntry* ioFolder, TPlaylistItemType iItemType,
                                                 IStrings* iAttributes, const TSoftAttributeFilterArray& iSoftAttributes,
                                                 const QString& iArtist, bool iForceArtist, double iMinDuration,
                                                 double iMaxDuration, TDateTime iSlot)
{
    const TDBSchedulerSettings& settings = ioFolder->SchedulerSettings;
    const int count = static_cast<int>(ioFolder->Items.size());

    // 1. How far among the equally good candidates the pick goes.
    const int variance = std::clamp(settings.Variance, 0, 99);
    // Each further step is taken with a chance of variance percent. With 50, index 0 comes up in
    // half of the picks, 1 in a quarter and 2 in an eighth. The index stays below the item count
    // and ends at 31; variance 0 means the first candidate.
    int pickIdx = 0;
    while (pickIdx < 31 && pickIdx < count - 1 && Random(100) < variance)
        ++pickIdx;
    WriteLogLineFmt(QStringLiteral("Pick item from folder \"%s\" (%s), item count: %d, smart mode, pick idx: %d"),
                    Utf8(FolderName(ioFolder->ID)).constData(), Utf8(ioFolder->ID).constData(), count, pickIdx);
    if (iForceArtist)
        WriteLogLineFmt(QStringLiteral("Artist filter: %s"), Utf8(iArtist).constData());
    if (iMinDuration > 0)
        WriteLogLineFmt(QStringLiteral("Min duration: %s"), Utf8(Seconds(iMinDuration)).constData());
    if (iMaxDuration > 0)
        WriteLogLineFmt(QStringLiteral("Max duration: %s"), Utf8(Seconds(iMaxDuration)).constData());

    // 2. One value drawn per soft filter, by weight, leaving out values used
    // too often in a row.
    QList<TSoftAttributeFilterInfo> filters;
    for (const TSoftAttributeFilter& filter : iSoftAttributes) {
        // Filters are remembered by name across picks. A name without history has no values to
        // skip.
        const auto history = fSoftAttributeFilterHistory.find(filter.Name);
        QList<const TSoftAttributeFilterValue*> values;
        qint64 weight = 0;
        for (const TSoftAttributeFilterValue& value : filter.Values) {
            if (history != fSoftAttributeFilterHistory.end() && history->second.MustSkip(value)) {
                WriteLogLineFmt(QStringLiteral("Ignoring soft attribute filter value %s for %s - used too often in a row"),
                                Utf8(value.Value).constData(), Utf8(filter.Name).constData());
                continue;
            }
            // Points into the caller's filter list, which is not changed during the pick.
            values.append(&value);
            // A negative weight counts as 0, here and in the draw below, so that both agree on the
            // total.
            weight += std::max(0, value.Weight);
        }
        // Also covers a filter with no values left, so the list is not empty when last() is called
        // below.
        if (weight <= 0) {
            WriteLogLineFmt(QStringLiteral("Skipping soft attribute filter for %s - total weight is 0"),
                            Utf8(filter.Name).constData());
            continue;
        }
        // Weighted draw: r falls into one value's share. With weights 2, 3 and 5 and r = 4, the
        // first value takes 2 off, r is then 2, and the second value with weight 3 is drawn.
        qint64 r = Random(static_cast<int>(std::min<qint64>(weight, INT_MAX)));
        const TSoftAttributeFilterValue* drawn = values.last();
        for (const TSoftAttributeFilterValue* value : std::as_const(values)) {
            const qint64 w = std::max(0, value->Weight);
            if (w > r) {
                drawn = value;
                break;
            }
            r -= w;
        }
        WriteLogLineFmt(QStringLiteral("Soft attribute filter for %s: %s"), Utf8(filter.Name).constData(),
                        Utf8(drawn->Value).constData());
        // Keeps the filter together with its drawn value. The value holds for the whole pick and
        // is not drawn again when the search is repeated.
        filters.append(TSoftAttributeFilterInfo{filter, *drawn});
    }

    // 3. Shuffled, then by priority, greatest first.
    for (int c = static_cast<int>(filters.size()) - 1; c >= 1; --c)
        filters.swapItemsAt(c, Random(c + 1));
    // The sort is stable, so filters of equal priority stay in shuffled order and chance decides
    // which of them is dropped first.
    std::stable_sort(filters.begin(), filters.end(),
                     [](const TSoftAttributeFilterInfo& iA, const TSoftAttributeFilterInfo& iB) {
                         return iA.Filter.Priority > iB.Filter.Priority;
                     });

    // The conditions depend on the slot only: expanded once per pick.
    const QList<TAttributeCondition> conditions = PrepareAttributeConditions(iAttributes, iSlot);
    QList<TItemCacheEntry*> candidates;
    // Ends with candidates or with an exception. A repeat removes one filter, so there are at most
    // as many passes as filters plus one.
    for (;;) {
        // 4. The search pass, least recently used first.
        int minPenalty = INT_MAX;
        candidates.clear();
        // Tells whether a soft filter stood in the way during this pass, and so whether another
        // pass with fewer filters could find more.
        bool anyFilterMissed = false;
        int i = 0;
        for (TItemCacheEntry* entry : std::as_const(ioFolder->Items)) {
            ++i;
            IPlaylistItem* item = entry->GetItem();
            if (fLogging) {
                WriteLogLine(QString());
                WriteLogLineFmt(QStringLiteral("%d/%d: ID %s, artist \"%s\", title \"%s\""), i, count,
                                Utf8(item->GetDatabaseID()).constData(), Utf8(item->GetArtist()).constData(),
                                Utf8(item->GetTitle()).constData());
            }
            if (iItemType != pitUnknown && item->GetItemType() != iItemType) {
                WriteLogLineFmt(QStringLiteral("Item type does not match: %s vs. %s"),
                                Utf8(TEnum<TPlaylistItemType>::ToCaption(iItemType)).constData(),
                                Utf8(TEnum<TPlaylistItemType>::ToCaption(item->GetItemType())).constData());
                continue;
            }
            // The forced artist must equal the item's whole artist text; artist groups and
            // alternative names play no part here.
            if (iForceArtist && item->GetArtist() != iArtist) {
                WriteLogLineFmt(QStringLiteral("Artist does not match: %s vs. %s"), Utf8(iArtist).constData(),
                                Utf8(item->GetArtist()).constData());
                continue;
            }
            // A limit of 0 or less is no limit, and the duration is asked for just when there is
            // one. Items exactly at a limit are accepted.
            if (iMinDuration > 0 || iMaxDuration > 0) {
                const double duration = item->GetEffectivePlaybackDuration();
                if (iMinDuration > 0 && duration < iMinDuration) {
                    WriteLogLineFmt(QStringLiteral("Duration constraint not satisfied: %s < %s"),
                                    Utf8(Seconds(duration)).constData(), Utf8(Seconds(iMinDuration)).constData());
                    continue;
                }
                if (iMaxDuration > 0 && duration > iMaxDuration) {
                    WriteLogLineFmt(QStringLiteral("Duration constraint not satisfied: %s > %s"),
                                    Utf8(Seconds(duration)).constData(), Utf8(Seconds(iMaxDuration)).constData());
                    continue;
                }
            }
            // A slot of 0 means no known time, so the time restrictions do not apply.
            if (iSlot.Value() > 0) {
                const TDateTimeParts parts = iSlot.Decode();
                const int weekday = iSlot.ToQDate().dayOfWeek(); // Monday = 1
                // The grid has Monday as row 0 and the hour as column. Qt gives weekday 0 for an
                // invalid date, which is refused before it could become row -1.
                if (weekday < 1 || !entry->RestrictionHours[weekday - 1][parts.Hour]) {
                    WriteLogLine(QStringLiteral("Hour restrictions are not satisifed"));
                    continue;
                }
                // At millisecond resolution: a slot computed by adding hours
                // equals the same time read back from the library.
                const qint64 slot = Milliseconds(iSlot);
                // The start is included and the end is not: with an end of 18:00, a slot at 17:59
                // fits and one at 18:00 does not.
                if (Milliseconds(entry->RestrictionNotBefore) > slot || slot >= Milliseconds(entry->RestrictionNotAfter)) {
                    WriteLogLine(QStringLiteral("Before/after restrictions are not satisifed"));
                    continue;
                }
            }
            if (!conditions.isEmpty() && !MatchesAttributes(entry, conditions)) {
                WriteLogLine(QStringLiteral("Attributes do not match"));
                continue;
            }
            qint64 softPenalty = 0;
            bool rejected = false;
            for (const TSoftAttributeFilterInfo& filter : std::as_const(filters)) {
                if (filter.Matches(item->GetAttributes()->GetValue(filter.Filter.Name)))
                    continue;
                // Reached by items that passed the filters above. If none gets this far, dropping
                // soft filters cannot help, and the search ends with an error.
                anyFilterMissed = true;
                // Penalty 0 makes the filter a strict one: the item is out for this pass. Other
                // values let it stay at a price.
                if (filter.Filter.Penalty == 0) {
                    WriteLogLineFmt(QStringLiteral("Soft attribute filter for %s does not match"),
                                    Utf8(filter.Filter.Name).constData());
                    rejected = true;
                    break;
                }
                WriteLogLineFmt(QStringLiteral("Soft attribute filter for %s does not match, penalty %d"),
                                Utf8(filter.Filter.Name).constData(), filter.Filter.Penalty);
                // Penalties of several missed filters add up, limited at each step so that the sum
                // cannot overflow.
                softPenalty = Saturated(softPenalty + filter.Filter.Penalty);
            }
            if (rejected)
                continue;
            if (softPenalty > 0)
                WriteLogLineFmt(QStringLiteral("Soft attribute filter penalty is %d"), int(softPenalty));
            // Must come before the separation penalty, which would take an entry without groups as
            // having no artist names.
            PrepareArtistGroups(entry);
            int trackPenalty = 0;
            int separationPenalty = 0;
            CalculateSeparationPenalty(entry, settings, iSlot, trackPenalty, separationPenalty);
            const int total = Saturated(softPenalty + separationPenalty);
            WriteLogLineFmt(QStringLiteral("Overall penalty is %d"), total);
            // Exactly the maximum is still allowed, and 0 or less means no maximum.
            if (settings.MaxPenalty > 0 && total > settings.MaxPenalty) {
                WriteLogLineFmt(QStringLiteral("Maximum penalty of %d exceeded, skipping"), settings.MaxPenalty);
                continue;
            }
            // Items come least recently used first, so with non-negative rates the track penalty
            // does not fall from here on. Once it exceeds the best total, later items cannot win.
            // With a separation of 4 hours at 10 per hour, an item used an hour ago has 30; if the
            // best total is 20, the search ends. Before the first candidate minPenalty is INT_MAX,
            // which no track penalty reaches.
            if (softPenalty == 0 && trackPenalty > minPenalty) {
                WriteLogLine(QString());
                WriteLogLineFmt(
                    QStringLiteral("Track separation penalty (%d) is greater than minPenalty (%d), we can stop here."),
                    trackPenalty, minPenalty);
                break;
            }
            // A better total makes the earlier candidates worthless; equal ones are collected in
            // order of last use.
            if (total < minPenalty) {
                minPenalty = total;
                candidates.clear();
            }
            if (total == minPenalty)
                candidates.append(entry);
            // With a total of 0 there are enough candidates once the drawn index exists: index 2
            // needs three. The rest of a large folder is then not examined.
            if (minPenalty == 0 && candidates.size() > pickIdx) {
                WriteLogLine(QString());
                WriteLogLine(QStringLiteral("Pick index reached"));
                break;
            }
        }
        WriteLogLine(QString());
        WriteLogLineFmt(QStringLiteral("End of search, i=%d, Count=%d, minPenalty=%d, minPenaltyListCount=%d"), i, count,
                        minPenalty, static_cast<int>(candidates.size()));

        if (!candidates.isEmpty())
            break;
        // Without a missed soft filter, another pass would give the same empty result.
        if (!anyFilterMissed || filters.isEmpty())
            throw EMessage(Tr("Did not find any item that matches all filters."));
        // The filter that matters least goes: the one of lowest priority.
        WriteLogLineFmt(QStringLiteral("No matching items found, retrying without soft attribute filter %s"),
                        Utf8(filters.last().Filter.Name).constData());
        // The list is sorted by falling priority, so the last one is the least important, and the
        // others keep their order.
        filters.removeLast();
    }

    // Records the drawn values of the filters that were still in force. Dropped filters had no
    // influence on the result, so their history stays as it was.
    for (const TSoftAttributeFilterInfo& filter : std::as_const(filters))
        fSoftAttributeFilterHistory[filter.Filter.Name].Update(filter.Value);
    // There may be fewer candidates than the drawn index asks for: index 3 with two candidates
    // gives the second.
    return candidates.at(std::min<qsizetype>(pickIdx, candidates.size() - 1));
}

// Fills the entry's list of names for artist separation once and keeps it. The list covers the
// artist and the alternative artists, split and widened to their groups. As entries are shared
// between folders, the work is not repeated for another folder.
void TDBPlaylistGenerator::PrepareArtistGroups(TItemCacheEntry* ioEntry)
{
    if (ioEntry->ArtistGroups)
        return;
    QStringList names;
    const QString artist = ioEntry->GetItem()->GetArtist();
    // Names are handled in capitals, so that spellings differing in case share one cache key.
    if (!artist.isEmpty())
        names.append(artist.toUpper());
    for (const QString& alternative : std::as_const(ioEntry->AlternativeArtists))
        names.append(alternative.toUpper());
    QStringList groups;
    for (const QString& name : std::as_const(names)) {
        auto found = fArtistGroupCache.constFind(name);
        // The cache key is the whole artist text before splitting, so many items by the same
        // artists cost one split and one group lookup.
        if (found == fArtistGroupCache.constEnd())
            found = fArtistGroupCache.insert(name, ExpandArtistGroups(SplitArtists(name)));
        groups.append(found.value());
    }
    // Set even when there are no names: null means not prepared yet, an empty list means no
    // artist.
    ioEntry->ArtistGroups = MakeRef<TStringsAdapter>(groups);
}

// Penalty for names used too recently, for artists as well as titles. The most recent use among
// the names decides; penalties of several names do not add up. With a separation of 3 hours, 20
// per hour and uses 1 and 2 hours ago, the result is (3 - 1) * 20 = 40.
int TDBPlaylistGenerator::NameSeparationPenalty(const char* iKind, const QStringList& iNames,
                                                const QHash<QString, TDateTime>& iLastUse, qint32 iSeparation,
                                                qint32 iPenaltyPerHour, TDateTime iSlot)
{
    // Built only for the log: picks run this for every candidate.
    const QString kind = fLogging ? QString::fromLatin1(iKind) : QString();
    // Starts one above the separation, which stands for no recent use and gives no penalty if no
    // name lowers it.
    qint64 s = qint64(iSeparation) + 1;
    for (const QString& name : iNames) {
        // A name missing from the table gives time 0, the same as never used.
        const TDateTime lastUse = iLastUse.value(name);
        if (lastUse.Value() > 0) {
            const int d = HoursBetween(lastUse, iSlot);
            if (fLogging)
                WriteLogLineFmt(kind + QStringLiteral(" separation for \"%s\" is %d"), Utf8(name).constData(), d);
            s = std::min<qint64>(s, d);
        } else if (fLogging) {
            WriteLogLineFmt(kind + QStringLiteral(" separation for \"%s\" is <infinite>"), Utf8(name).constData());
        }
    }
    // A distance equal to the separation passes the test but gives 0. The product is formed in 64
    // bits before it is limited.
    const int penalty = iSeparation < s ? 0 : Saturated((iSeparation - s) * iPenaltyPerHour);
    if (fLogging)
        WriteLogLineFmt(kind + QStringLiteral(" separation penalty is %d"), penalty);
    return penalty;
}

// Adds up the penalties for track, artist and title. The track's share is also returned alone,
// because SmartPick's early stop may rely on that part only: it follows the order of the list,
// while the artist and title parts do not. PrepareArtistGroups has to run first.
void TDBPlaylistGenerator::CalculateSeparationPenalty(TItemCacheEntry* iEntry, const TDBSchedulerSettings& iSettings,
                                                      TDateTime iSlot, int& oTrackPenalty, int& oTotal)
{
    // Track.
    oTrackPenalty = 0;
    if (iEntry->LastUse.Value() == 0) {
        WriteLogLine(QStringLiteral("Last use: never"));
        WriteLogLine(QStringLiteral("Track separation is <infinite>"));
    } else {
        const int d = HoursBetween(iEntry->LastUse, iSlot);
        if (fLogging)
            WriteLogLine(QStringLiteral("Last use: ") + Time(iEntry->LastUse));
        WriteLogLineFmt(QStringLiteral("Track separation is %d"), d);
        // Grows by the rate for each hour short of the separation: 12 hours wanted, 10 passed and
        // a rate of 5 give 10.
        if (iSettings.TrackSeparation >= d) {
            oTrackPenalty = Saturated(qint64(iSettings.TrackSeparation - qint64(d)) * iSettings.TrackSeparationPenalty);
            WriteLogLineFmt(QStringLiteral("Track separation penalty is %d"), oTrackPenalty);
        }
    }

    // Artist, over every name of the item's groups.
    const int artistPenalty = NameSeparationPenalty(
        "Artist", iEntry->ArtistGroups ? iEntry->ArtistGroups->ToStringArray() : QStringList(), fArtistCache,
        iSettings.ArtistSeparation, iSettings.ArtistSeparationPenalty, iSlot);

    // Title, the item's own and its alternatives.
    QStringList titles{NormalizeTitle(iEntry->GetItem()->GetTitle())};
    // Alternative titles go through the same normalization as the main one, so that different
    // spellings of a song meet under one key in fTitleCache.
    for (const QString& alternative : std::as_const(iEntry->AlternativeTitles))
        titles.append(NormalizeTitle(alternative));
    const int titlePenalty = NameSeparationPenalty("Title", titles, fTitleCache, iSettings.TitleSeparation,
                                                   iSettings.TitleSeparationPenalty, iSlot);
    // Summed in 64 bits and then limited, so that large settings cannot wrap into a negative
    // total.
    oTotal = Saturated(qint64(oTrackPenalty) + artistPenalty + titlePenalty);
}

// Logs the error and returns an item that carries the message in the playlist. A detail, if given,
// goes to the log line and the item's comment.
TRef<IPlaylistItem> TDBPlaylistGenerator::CreateErrorItem(const QString& iMessage, const QString& iDetail)
{
    if (iDetail.isEmpty())
        WriteLogLine(QStringLiteral("Error: ") + iMessage);
    else
        WriteLogLine(QStringLiteral("Error: ") + iMessage + QStringLiteral(" - ") + iDetail);
    const TRef<IPlaylistItem> item = TErrorPlaylistItem::CreateWithMessage(fInstance, iMessage);
    if (!iDetail.isEmpty())
        item->SetComment(iDetail);
    return item;
}

// Puts an error item in place of oItem; the ID is not used for it.
void TDBPlaylistGenerator::ReplaceInvalidItem(const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem)
{
    Q_UNUSED(iID);
    oItem = CreateErrorItem(iMessage);
}

// Splits an artist text into single names, in capitals and without outer spaces. With the
// separators \"&\" and \"FEAT.\", \"Ann & Bob feat. Cy\" becomes ANN, BOB and CY. The text is in
// capitals before the split, which respects case, so a separator takes effect if it is in capitals
// too.
QStringList TDBPlaylistGenerator::SplitArtists(const QString& iText) const
{
    QStringList parts{iText.toUpper().trimmed()};
    for (const QString& separator : fArtistSeparators) {
        if (separator.isEmpty())
            continue;
        QStringList split;
        // Each separator works on the parts the previous ones left, so different separators can be
        // mixed in one text.
        for (const QString& part : std::as_const(parts))
            split.append(part.split(separator, Qt::SkipEmptyParts));
        parts = split;
    }
    QStringList result;
    for (const QString& part : std::as_const(parts)) {
        const QString trimmed = part.trimmed();
        // Parts made of spaces alone are dropped, as an empty name would link unrelated items.
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

// Replaces a name that belongs to a group by the names of that group and keeps others as they are.
// Using one member thus counts for the separation of the rest. Names may occur twice in the
// result, which does not change the minimum that NameSeparationPenalty takes.
QStringList TDBPlaylistGenerator::ExpandArtistGroups(const QStringList& iNames) const
{
    QStringList result;
    for (const QString& name : iNames) {
        if (const auto group = fArtistGroups.constFind(name); group != fArtistGroups.constEnd())
            result.append(*group.value());
        else if (!name.isEmpty())
            result.append(name);
    }
    return result;
}
