// The generation of one slot: the passes over the hour template and the
// content of each entry kind.

#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Generator/DBPlaylistGeneratorFormat.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemCache.h"
#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

#include <QCoreApplication>

namespace {

using GeneratorFormat::Tr;
using GeneratorFormat::TrFmt;

// Picks that a random fill may make before it gives up.
constexpr int cMaxFillPicks = 240;
const QString cSeparatorLine(80, u'=');
// Key of the attribute in which start-of-hour and end-of-hour placeholders carry the time of their
// slot.
const QString cSlotAttribute = QStringLiteral("$PLAYLISTSLOT");

// The slot to the minute for the log header; an invalid slot gives an empty text.
QString SlotText(TDateTime iValue)
{
    return iValue.IsValid() ? iValue.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

// The items of a playlist as they are now.
QList<TRef<IPlaylistItem>> ItemsOf(IPlaylist* iPlaylist)
{
    // The count and the reads share one read lock, so the indexes stay valid throughout. The
    // caller gets its own list and can insert elsewhere without holding the lock on the source.
    QList<TRef<IPlaylistItem>> result;
    TListReadLock lock(iPlaylist);
    const int count = iPlaylist->GetCount();
    result.reserve(count);
    for (int index = 0; index < count; ++index)
        result.append(iPlaylist->GetItem(index));
    return result;
}

// A marker the timing calculation anchors the fill at.
TRef<IPlaylistItem> NewMarker(IInstanceData* iInstance, TDateTime iFixTime)
{
    // Hard timing and a fixed time belong together here: they make the empty item an anchor.
    // Callers pass only the time of day, and the generation deletes its markers again before
    // replacements and transitions run.
    const TRef<IPlaylistItem> marker = iInstance->GetFactory()->CreateDummyPlaylistItem();
    const TUpdateScope update(*marker);
    marker->SetTiming(timHard);
    marker->SetFixTime(iFixTime);
    return marker;
}

// Text for the error item that takes the place of a failed entry. The message of an Exception is
// taken as it is; only for other types are the bytes of what() decoded, as UTF-8.
QString ExceptionText(const std::exception& iError)
{
    if (const auto* error = dynamic_cast<const Exception*>(&iError))
        return error->Message();
    return QString::fromUtf8(iError.what());
}

// GET of a template of iKind ("hour", "music", "transitions") for the
// database's default station; failures pass.
TRef<IPersistentStorage> RequestTemplate(IDBAccess* iDatabase, const char* iKind, const QString& iID)
{
    // Kind "music" and ID "12" ask for /templates/music/items/12. The parameter list is passed
    // empty.
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    return iDatabase->ProcessRequestForStation(QStringLiteral("GET"),
                                               QStringLiteral("/templates/%1/items/%2").arg(QLatin1String(iKind), iID),
                                               iDatabase->GetDefaultStation(), parameters.Get(), nullptr, nullptr);
}

// Removes the guard's entry however the generation ends.
class TTemplateInUseScope
{
public:
    TTemplateInUseScope(QHash<QString, bool>& ioInUse, const QString& iID)
        : fInUse(ioInUse)
        , fID(iID)
    {
        // The caller must have checked that the ID is not in the hash yet. A second scope for the
        // same ID would remove the entry at its own end while the outer generation still needs it.
        fInUse.insert(fID, true);
    }
    ~TTemplateInUseScope() { fInUse.remove(fID); }
    // A copy would remove the entry in its destructor while the original is still in use, so
    // copying is ruled out.
    TTemplateInUseScope(const TTemplateInUseScope&) = delete;
    TTemplateInUseScope& operator=(const TTemplateInUseScope&) = delete;

private:
    // Held by reference, so the hash must outlive the scope.
    QHash<QString, bool>& fInUse;
    QString fID;
};

} // namespace

// ---- one slot ----

TRef<IPlaylist> TDBPlaylistGenerator::GenerateSinglePlaylist(const QString& iTemplateID,
                                                             const QString& iMusicTemplateID,
                                                             const QString& iTransitionTemplateID, TDateTime iSlot,
                                                             double iTargetDuration, IProgressIndicator* iProgress)
{
    // Sets up the state that belongs to one slot and drops what the previous slot left in the
    // import and sub-playlist caches. The template caches are not touched and serve later slots
    // too. Includes enter at GenerateTemplate instead, so they share this slot, its music template
    // and its caches.
    fCurrentSlot = iSlot;
    fCurrentMusicTemplateID = iMusicTemplateID;
    fCurrentMusicTemplate = TRef<IDBMusicTemplate>();
    fImportedPlaylists.clear();
    fSubPlaylistCache.clear();
    return GenerateTemplate(iTemplateID, iTransitionTemplateID, iTargetDuration, iProgress);
}

TRef<IPlaylist> TDBPlaylistGenerator::GenerateTemplate(const QString& iTemplateID, const QString& iTransitionTemplateID,
                                                       double iTargetDuration, IProgressIndicator* iProgress)
{
    if (iTemplateID.isEmpty())
        throw EMessage(Tr("Template ID was not specified"));
    // Only templates still being generated count, so including the same one twice in a row is
    // fine. If A includes B and B includes A, the inner request for A throws while B is generated.
    if (fHourTemplatesInUse.contains(iTemplateID))
        throw EMessage(Tr("Recursion detected during include"));
    // The scope lives until the call below has returned or thrown, so a failed template can be
    // generated again later.
    const TTemplateInUseScope inUse(fHourTemplatesInUse, iTemplateID);
    return InternalGenerateSinglePlaylist(iTemplateID, iTransitionTemplateID, iTargetDuration, iProgress);
}

// Swaps each item whose title matches a replacement entry for the content of that entry, and
// searches the playlists inside the items that do not match. iOutermost is null for the top list;
// in nested lists it is the top-level item that holds them. It runs after the fills, so items
// picked by a fill can be replaced as well.
void TDBPlaylistGenerator::ReplaceTitles(IPlaylist* ioPlaylist, IPlaylistItem* iOutermost,
                                         const QList<TRef<IDBTemplateItem>>& iReplaceItems,
                                         const std::function<void(const QString&)>& iReport,
                                         IProgressIndicator* iIndicator, bool iDSTShift)
{
    int index = 0;
    while (index < ioPlaylist->GetCount()) {
        const TRef<IPlaylistItem> item = ioPlaylist->GetItem(index);
        const QString title = item->GetTitle();
        TRef<IDBTemplateItem> entry;
        // The comparison is exact, and the first entry in template order wins when several name
        // the same title.
        for (const TRef<IDBTemplateItem>& candidate : iReplaceItems)
            if (candidate->GetReplaceTitle() == title) {
                entry = candidate;
                break;
            }
        if (entry) {
            iReport(entry->GetSummary());
            // The new content is generated before the old item is deleted. An exception therefore
            // leaves the list as it was at this point; it is not caught here and ends the
            // generation of this template.
            const TRef<IDBPlaylistGeneratorPlaylist> selection = NewWorkingPlaylist();
            GenerateTemplateItem(entry.Get(), iIndicator, selection.Get(), 0);
            PostprocessSelection(selection.Get(), entry.Get(), iDSTShift);
            const int count = selection->GetCount();
            {
                const TUpdateScope update(*ioPlaylist);
                ioPlaylist->Delete(index);
                ioPlaylist->InsertList(index, selection.Get(), true);
            }
            // A change deep inside a container marks the item at the top level as customized. A
            // replacement in the top list itself has no such item to mark.
            if (iOutermost)
                iOutermost->SetCustomized(true);
            // Steps over the new items, so one that bears the replaced title itself is not
            // replaced again without end. With index 3 and two new items the walk goes on at 5;
            // with an empty selection it stays at 3, where the next item now stands.
            index += count;
            continue;
        }
        // At the top level the item itself becomes the outermost one; deeper levels hand on the
        // one they were given.
        IPlaylistItem* outermost = iOutermost ? iOutermost : item.Get();
        if (const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(item.Get()))
            ReplaceTitles(container->GetPlaylist().Get(), outermost, iReplaceItems, iReport, iIndicator, iDSTShift);
        else if (const TRef<IContainerLikePlaylistItem> holder = Query<IContainerLikePlaylistItem>(item.Get()))
            ReplaceTitles(holder->GetPlaylist().Get(), outermost, iReplaceItems, iReport, iIndicator, iDSTShift);
        else if (const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(item.Get())) {
            // Regions count from 1. All possible regions are looked at, not just the active ones,
            // and HasContent is asked before the content is fetched.
            for (int region = 1; region <= cDBTemplateMaxRegion; ++region)
                if (regions->HasContent(static_cast<quint8>(region)))
                    ReplaceTitles(regions->GetContent(static_cast<quint8>(region)).Get(), outermost, iReplaceItems,
                                  iReport, iIndicator, iDSTShift);
        }
        ++index;
    }
}

void TDBPlaylistGenerator::RunPostprocessingScript(const QString& iScript, IPlaylist* ioPlaylist)
{
    ISystemLog* systemLog = fInstance->GetSystemLog();
    // Without the permission the script is skipped with a warning in both logs, and the generation
    // goes on with the playlist as it is.
    if (!fDBAccess->GetOptions().Contains(dboAllowScripts)) {
        const QString message =
            TrFmt("Post-processing script %s not run: the database connection does not allow scripts",
                  qUtf8Printable(iScript));
        WriteLogLine(message);
        if (systemLog)
            systemLog->Log(lcWarning, message);
        return;
    }
    // A missing module list is treated like a missing scripting module. Unlike the lacking
    // permission above, this throws, so the template yields no playlist.
    IModuleList* modules = fInstance->GetModules();
    const TRef<IScriptingModule> scripting = modules ? modules->Find<IScriptingModule>(false) : TRef<IScriptingModule>();
    if (!scripting)
        throw EMessage(Tr("Module not found"));
    const QString message = TrFmt("Running post-processing script %s of template %s", qUtf8Printable(iScript),
                                  qUtf8Printable(fCurrentTemplate ? fCurrentTemplate->GetName() : QString()));
    WriteLogLine(message);
    if (systemLog)
        systemLog->Log(lcInfo, message);
    // The script gets no arguments and works on the working playlist itself, so its changes end up
    // in the plain copy returned to the caller.
    scripting->RunScript(iScript, QStringList(), ioPlaylist);
}

TRef<IPlaylist> TDBPlaylistGenerator::InternalGenerateSinglePlaylist(const QString& iTemplateID,
                                                                     const QString& iTransitionTemplateID,
                                                                     double /*iTargetDuration*/,
                                                                     IProgressIndicator* iProgress)
{
    // 1-3. The working playlists and the template.
    Randomize();
    TRef<IProgressIndicator> indicator(iProgress);
    EnsureProgressIndicator(indicator);
    const TRef<IDBPlaylistGeneratorPlaylist> result = NewWorkingPlaylist();
    result->SetBaseTime(fCurrentSlot);
    // One selection list serves both passes: it is cleared for each entry, filled, postprocessed
    // and then handed over to the result.
    const TRef<IDBPlaylistGeneratorPlaylist> selection = NewWorkingPlaylist();
    const TRef<IDBTemplate> hourTemplate = GetHourTemplate(iTemplateID);
    fCurrentTemplate = hourTemplate;

    WriteLogLine(cSeparatorLine);
    WriteLogLine(cSeparatorLine);
    WriteLogLineFmt(QStringLiteral("Generating playlist for %s, template %s"), qUtf8Printable(SlotText(fCurrentSlot)),
                    qUtf8Printable(hourTemplate->GetName()));
    WriteLogLine(QString());

    // 5. The hour that occurs twice when daylight saving time ends.
    const bool hourIsAmbiguous = IsAmbiguousLocalHour(fCurrentSlot);
    if (hourIsAmbiguous) {
        WriteLogLine(QStringLiteral("Special DST hour handling enabled"));
        WriteLogLine(QString());
    }

    // 6-7. First pass: every entry but the fills and the replacements.
    QList<TRef<IDBTemplateItem>> replaceItems;
    const int entryCount = hourTemplate->GetCount();
    const TRef<IProgressIndicatorAccess> progress = indicator->StartProgressWithCount(entryCount, rmNumber);
    // Qt counts Monday as 1 and Sunday as 7, so the grid rows run from 0 to 6. An invalid slot
    // uses row 0 and hour 0 rather than an index out of range.
    const QDate slotDate = fCurrentSlot.IsValid() ? fCurrentSlot.ToQDate() : QDate();
    const int weekday = slotDate.isValid() ? slotDate.dayOfWeek() - 1 : 0;
    const int hour = fCurrentSlot.IsValid() ? fCurrentSlot.ToQTime().hour() : 0;
    for (int index = 0; index < entryCount; ++index) {
        const TRef<IDBTemplateItem> entry = hourTemplate->GetItem(index);
        WriteLogLine(cSeparatorLine);
        WriteLogLineFmt(QStringLiteral("Template position %d: %s"), index + 1,
                        qUtf8Printable(entry->GetObjectClassDescription()));
        WriteLogLine(QString());
        progress->SetCurrentItem(entry->GetSummary());
        // Cleared at the top, because several paths below leave the round early.
        selection->Clear();

        // The restrictions are looked up by weekday first, then by hour. An entry that is off at
        // this time leaves nothing in the playlist, not even an error item.
        const THourGrid grid = StringToHourGrid(entry->GetHourRestrictions(), true);
        if (!grid[size_t(weekday)][size_t(hour)]) {
            WriteLogLine(QStringLiteral("Item skipped due to weekday/hour restrictions"));
            continue;
        }
        // A fill can only be sized once its surroundings are known, so a placeholder that carries
        // the entry keeps its position for the second pass. This test comes before the one for a
        // replacement title, so a fill is never collected as a replacement.
        if (Supports<IRandomFillDBTemplateItem>(entry.Get()) || Supports<IMusicFillDBTemplateItem>(entry.Get())) {
            result->Add(CreateHandleLaterPlaylistItem(fInstance, entry.Get()).Get());
            continue;
        }
        // Such an entry has no position of its own in the hour; it only supplies content for
        // ReplaceTitles later.
        if (!entry->GetReplaceTitle().isEmpty()) {
            replaceItems.append(entry);
            continue;
        }
        try {
            GenerateTemplateItem(entry.Get(), indicator.Get(), selection.Get(), 0);
            WriteLogLine(QString());
        } catch (const std::exception& error) {
            // Items added before the exception stay in the selection, with or without this option.
            // The option only keeps out the error item and the report. One failed entry does not
            // stop the rest of the hour.
            if (!entry->GetOptions().Contains(tioIgnoreErrors)) {
                AppendSelectionItem(selection.Get(), CreateErrorItem(ExceptionText(error)).Get());
                ReportEntryFailure(error);
            }
        }
        if (selection->GetCount() > 0) {
            PostprocessSelection(selection.Get(), entry.Get(), hourIsAmbiguous);
            result->Append(selection.Get(), true);
        }
    }

    // 8. The top of the hour anchors the timing unless the first entry does.
    TRef<IPlaylistItem> startMarker;
    if (result->GetCount() > 0) {
        // An item with hard or soft timing already fixes the start. Otherwise a marker with the
        // slot's time of day goes in front, so the gaps that the fills read are calculated from
        // the top of the hour. An empty result needs no marker and has no fills.
        const TTiming timing = result->GetItem(0)->GetTiming();
        if (timing != timHard && timing != timSoft) {
            startMarker = NewMarker(fInstance, fCurrentSlot.TimePart());
            result->Insert(0, startMarker.Get());
        }
    }

    // 9. Second pass: the fills, each seeing the timing around it.
    TRef<IPlaylistItem> endMarker;
    int index = 0;
    while (index < result->GetCount()) {
        // Ordinary items are stepped over; only the placeholders of the first pass are worked on,
        // from front to back, so a later fill sees what the earlier ones added.
        const TRef<IHandleLaterPlaylistItem> placeholder = Query<IHandleLaterPlaylistItem>(result->GetItem(index).Get());
        if (!placeholder) {
            ++index;
            continue;
        }
        const TRef<IDBTemplateItem> entry = placeholder->GetTemplateItem();
        progress->SetCurrentItem(entry->GetSummary());
        // A fill at the very end has no following item whose gap could be read, so a marker one
        // hour after the slot is added: a slot at 14:00 gets one at 15:00. 1.0 / 24 is an hour
        // because the date value counts in days. Once added, the marker stays last, so this
        // happens at most once.
        if (index == result->GetCount() - 1 && !endMarker) {
            endMarker = NewMarker(fInstance, (fCurrentSlot + 1.0 / 24).TimePart());
            result->Add(endMarker.Get());
        }
        // With the placeholder gone, index names the item after the fill, and the timing shows the
        // gap that is to be filled. The order matters for the underrun read below.
        result->Delete(index);
        double target = entry->GetDuration();
        // An infinite fill takes its length from that gap instead of its own duration. If the
        // following item has an underrun of 8 minutes and the entry asks for 30 seconds extra, the
        // target is 8 minutes 30 seconds.
        if (entry->GetInfinite()) {
            const double underrun =
                index < result->GetCount() ? result->GetMetadata(index)->GetCalculatedDuration(cdtUnderrun) : 0.0;
            target = underrun + entry->GetExtraDuration();
        }
        selection->Clear();
        try {
            GenerateTemplateItem(entry.Get(), indicator.Get(), selection.Get(), target);
        } catch (const std::exception& error) {
            AppendSelectionItem(selection.Get(), CreateErrorItem(ExceptionText(error)).Get());
            ReportEntryFailure(error);
        }
        PostprocessSelection(selection.Get(), entry.Get(), hourIsAmbiguous);
        // index is not moved on: the next rounds step over the inserted items, as they are no
        // placeholders. If nothing was picked, the item after the fill is looked at next.
        result->InsertList(index, selection.Get(), true);
    }

    // 10. The markers go again.
    if (startMarker) {
        // Looked up by reference, because the fills have shifted positions since the markers went
        // in. Both markers must be gone before the transitions are added, or they would count as
        // entries of the hour.
        const int at = result->IndexOf(startMarker.Get());
        if (at >= 0)
            result->Delete(at);
    }
    if (endMarker) {
        const int at = result->IndexOf(endMarker.Get());
        if (at >= 0)
            result->Delete(at);
    }

    // 11. Replacements of items by title, nested ones included.
    if (!replaceItems.isEmpty())
        ReplaceTitles(
            result.Get(), nullptr, replaceItems, [&](const QString& iText) { progress->SetCurrentItem(iText); },
            indicator.Get(), hourIsAmbiguous);

    // 12. Transitions between the hour's entries.
    if (!iTransitionTemplateID.isEmpty()) {
        // Comes after fills and replacements, so the rules see the final neighbours. An empty
        // template ID, which includes pass, leaves this step out.
        progress->SetCurrentItem(Tr("Add transitions"));
        AddTransitions(result.Get(), GetTransitionTemplate(iTransitionTemplateID)->GetRules().Get(), indicator.Get());
    }

    // 13-16. The options and the script of this template, whatever the
    // includes generated meanwhile.
    const TDBTemplateOptions options = hourTemplate->GetOptions();
    if (options.Contains(toAutoMix)) {
        // The rules are collected in a temporary list: those of the station first, then those of
        // the instance.
        const TRef<IAutoMixRuleList> rules(MakeInstanceObject<TAutoMixRuleList>(fInstance, true).Get());
        // Clones are added instead of the rules themselves, so the shared lists keep their own
        // objects. A null list adds nothing.
        const auto appendCopies = [&](IAutoMixRuleList* iRules) {
            if (!iRules)
                return;
            const int count = iRules->GetCount();
            for (int rule = 0; rule < count; ++rule)
                rules->Add(iRules->GetItem(rule)->Clone().Get());
        };
        appendCopies(fDBAccess->GetAutoMixRulesForStation(fStation).Get());
        appendCopies(fInstance->GetAutoMixRules());
        result->AutoMixWithRules(rules.Get());
    }
    // Runs after the automatic mixing, so it works with the list as mixed.
    if (options.Contains(toAutoFloat))
        result->BalanceFixTimes();
    // Timings flagged for reset are only dropped now, so the fills and BalanceFixTimes still had
    // them to work with.
    for (int entry = 0; entry < result->GetCount(); ++entry)
        if (result->GetSchedulerMetadata(entry)->GetResetTiming())
            result->GetItem(entry)->SetTiming(timNormal);
    // The script comes last and sees the playlist with all template options applied.
    const QString script = hourTemplate->GetPostprocessingScript();
    if (!script.isEmpty())
        RunPostprocessingScript(script, result.Get());

    // 17. A plain playlist for the caller.
    const TRef<IPlaylist> plain = fInstance->GetFactory()->CreatePlaylist();
    // The working playlist stays internal. The base time is set in a step of its own after Assign,
    // so the caller gets the slot as the start.
    plain->Assign(result.Get());
    plain->SetBaseTime(result->GetBaseTime());
    return plain;
}

// ---- the entry kinds ----

void TDBPlaylistGenerator::GenerateTemplateItem(IDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                                                IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget)
{
    // Asks the entry for one interface after another; the first match decides, so the order of the
    // branches matters for an entry that supports several. Content is appended to ioSelection, and
    // failures are thrown for the caller to handle. iTarget is used by the two fill kinds only;
    // the other callers pass 0.
    TRef<IPlaylistItem> item;
    TRef<IPlaylistItem> opener;
    TRef<IPlaylistItem> closer;
    if (const TRef<IRandomDBTemplateItem> random = Query<IRandomDBTemplateItem>(iEntry)) {
        // The pick comes back in the three references. Those left null are dropped when AppendPick
        // inserts them.
        PickFromFolder(random->GetFolder(), random->GetRecursive(), random->GetItemType(),
                       random->GetAttributes().Get(), TSoftAttributeFilterArray(), QString(), false, 0, 0,
                       fCurrentSlot, item, opener, closer, iProgress);
        AppendPick(ioSelection, opener.Get(), item.Get(), closer.Get());
    } else if (const TRef<IMostRecentDBTemplateItem> recent = Query<IMostRecentDBTemplateItem>(iEntry)) {
        PickMostRecentFromFolder(recent->GetFolder(), recent->GetRecursive(), fCurrentSlot, item, opener, closer,
                                 iProgress);
        AppendPick(ioSelection, opener.Get(), item.Get(), closer.Get());
    } else if (const TRef<ISpecificDBTemplateItem> specific = Query<ISpecificDBTemplateItem>(iEntry)) {
        AppendSelectionItem(ioSelection, fPlaylistItemCache->CreatePlaylistItem(specific->GetItem()).Get());
    } else if (const TRef<IExternalDBTemplateItem> external = Query<IExternalDBTemplateItem>(iEntry)) {
        // The items belong to a template that stays cached for later slots, so clones go into the
        // playlist. Later steps change timings and contents and would otherwise alter the
        // template.
        const TRef<IPlaylist> copy = QueryForced<IPlaylist>(external->GetItems()->CloneList().Get());
        AppendSelectionItems(ioSelection, copy.Get());
    } else if (const TRef<ISubPlaylistContainerDBTemplateItem> container =
                   Query<ISubPlaylistContainerDBTemplateItem>(iEntry)) {
        GenerateSubPlaylistContainer(container.Get(), ioSelection);
    } else if (const TRef<INextFromSubPlaylistDBTemplateItem> next = Query<INextFromSubPlaylistDBTemplateItem>(iEntry)) {
        GenerateNextFromSubPlaylist(next.Get(), ioSelection);
    } else if (const TRef<IAllFromSubPlaylistDBTemplateItem> all = Query<IAllFromSubPlaylistDBTemplateItem>(iEntry)) {
        GenerateAllFromSubPlaylist(all.Get(), ioSelection);
    } else if (const TRef<IIncludeDBTemplateItem> include = Query<IIncludeDBTemplateItem>(iEntry)) {
        // Going through GenerateTemplate brings in the recursion check. The include runs all the
        // steps of its own template, its fills, replacements and script among them, but no
        // transitions: those are added once, by the outermost call, over the whole list.
        const TRef<IPlaylist> included =
            GenerateTemplate(include->GetTemplateID(), QString(), include->GetDuration(), iProgress);
        AppendSelectionItems(ioSelection, included.Get());
    } else if (const TRef<IRegionContainerDBTemplateItem> regions = Query<IRegionContainerDBTemplateItem>(iEntry)) {
        GenerateRegionContainer(regions.Get(), ioSelection);
    } else if (const TRef<IBaseDummyDBTemplateItem> dummy = Query<IBaseDummyDBTemplateItem>(iEntry)) {
        const TRef<IPlaylistItem> placeholder = fInstance->GetFactory()->CreateDummyPlaylistItem();
        {
            const TUpdateScope update(*placeholder);
            placeholder->SetTitle(dummy->GetItemTitle());
            placeholder->SetArtist(dummy->GetItemArtist());
            placeholder->SetItemType(dummy->GetItemType());
            // The template's "own colour of the kind" is no colour of an item.
            if (dummy->GetItemColor() != cDBTemplateItemDefaultColor)
                placeholder->SetColor(dummy->GetItemColor());
            placeholder->SetDuration(dummy->GetDuration());
            // Start and end placeholders both carry the start of the slot, so they can be told to
            // belong to the same hour.
            if (Supports<IStartOfHourDBTemplateItem>(iEntry) || Supports<IEndOfHourDBTemplateItem>(iEntry))
                placeholder->GetAttributes()->SetValue(cSlotAttribute, DateTimeToISO(fCurrentSlot));
        }
        AppendSelectionItem(ioSelection, placeholder.Get());
    } else if (const TRef<IMusicOneSongDBTemplateItem> song = Query<IMusicOneSongDBTemplateItem>(iEntry)) {
        GenerateMusicOneSong(song.Get(), iProgress, ioSelection);
    } else if (const TRef<IMusicBlockDBTemplateItem> block = Query<IMusicBlockDBTemplateItem>(iEntry)) {
        GenerateMusicBlock(block.Get(), iProgress, ioSelection);
    } else if (const TRef<IAdvertisingDBTemplateItem> advertising = Query<IAdvertisingDBTemplateItem>(iEntry)) {
        // Without a scheduler the entry fails alone: the passes turn the exception into an error
        // item, and the other entries still run.
        if (!fAdScheduler)
            throw EMessage(Tr("The advertising module is not loaded"));
        const TRef<IPlaylist> adBlock = fAdScheduler->GetAdBlock(advertising->GetBlock(), fCurrentSlot);
        AppendSelectionItems(ioSelection, adBlock.Get());
    } else if (const TRef<IRandomFillDBTemplateItem> fill = Query<IRandomFillDBTemplateItem>(iEntry)) {
        GenerateRandomFill(fill.Get(), iProgress, ioSelection, iTarget);
    } else if (const TRef<IMusicFillDBTemplateItem> musicFill = Query<IMusicFillDBTemplateItem>(iEntry)) {
        GenerateMusicFill(musicFill.Get(), iProgress, ioSelection, iTarget);
    } else {
        // An entry kind without a branch above ends up here, so a new kind needs its own branch
        // before it can be used in a template.
        throw EMessage(TrFmt("Invalid template item type: %s", qUtf8Printable(iEntry->GetObjectClassID())));
    }
}

void TDBPlaylistGenerator::GenerateRandomFill(IRandomFillDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                                              IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget)
{
    TRef<IProgressIndicator> indicator(iProgress);
    EnsureProgressIndicator(indicator);
    const TRef<IProgressIndicatorAccess> progress = indicator->StartProgress();
    const QString folder = iEntry->GetFolder();
    const TRef<IStrings> attributes = iEntry->GetAttributes();
    int picks = 0;
    // The target is a minimum, as whole items are picked: for 10 minutes and items of 4 minutes
    // each, three picks give 12 minutes. A target of 0 or less picks nothing.
    while (ioSelection->GetEffectiveDuration() < iTarget && ioSelection->GetEndTime().Value() != -1) {
        // Rounds are counted, not items, so a folder that yields nothing also comes to an end.
        // What was picked so far stays, followed by the error item.
        if (picks >= cMaxFillPicks) {
            AppendSelectionItem(ioSelection, CreateErrorItem(Tr("Fill limit reached, giving up")).Get());
            break;
        }
        progress->SetCurrentItem(TrFmt("Pick item from folder %s", qUtf8Printable(folder)));
        // Declared inside the loop, so an opener or closer of the previous pick cannot slip into
        // this one.
        TRef<IPlaylistItem> item;
        TRef<IPlaylistItem> opener;
        TRef<IPlaylistItem> closer;
        PickFromFolder(folder, iEntry->GetRecursive(), iEntry->GetItemType(), attributes.Get(),
                       TSoftAttributeFilterArray(), QString(), false, 0, 0, fCurrentSlot, item, opener, closer,
                       indicator.Get());
        AppendPick(ioSelection, opener.Get(), item.Get(), closer.Get());
        ++picks;
    }
}

void TDBPlaylistGenerator::GenerateRegionContainer(IRegionContainerDBTemplateItem* iEntry,
                                                   IDBPlaylistGeneratorPlaylist* ioSelection)
{
    const TRef<IRegionContainerPlaylistItem> container = fInstance->GetFactory()->CreateRegionContainerPlaylistItem();
    // Limits the active regions to what a template can describe. With none active the loop does
    // not run, and the container is still appended without region content.
    const int regions = qBound(0, fInstance->GetActiveRegionCount(), cDBTemplateMaxRegion);
    for (int region = 1; region <= regions; ++region) {
        TPlaylistVersionInfo version;
        // Each region gets the sub-playlist that the entry names for it, read for the current slot
        // and station. The version is a required output that is not used further.
        const TRef<IPlaylist> content =
            fDBAccess->GetPlaylist(fCurrentSlot, fStation, iEntry->GetSubPlaylist(static_cast<quint8>(region)), version);
        container->GetContent(static_cast<quint8>(region))->Assign(content.Get());
    }
    {
        const TUpdateScope update(*container);
        // An empty title, an unknown item type and an empty filler leave the container's own
        // values alone, whereas the artist and the fill method are set in any case.
        if (!iEntry->GetTitle().isEmpty())
            container->SetTitle(iEntry->GetTitle());
        container->SetArtist(iEntry->GetArtist());
        if (iEntry->GetItemType() != pitUnknown)
            container->SetItemType(iEntry->GetItemType());
        container->SetAutoFillMethod(iEntry->GetAutoFillMethod());
        if (!iEntry->GetFiller().isEmpty())
            container->SetFiller(fPlaylistItemCache->CreatePlaylistItem(iEntry->GetFiller()).Get());
    }
    AppendSelectionItem(ioSelection, container.Get());
}

// ---- list operations ----

void TDBPlaylistGenerator::InsertSelectionItem(IPlaylist* ioPlaylist, int iIndex, IPlaylistItem* iItem)
{
    // Null is accepted and ignored, so callers can pass on optional results, such as a pick
    // without opener or closer, without a check of their own.
    if (!iItem)
        return;
    ioPlaylist->Insert(iIndex, iItem);
    // Counting is tied to the insertion, so later picks can take this item into account. Content
    // added to a selection should come through here or through the Append methods built on it.
    UpdateItemStatistics(iItem);
}

void TDBPlaylistGenerator::AppendSelectionItem(IPlaylist* ioPlaylist, IPlaylistItem* iItem)
{
    InsertSelectionItem(ioPlaylist, ioPlaylist->GetCount(), iItem);
}

void TDBPlaylistGenerator::AppendSelectionItems(IPlaylist* ioPlaylist, IPlaylist* iSource)
{
    // A null source counts as an empty one.
    if (!iSource)
        return;
    // Iterates over a copy of the item list, so the source is not locked while the target changes.
    for (const TRef<IPlaylistItem>& item : ItemsOf(iSource))
        AppendSelectionItem(ioPlaylist, item.Get());
}

void TDBPlaylistGenerator::AppendPick(IPlaylist* ioPlaylist, IPlaylistItem* iOpener, IPlaylistItem* iItem,
                                      IPlaylistItem* iCloser)
{
    // The order of the calls is the order on air: opener, item, closer.
    AppendSelectionItem(ioPlaylist, iOpener);
    AppendSelectionItem(ioPlaylist, iItem);
    AppendSelectionItem(ioPlaylist, iCloser);
}

TRef<IPlaylistItem> TDBPlaylistGenerator::CreateItemFromID(const QString& iID)
{
    // Counts the item at creation, for items that are placed without InsertSelectionItem. Handing
    // the result to AppendSelectionItem as well would count it twice.
    const TRef<IPlaylistItem> item = fPlaylistItemCache->CreatePlaylistItem(iID);
    UpdateItemStatistics(item.Get());
    return item;
}

// ---- templates ----

TRef<IDBTemplate> TDBPlaylistGenerator::GetHourTemplate(const QString& iID)
{
    // A template is requested once per ID and then shared by later slots and includes, so what is
    // returned must not be changed for a single slot.
    if (const auto it = fTemplateCache.constFind(iID); it != fTemplateCache.constEnd())
        return it.value();
    const TRef<TDBTemplate> loaded = MakeInstanceObject<TDBTemplate>(fInstance);
    // If the request or the loading throws, nothing is cached, and the next call tries again. The
    // ID is set after Load, so the requested one is what stands.
    loaded->Load(RequestTemplate(fDBAccess.Get(), "hour", iID).Get());
    loaded->SetID(iID);
    const TRef<IDBTemplate> result(loaded.Get());
    fTemplateCache.insert(iID, result);
    return result;
}

TRef<IDBMusicTemplate> TDBPlaylistGenerator::GetMusicTemplate(const QString& iID)
{
    // Works like GetHourTemplate, with a cache of its own, so equal IDs of different template
    // kinds do not collide.
    if (const auto it = fMusicTemplateCache.constFind(iID); it != fMusicTemplateCache.constEnd())
        return it.value();
    const TRef<TDBMusicTemplate> loaded = MakeInstanceObject<TDBMusicTemplate>(fInstance);
    loaded->Load(RequestTemplate(fDBAccess.Get(), "music", iID).Get());
    loaded->SetID(iID);
    const TRef<IDBMusicTemplate> result(loaded.Get());
    fMusicTemplateCache.insert(iID, result);
    return result;
}

TRef<IDBTransitionTemplate> TDBPlaylistGenerator::GetTransitionTemplate(const QString& iID)
{
    // Same pattern again for transitions: look up, load, set the ID and cache only after success.
    if (const auto it = fTransitionTemplateCache.constFind(iID); it != fTransitionTemplateCache.constEnd())
        return it.value();
    const TRef<TDBTransitionTemplate> loaded = MakeInstanceObject<TDBTransitionTemplate>(fInstance);
    loaded->Load(RequestTemplate(fDBAccess.Get(), "transitions", iID).Get());
    loaded->SetID(iID);
    const TRef<IDBTransitionTemplate> result(loaded.Get());
    fTransitionTemplateCache.insert(iID, result);
    return result;
}

TRef<IDBPlaylistGeneratorPlaylist> TDBPlaylistGenerator::NewWorkingPlaylist() const
{
    // Each call gives a fresh list. The passes need this type rather than a plain playlist for its
    // calculated durations and scheduler metadata.
    return CreateDBPlaylistGeneratorPlaylist(fInstance);
}

void TDBPlaylistGenerator::ReportEntryFailure(const std::exception& /*iError*/) const
{
    // Called inside the catch block, so the report names the exception.
    SaveBugReport(fInstance, false);
}
