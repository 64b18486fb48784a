// Music blocks, sub-playlists, the decoration of an entry's content and
// the transitions between songs.

#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Generator/DBPlaylistGeneratorFormat.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemCache.h"
#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using GeneratorFormat::Tr;
using GeneratorFormat::TrFmt;

// Block numbers count from 1 while fCurrentMusicTemplateBlocks counts from 0, so an access
// subtracts cFirstBlock: block 16 lives at index 15.
constexpr int cFirstBlock = 1;
constexpr int cLastBlock = 16;
// Upper bound on the picks of one GenerateMusicFill call. Repeating blocks start over when they
// are used up, so without it a fill whose items add no duration would never end.
constexpr int cFillPickLimit = 240;
// One hour as a TDateTime difference, which counts in days.
constexpr double cHour = 1.0 / 24.0;

QString NoItemsLeftMessage(IDBMusicTemplate* iTemplate, int iBlock)
{
    return TrFmt("Music template \"%s\", block %d, has no items left.", qUtf8Printable(iTemplate->GetName()), iBlock);
}

// Reports one step of an operation on the caller's indicator (none: nothing).
void ReportStep(IProgressIndicator* iProgress, const QString& iText)
{
    if (iProgress)
        iProgress->StartProgress()->SetCurrentItem(iText);
}

// The fields a remapped region container hands on to its replacement.
void CopyContainerFields(IPlaylistItem* iSource, IPlaylistItem* iTarget)
{
    // Groups the setters below into one update of the target. Content is not copied here;
    // RemapRegionContainer has filled it before.
    const TUpdateScope update(*iTarget);
    iTarget->SetArtist(iSource->GetArtist());
    iTarget->SetTitle(iSource->GetTitle());
    iTarget->SetItemType(iSource->GetItemType());
    iTarget->GetAttributes()->Assign(iSource->GetAttributes().Get());
    iTarget->SetOptions(iSource->GetOptions());
    // The action lists are copied into the target's own lists, so source and target do not share
    // them.
    iTarget->GetStartActions()->AssignCopy(iSource->GetStartActions().Get());
    iTarget->GetStopActions()->AssignCopy(iSource->GetStopActions().Get());
}

void CopyAdAddress(const IAdContainer* iSource, IAdContainer* iTarget)
{
    iTarget->SetAdDatabase(iSource->GetAdDatabase());
    iTarget->SetAdStation(iSource->GetAdStation());
    iTarget->SetAdSlot(iSource->GetAdSlot());
    iTarget->SetAdBlock(iSource->GetAdBlock());
}

// The timing of a transition element between two songs of timings iPrev
// and iNext.
TTiming TransitionTiming(TTiming iPrev, TTiming iNext)
{
    // The order of the tests is the precedence. Excluded on either side wins over everything, so
    // an excluded song never gets a transition that plays.
    if (iPrev == timExcluded || iNext == timExcluded)
        return timExcluded;
    // Only the following song counts here: when it has to start at a given time or is backtimed
    // itself, the element is timed back from it. With a hard iPrev and a normal iNext the result
    // is timNormal.
    if (iNext == timHard || iNext == timSoft || iNext == timBacktimed)
        return timBacktimed;
    if (iPrev == timFixed || iNext == timFixed)
        return timFixed;
    return timNormal;
}

bool IsMusic(IPlaylistItem* iItem)
{
    return iItem->GetItemType() == pitMusic;
}

// An empty name is no condition and matches each item. A name without a value asks that the
// attribute is present and not empty; with a value the texts must be equal, including case.
bool AttributeMatches(IPlaylistItem* iItem, const QString& iName, const QString& iValue)
{
    if (iName.isEmpty())
        return true;
    const QString actual = iItem->GetAttributes()->GetValue(iName);
    return iValue.isEmpty() ? !actual.isEmpty() : actual == iValue;
}

// The replacement of a sub-playlist's region container under a region
// mapping: with a single number one plain (or advertising) container with
// that region's content, else a region container of the same family whose
// region r holds the old region map[r].
TRef<IPlaylistItem> RemapRegionContainer(IInstanceData* iInstance, IRegionContainerPlaylistItem* iContainer,
                                         const QString& iRegionMapping)
{
    IFactory* factory = iInstance->GetFactory();
    const TByteMap map = ParseByteMap(iRegionMapping);
    // Null for a container without advertising. It selects the family of the replacement, and an
    // advertising one also takes over the address and the mapping.
    const TRef<IAdRegionContainerPlaylistItem> adSource = Query<IAdRegionContainerPlaylistItem>(iContainer);
    const TRef<IPlaylistItem> source = QueryForced<IPlaylistItem>(iContainer);
    TRef<IPlaylistItem> result;

    // Entry 0 of the map stands for the common output. When it is set, the result is no longer a
    // region container, and the other entries of the map are not looked at.
    if (map[0] != 0) {
        // One region's content for every output.
        TRef<IPlaylist> content;
        if (adSource) {
            const TRef<IAdContainerPlaylistItem> created = factory->CreateAdContainerPlaylistItem();
            CopyAdAddress(adSource.Get(), created.Get());
            created->SetRegionMapping(iRegionMapping);
            content = created->GetPlaylist();
            result = QueryForced<IPlaylistItem>(created);
        } else {
            const TRef<IContainerPlaylistItem> created = factory->CreateContainerPlaylistItem();
            content = created->GetPlaylist();
            result = QueryForced<IPlaylistItem>(created);
        }
        // A region without content leaves the new container empty; it still takes the old one's
        // place with its fields.
        if (iContainer->HasContent(map[0]))
            content->AssignCopy(iContainer->GetContent(map[0]).Get());
    } else {
        TRef<IRegionContainerPlaylistItem> created;
        if (adSource) {
            const TRef<IAdRegionContainerPlaylistItem> ad = factory->CreateAdRegionContainerPlaylistItem();
            CopyAdAddress(adSource.Get(), ad.Get());
            ad->SetRegionMapping(iRegionMapping);
            created = ad;
        } else {
            created = factory->CreateRegionContainerPlaylistItem();
        }
        // A region the mapping sends to 0 stays empty: region containers
        // have no content of their own for the common output.
        for (int region = 1; region <= 255; ++region) {
            // The map is read from new to old: with map[3] = 1 the new region 3 gets a copy of the
            // old region 1. One old region can feed several new ones this way. The counter is an
            // int because a quint8 would wrap from 255 to 0 and the loop would not end.
            const quint8 from = map[size_t(region)];
            if (from != 0 && iContainer->HasContent(from))
                created->GetContent(quint8(region))->AssignCopy(iContainer->GetContent(from).Get());
        }
        result = QueryForced<IPlaylistItem>(created);
    }
    CopyContainerFields(source.Get(), result.Get());
    return result;
}

} // namespace

// ---- music blocks ----

void TDBPlaylistGenerator::LoadMusicTemplate()
{
    // Already loaded: the blocks keep their used marks, so successive music entries continue where
    // the previous one stopped instead of starting the template again.
    if (fCurrentMusicTemplate)
        return;
    if (fCurrentMusicTemplateID.isEmpty())
        throw EMessage(Tr("No music template was specified"));
    const TRef<IDBMusicTemplate> musicTemplate = GetMusicTemplate(fCurrentMusicTemplateID);
    for (int block = cFirstBlock; block <= cLastBlock; ++block) {
        TMusicTemplateBlockInfo& info = fCurrentMusicTemplateBlocks[size_t(block - cFirstBlock)];
        info.Items = musicTemplate->GetBlockConfig(block);
        info.BlockSource = info.Items->GetSource();
        info.BlockMode = info.Items->GetMode();
        // The used marks belong to the entries of the former template and must not carry over to
        // the new configuration.
        info.ResetUsedItems();
    }
    // The imported playlists are keyed by block number alone, so those of another template would
    // be taken for this one's.
    fImportedPlaylists.clear();
    // Set last: if anything above raises, the template still counts as not loaded and the next
    // music entry tries again.
    fCurrentMusicTemplate = musicTemplate;
}

// Takes the next song of a block, from its imported playlist or from its own entries. False means
// that the block has nothing left; a failed pick still returns true, with an error item.
// LoadMusicTemplate must have run. With iSingle false a block is never started over, which is what
// lets GenerateMusicBlock come to an end.
bool TDBPlaylistGenerator::PickFromMusicBlock(int iBlock, bool iSingle, IProgressIndicator* iProgress, bool& oRandom,
                                              bool& oReset, int& oIndex, TRef<IPlaylistItem>& oCloser,
                                              TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oItem,
                                              double iMaxDuration, bool iRandomOrder, bool iRaiseWhenEmpty)
{
    oItem.Reset();
    oOpener.Reset();
    oCloser.Reset();
    oRandom = false;
    oReset = false;
    oIndex = -1;
    // Checked before the array access below, which has no bounds check of its own.
    if (iBlock < cFirstBlock || iBlock > cLastBlock)
        throw EMessage(TrFmt("Invalid block number: %d", iBlock));
    TMusicTemplateBlockInfo& info = fCurrentMusicTemplateBlocks[size_t(iBlock - cFirstBlock)];

    if (info.BlockSource == msExternal || info.BlockSource == msHybrid) {
        try {
            // The import runs once per block; after that the cached playlist shrinks with each
            // pick. An import that raises stores nothing, so the next pick of the block tries it
            // again.
            TRef<IPlaylist> imported = fImportedPlaylists.value(iBlock);
            if (!imported) {
                imported = GetImportManager(fCurrentMusicTemplate.Get()).GetPlaylist(iBlock, 0, fCurrentSlot);
                fImportedPlaylists.insert(iBlock, imported);
            }
            if (imported->GetCount() > 0) {
                // The reference is taken before the deletion and keeps the item alive. Imported
                // songs leave oIndex at -1 and have no opener or closer.
                oItem = imported->GetItem(0);
                imported->Delete(0);
                ReportStep(iProgress, oItem->GetTitle());
                return true;
            }
            // Raised inside the try: for an external block it goes on to the caller, for a hybrid
            // block it ends in the handler below, which turns to the block's own entries.
            if (iRaiseWhenEmpty)
                throw EMessage(NoItemsLeftMessage(fCurrentMusicTemplate.Get(), iBlock));
            return false;
        } catch (const std::exception& e) {
            // An external block has no other source, so its error ends the pick. A hybrid block
            // logs it and goes on with the code after the handler.
            if (info.BlockSource == msExternal)
                throw;
            const auto* own = dynamic_cast<const Exception*>(&e);
            WriteLogLine(own ? own->Message() : QString::fromUtf8(e.what()));
            WriteLogLine(QStringLiteral("Fallback to internal scheduling"));
        }
    }

    // Checked only after the import part, so a block served from an imported playlist is not bound
    // by this mode.
    if (!iSingle && info.BlockMode == mbmRandom)
        throw EMessage(
            Tr("Mode \"Random\" and \"Music block\" are not compatible. Use \"Fill with music\" instead."));
    // Random and the two repeating modes begin a new round when a single song is asked for. oReset
    // tells the caller, since GenerateMusicFill must keep the rounds apart.
    if (info.IsUsedUp() && iSingle
        && (info.BlockMode == mbmRandom || info.BlockMode == mbmExactRepeat || info.BlockMode == mbmOrderRandomRepeat)) {
        oReset = true;
        info.ResetUsedItems();
    }
    // Reached after a possible reset, so this is a block in a mode that does not repeat, or a
    // caller that wants the whole block just once.
    if (info.IsUsedUp()) {
        if (iRaiseWhenEmpty)
            throw EMessage(NoItemsLeftMessage(fCurrentMusicTemplate.Get(), iBlock));
        return false;
    }

    const auto random = [this](int iCount) { return Random(iCount); };
    int index = 0;
    switch (info.BlockMode) {
    case mbmRandom:
        index = info.GetRandomUnused(random);
        oRandom = true;
        break;
    case mbmExact:
    case mbmExactRepeat:
        index = info.GetNextUnused();
        break;
    case mbmOrderRandom:
    case mbmOrderRandomRepeat:
        // A caller that sets iRandomOrder gets the entries in random sequence and has to put the
        // songs back into template order by oIndex, as GenerateMusicFill does. Others simply get
        // the next unused entry.
        index = iRandomOrder ? info.GetRandomUnused(random) : info.GetNextUnused();
        break;
    }
    oIndex = index;

    const TRef<IDBMusicBlockConfigItem> entry = info.Items->GetItem(index);
    // The caller's limit applies only to entries that must not overrun; the others pass 0.0, as
    // callers without a limit do. It reaches folder picks only: a specific item is taken whatever
    // its length.
    const double maxDuration = entry->GetNoOverrun() ? iMaxDuration : 0.0;
    bool success = false;
    if (entry->GetMode() == imSpecificItem) {
        success = fPlaylistItemCache->CreatePlaylistItemEx(entry->GetItem(), oItem);
    } else {
        const QString folder = entry->GetFolder();
        ReportStep(iProgress, TrFmt("Pick item from folder %s", qUtf8Printable(FolderName(folder))));
        success = PickFromFolder(folder, entry->GetRecursive(), entry->GetItemType(), entry->GetAttributes().Get(),
                                 entry->GetSoftAttributeFilters(), QString(), false, 0.0, maxDuration, fCurrentSlot,
                                 oItem, oOpener, oCloser, nullptr);
    }
    if (success) {
        // An opener or closer named by the entry replaces the one the folder pick delivered; an
        // empty ID leaves the folder's in place. A failed pick gets neither.
        if (const QString opener = entry->GetOpener(); !opener.isEmpty())
            oOpener = fPlaylistItemCache->CreatePlaylistItem(opener);
        if (const QString closer = entry->GetCloser(); !closer.isEmpty())
            oCloser = fPlaylistItemCache->CreatePlaylistItem(closer);
    }
    // A failed pick uses the entry up too: its error item is the song.
    info.UsedItems[size_t(index)] = true;
    // True even when the pick failed, so a loop over the block moves on to the next entry instead
    // of taking the block for empty.
    return true;
}

void TDBPlaylistGenerator::GenerateMusicOneSong(IMusicOneSongDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                                                IDBPlaylistGeneratorPlaylist* ioSelection)
{
    LoadMusicTemplate();
    bool random = false;
    bool reset = false;
    int index = -1;
    TRef<IPlaylistItem> item, opener, closer;
    // The result needs no test: with iRaiseWhenEmpty set, an empty block raises instead of
    // returning false. A duration of 0.0 sets no limit on the song.
    PickFromMusicBlock(iEntry->GetBlock(), true, iProgress, random, reset, index, closer, opener, item, 0.0, false,
                       true);
    AppendPick(ioSelection, opener.Get(), item.Get(), closer.Get());
}

void TDBPlaylistGenerator::GenerateMusicBlock(IMusicBlockDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                                              IDBPlaylistGeneratorPlaylist* ioSelection)
{
    LoadMusicTemplate();
    const int block = iEntry->GetBlock();
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);
    const TRef<IProgressIndicatorAccess> access = progress->StartProgress();
    // Ends because each pick marks an entry as used or removes an imported song, and iSingle false
    // rules out a new round.
    for (;;) {
        access->SetCurrentItem(TrFmt("Get song from music block %d", block));
        bool random = false;
        bool reset = false;
        int index = -1;
        TRef<IPlaylistItem> item, opener, closer;
        if (!PickFromMusicBlock(block, false, nullptr, random, reset, index, closer, opener, item, 0.0, false, false))
            break;
        AppendPick(ioSelection, opener.Get(), item.Get(), closer.Get());
    }
    // Runs once the block is complete, since the rules look at the songs before and after each
    // gap.
    AddTransitions(ioSelection, fCurrentMusicTemplate->GetTransitionRules().Get(), nullptr);
}

void TDBPlaylistGenerator::GenerateMusicFill(IMusicFillDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                                             IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget)
{
    LoadMusicTemplate();
    const int block = iEntry->GetBlock();
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);
    const TRef<IProgressIndicatorAccess> access = progress->StartProgress();

    // The entry indices of the current round in their playlist order; each
    // pick occupies three places (opener, item, closer), stand-ins keeping
    // the places of a missing opener or closer.
    QList<int> order;
    int roundStart = 0;
    int picks = 0;
    // The duration is measured again before each pick, so the last song may run past the target
    // unless its entry forbids overruns.
    while (ioSelection->GetEffectiveDuration() < iTarget && ioSelection->GetEndTime() != TDateTime(-1)) {
        // Only a fill that still has time left after its last pick failed.
        if (picks >= cFillPickLimit) {
            AppendSelectionItem(ioSelection, CreateErrorItem(Tr("Fill limit reached, giving up")).Get());
            break;
        }
        // What is left to fill; PickFromMusicBlock uses it as the limit for entries that must not
        // overrun.
        const double remaining = iTarget - ioSelection->GetEffectiveDuration();
        access->SetCurrentItem(TrFmt("Get song from music block %d", block));
        bool random = false;
        bool reset = false;
        int index = -1;
        TRef<IPlaylistItem> item, opener, closer;
        if (!PickFromMusicBlock(block, true, nullptr, random, reset, index, closer, opener, item, remaining, true,
                                false))
            break;
        // The block started over. Earlier rounds are final and the new one goes behind them;
        // sorting across rounds would put the repeats of one entry next to each other.
        if (reset) {
            roundStart = ioSelection->GetCount();
            order.clear();
        }
        int position = int(order.size());
        if (random) {
            // Random mode has no template order to restore, so the song goes to any of the size +
            // 1 gaps of the round, both ends included.
            position = std::min(int(order.size()), Random(int(order.size()) + 1));
        } else {
            // Finds the first used entry with a higher index, which keeps the round in template
            // order. With order 2, 5 and a new index 4 the position is 1. Imported songs all carry
            // -1 and so line up in the sequence they were picked.
            const auto later = std::find_if(order.begin(), order.end(), [&](int iUsed) { return iUsed > index; });
            position = int(later - order.begin());
        }
        order.insert(position, index);
        // Each pick before this one fills exactly three places: with roundStart 6 and position 1
        // the opener goes to 9, the song to 10 and the closer to 11.
        const int at = roundStart + 3 * position;
        const auto place = [&](int iOffset, const TRef<IPlaylistItem>& iItem) {
            if (iItem)
                InsertSelectionItem(ioSelection, at + iOffset, iItem.Get());
            else
                ioSelection->Insert(at + iOffset, CreateAutoRemovePlaylistItem(fInstance).Get());
        };
        place(0, opener);
        place(1, item);
        place(2, closer);
        ++picks;
    }
    {
        const TUpdateScope update(*ioSelection);
        for (int i = ioSelection->GetCount() - 1; i >= 0; --i)
            if (Supports<IAutoRemovePlaylistItem>(ioSelection->GetItem(i)))
                ioSelection->Delete(i);
    }
    AddTransitions(ioSelection, fCurrentMusicTemplate->GetTransitionRules().Get(), nullptr);
}

// ---- sub-playlists ----

QString TDBPlaylistGenerator::GetSubPlaylistCacheKey(ISubPlaylistDBTemplateItem* iEntry) const
{
    const QString separator = QStringLiteral("###");
    // Hour offset and region mapping are part of the key because FetchSubPlaylist works both into
    // the playlist it stores, so entries that differ in them cannot share one.
    return MD5HexUTF8(iEntry->GetStation() + separator + QString::number(iEntry->GetSubPlaylist()) + separator
                      + QString::number(iEntry->GetHourOffset()) + separator + iEntry->GetRegionMapping());
}

// Returns the cached playlist itself, not a copy. Callers that remove items from it thereby decide
// what later entries with the same key still find.
TRef<IPlaylist> TDBPlaylistGenerator::FetchSubPlaylist(ISubPlaylistDBTemplateItem* iEntry)
{
    const QString key = GetSubPlaylistCacheKey(iEntry);
    // A resetting entry skips the lookup and loads the playlist anew; the insert at the end then
    // replaces the partly used one for later entries too.
    if (!iEntry->GetReset())
        if (const TRef<IPlaylist> cached = fSubPlaylistCache.value(key))
            return cached;

    const QString station = iEntry->GetStation().isEmpty() ? fStation : iEntry->GetStation();
    const int hourOffset = iEntry->GetHourOffset();
    const QString regionMapping = iEntry->GetRegionMapping();
    TPlaylistVersionInfo version;
    const TRef<IPlaylist> playlist =
        fDBAccess->GetPlaylist(fCurrentSlot + hourOffset * cHour, station, iEntry->GetSubPlaylist(), version);
    {
        const TUpdateScope update(*playlist);
        // Moves the times from the hour the playlist was loaded for to the current slot. With
        // offset -1 in the 10:00 slot the 9:00 playlist is loaded, and a fixed time of 9:15
        // becomes 9:15 - (-1 h) = 10:15.
        if (hourOffset != 0)
            for (int i = 0; i < playlist->GetCount(); ++i) {
                const TRef<IPlaylistItem> item = playlist->GetItem(i);
                const TTiming timing = item->GetTiming();
                if (timing == timHard || timing == timSoft)
                    item->SetFixTime(item->GetFixTime() - hourOffset * cHour);
                // Advertising containers carry their own slot. It is shifted before the remapping
                // below, which copies the advertising address into the replacement.
                if (const TRef<IAdContainer> ad = Query<IAdContainer>(item))
                    ad->SetAdSlot(ad->GetAdSlot() - hourOffset * cHour);
            }
        if (!regionMapping.isEmpty())
            for (int i = 0; i < playlist->GetCount(); ++i)
                if (const TRef<IRegionContainerPlaylistItem> regional =
                        Query<IRegionContainerPlaylistItem>(playlist->GetItem(i))) {
                    // The replacement is built completely before the old container leaves the
                    // list, and then goes to the same index, so the order and the loop counter
                    // stay valid. Only containers at the top level are remapped.
                    const TRef<IPlaylistItem> remapped = RemapRegionContainer(fInstance, regional.Get(), regionMapping);
                    playlist->Delete(i);
                    playlist->Insert(i, remapped.Get());
                }
    }
    fSubPlaylistCache.insert(key, playlist);
    return playlist;
}

void TDBPlaylistGenerator::GenerateSubPlaylistContainer(ISubPlaylistContainerDBTemplateItem* iEntry,
                                                        IDBPlaylistGeneratorPlaylist* ioSelection)
{
    const TRef<IPlaylist> fetched = FetchSubPlaylist(iEntry);
    const TRef<IContainerPlaylistItem> container = fInstance->GetFactory()->CreateContainerPlaylistItem();
    // A copy, because the fetched playlist is emptied further down.
    container->GetPlaylist()->AssignCopy(fetched.Get());
    QString title = iEntry->GetTitle();
    const int number = iEntry->GetSubPlaylist();
    // Without a title of its own the container takes the sub-playlist's name; a number outside the
    // list leaves the title empty.
    if (title.isEmpty() && number >= 0 && number < fSubPlaylists.size())
        title = fSubPlaylists.at(number);
    container->SetTitle(title);
    container->SetArtist(iEntry->GetArtist());
    if (iEntry->GetItemType() != pitUnknown)
        container->SetItemType(iEntry->GetItemType());
    // Later entries of the slot with the same sub-playlist get nothing more.
    if (fetched->GetCount() > 0)
        fetched->DeleteRange(0, fetched->GetCount() - 1);
    AppendSelectionItem(ioSelection, QueryForced<IPlaylistItem>(container).Get());
}

void TDBPlaylistGenerator::GenerateNextFromSubPlaylist(INextFromSubPlaylistDBTemplateItem* iEntry,
                                                       IDBPlaylistGeneratorPlaylist* ioSelection)
{
    const TRef<IPlaylist> fetched = FetchSubPlaylist(iEntry);
    if (fetched->GetCount() == 0)
        throw EMessage(TrFmt("Sub-playlist %d is empty.", int(iEntry->GetSubPlaylist())));
    // Held by reference across the deletion. The item itself moves to the selection, so the next
    // entry with the same key gets the following one.
    const TRef<IPlaylistItem> item = fetched->GetItem(0);
    fetched->Delete(0);
    AppendSelectionItem(ioSelection, item.Get());
}

void TDBPlaylistGenerator::GenerateAllFromSubPlaylist(IAllFromSubPlaylistDBTemplateItem* iEntry,
                                                      IDBPlaylistGeneratorPlaylist* ioSelection)
{
    // The fetched playlist keeps its items, so the selection gets copies: an
    // item is never in two playlists at once.
    const TRef<IPlaylist> fetched = FetchSubPlaylist(iEntry);
    for (int i = 0; i < fetched->GetCount(); ++i)
        AppendSelectionItem(ioSelection, QueryForced<IPlaylistItem>(fetched->GetItem(i)->Clone()).Get());
}

// ---- decoration ----

void TDBPlaylistGenerator::PostprocessSelection(IDBPlaylistGeneratorPlaylist* ioSelection, IDBTemplateItem* iEntry,
                                                bool iDSTShift)
{
    // An entry without content gets no decoration either, not even its opener and closer. The code
    // below relies on there being an item 0.
    if (ioSelection->GetCount() == 0)
        return;
    const double shift = iDSTShift ? cHour : 0.0;
    const TDBTemplateItemOptions options = iEntry->GetOptions();
    // An ID of "0" means no item, just like an empty one.
    const auto isItemID = [](const QString& iID) { return !iID.isEmpty() && iID != QLatin1String("0"); };

    // Opener and closer come first among the steps, so that log variables, filler, container,
    // timing and float option cover them too.
    if (const QString opener = iEntry->GetOpener(); isItemID(opener))
        InsertSelectionItem(ioSelection, 0, fPlaylistItemCache->CreatePlaylistItem(opener).Get());
    if (const QString closer = iEntry->GetCloser(); isItemID(closer))
        AppendSelectionItem(ioSelection, fPlaylistItemCache->CreatePlaylistItem(closer).Get());

    if (options.Contains(tioExpandLogVariables))
        for (int i = 0; i < ioSelection->GetCount(); ++i) {
            const TRef<IPlaylistItem> item = ioSelection->GetItem(i);
            bool changed = false;
            // Only items whose texts really changed are marked as customized.
            item->ExpandVariables(fCurrentSlot, changed);
            if (changed)
                item->SetCustomized(true);
        }

    TRef<IPlaylistItem> filler;
    // A filler item takes precedence over a filler folder. From a folder pick only the item is
    // used; its opener and closer are dropped.
    if (const QString fillerItem = iEntry->GetRegionContainerFillerItem(); !fillerItem.isEmpty()) {
        filler = CreateItemFromID(fillerItem);
    } else if (const QString fillerFolder = iEntry->GetRegionContainerFillerFolder(); !fillerFolder.isEmpty()) {
        TRef<IPlaylistItem> opener, closer;
        const TRef<IStrings> noAttributes = MakeRef<TStringsAdapter>();
        PickFromFolder(fillerFolder, false, pitUnknown, noAttributes.Get(), {}, QString(), false, 0.0, 0.0,
                       fCurrentSlot, filler, opener, closer, nullptr);
    }
    if (filler) {
        // Collected first: the walk holds the items' read locks.
        QList<TRef<IRegionContainerPlaylistItem>> regionContainers;
        for (int i = 0; i < ioSelection->GetCount(); ++i)
            ioSelection->GetItem(i)->Traverse(
                [&](IPlaylistItem* iItem) {
                    if (TRef<IRegionContainerPlaylistItem> regional = Query<IRegionContainerPlaylistItem>(iItem))
                        regionContainers.append(std::move(regional));
                },
                true);
        for (const TRef<IRegionContainerPlaylistItem>& regional : regionContainers) {
            const TUpdateScope update(*regional);
            // Each container gets its own clone, since one item cannot belong to several
            // containers.
            regional->SetFiller(QueryForced<IPlaylistItem>(filler->Clone()).Get());
            // A fade-in filler setting is kept; any other method becomes fade-out, so that the
            // filler is really used.
            if (regional->GetAutoFillMethod() != afmFillerFadeIn)
                regional->SetAutoFillMethod(afmFillerFadeOut);
            regional->SetCustomized(true);
        }
    }

    // The count includes the opener and closer added above: a single song with an opener already
    // makes two and goes into a container.
    if (options.Contains(tioContainerAlways) || (options.Contains(tioContainerIfMany) && ioSelection->GetCount() >= 2)) {
        const TRef<IContainerPlaylistItem> container = fInstance->GetFactory()->CreateContainerPlaylistItem();
        // The copy has to be made before the selection is cleared.
        container->GetPlaylist()->AssignCopy(ioSelection);
        const TUpdateScope update(*ioSelection);
        ioSelection->DeleteRange(0, ioSelection->GetCount() - 1);
        // Added directly rather than through AppendSelectionItem: the contents were counted when
        // they entered the selection and would count twice.
        ioSelection->Add(QueryForced<IPlaylistItem>(container).Get());
    }

    // From here on a selection that was wrapped consists of the container alone, so timing and
    // float option apply to it and not to the items inside.
    const bool resetTiming = options.Contains(tioResetTiming);
    switch (const TTiming timing = iEntry->GetTiming()) {
    case timHard:
    case timSoft: {
        // A fixed start applies to the first item only; the items after it follow on.
        const TRef<IPlaylistItem> first = ioSelection->GetItem(0);
        const TUpdateScope update(*first);
        first->SetTiming(timing);
        // The entry's time is relative to the slot, and TimePart drops the date. In the 23:00 slot
        // an entry time of 0:15 gives 23:15; with the shift of one hour it is 24:15, stored as
        // 0:15.
        first->SetFixTime((iEntry->GetFixTime() + fCurrentSlot.Value() + shift).TimePart());
        // Without a time frame in the entry the item keeps its own.
        if (iEntry->GetFixTimeFrame() > 0) {
            first->SetFixTimeFrame(iEntry->GetFixTimeFrame());
            first->SetCustomized(true);
        }
        ioSelection->GetSchedulerMetadata(0)->SetResetTiming(resetTiming);
        break;
    }
    case timBacktimed:
    case timFixed:
    case timExcluded:
        for (int i = 0; i < ioSelection->GetCount(); ++i) {
            ioSelection->GetItem(i)->SetTiming(timing);
            ioSelection->GetSchedulerMetadata(i)->SetResetTiming(resetTiming);
        }
        break;
    // Normal means no instruction: the items keep the timing they came with, and their metadata is
    // left alone.
    case timNormal:
        break;
    }

    if (options.Contains(tioPreventFloat))
        for (int i = 0; i < ioSelection->GetCount(); ++i) {
            const TRef<IPlaylistItem> item = ioSelection->GetItem(i);
            const TUpdateScope update(*item);
            // Adds the flag to the item's options and leaves its other options as they are.
            item->SetOptions(item->GetOptions().Include(pioPreventFloat));
            item->SetCustomized(true);
        }
}

// ---- transitions ----

void TDBPlaylistGenerator::AddTransitions(IPlaylist* ioPlaylist, IDBTransitionRuleList* iRules,
                                          IProgressIndicator* iProgress)
{
    // Without a rule list the count is 0 and the walk below inserts nothing.
    const int ruleCount = iRules ? iRules->GetCount() : 0;
    const TRef<IProgressIndicatorAccess> access = iProgress && ruleCount > 0 ? iProgress->StartProgress() : nullptr;
    int counter = 0; // songs since the last transition or non-music item
    TRef<IPlaylistItem> prev;
    const TRef<IStrings> noAttributes = MakeRef<TStringsAdapter>();
    // Counts the unbroken run of songs from iFrom on, including the song at iFrom: the song about
    // to play already satisfies a minimum of 1.
    const auto musicAhead = [&](int iFrom) {
        int count = 0;
        while (iFrom + count < ioPlaylist->GetCount() && IsMusic(ioPlaylist->GetItem(iFrom + count).Get()))
            ++count;
        return count;
    };
    // The count is read again on each turn because inserted transitions lengthen the playlist.
    for (int i = 0; i < ioPlaylist->GetCount(); ++i) {
        const TRef<IPlaylistItem> item = ioPlaylist->GetItem(i);
        if (!IsMusic(item.Get())) {
            // Error items are transparent: a failed pick does not break a run of songs.
            if (!Supports<IErrorPlaylistItem>(item)) {
                // Any other non-music item, an opener or closer included, separates the songs, so
                // the next song starts a new run and gets no transition before it.
                counter = 0;
                prev.Reset();
            }
            continue;
        }
        bool inserted = false;
        // A counter of 0 means the first song of a run, which has nothing to go over from. The
        // rules are tried in list order and the first one that delivers an element ends the
        // search.
        for (int r = 0; counter > 0 && r < ruleCount && !inserted; ++r) {
            const TRef<IDBTransitionRule> rule = iRules->GetItem(r);
            const QString folder = rule->GetFolder();
            if (counter < rule->GetMusicItemCount() || folder.isEmpty())
                continue;
            if (rule->GetMinAheadCount() > 0 && musicAhead(i) < rule->GetMinAheadCount())
                continue;
            // The first condition looks at the song before the gap, the second one at the song
            // after it.
            if (!rule->GetItem1AttributeName().isEmpty()
                && (!prev || !AttributeMatches(prev.Get(), rule->GetItem1AttributeName(), rule->GetItem1AttributeValue())))
                continue;
            if (!AttributeMatches(item.Get(), rule->GetItem2AttributeName(), rule->GetItem2AttributeValue()))
                continue;
            if (access)
                access->SetCurrentItem(TrFmt("Pick item from folder %s", qUtf8Printable(FolderName(folder))));
            TRef<IPlaylistItem> element, opener, closer;
            // The artist is that of the following song. When the pick fails, its error item is
            // discarded and the next rule gets its chance.
            if (!PickFromFolder(folder, rule->GetRecursive(), pitUnknown, noAttributes.Get(), {}, item->GetArtist(),
                                rule->GetMatchArtist(), 0.0, 0.0, fCurrentSlot, element, opener, closer, nullptr))
                continue;
            const TTiming timing = TransitionTiming(prev ? prev->GetTiming() : timNormal, item->GetTiming());
            for (const TRef<IPlaylistItem>& part : {opener, element, closer}) {
                if (!part)
                    continue;
                // The timing is set on a copy, so the picked part itself stays unchanged.
                const TRef<IPlaylistItem> copy = QueryForced<IPlaylistItem>(part->Clone());
                copy->SetTiming(timing);
                // Each insertion pushes the song back by one, and i follows it. With the song at 4
                // and all three parts present they land at 4, 5 and 6, and i ends at 7, on the
                // song again, so the walk does not visit the inserted parts.
                InsertSelectionItem(ioPlaylist, i, copy.Get());
                ++i;
            }
            inserted = true;
        }
        // After a transition the current song is already the first of the new count. With a rule
        // for 2 songs, transitions come before songs 3, 5 and 7 of a run.
        counter = inserted ? 1 : counter + 1;
        prev = item;
    }
}

TPlaylistImportManager& TDBPlaylistGenerator::GetImportManager(IDBMusicTemplate* iTemplate)
{
    // Looks up or creates the slot for this template object; the key is its address, not its ID.
    // If construction raises, the slot stays null and the next call tries again. The returned
    // reference remains valid while further managers are added, as the map holds them by pointer.
    std::unique_ptr<TPlaylistImportManager>& manager = fImportManagerCache[iTemplate];
    if (!manager)
        manager = std::make_unique<TPlaylistImportManager>(fInstance, Query<IItemLookup>(fDBAccess).Get(),
                                                           iTemplate->GetImportSettings().Get());
    return *manager;
}
