/*
 * Turns a container's content into one multi audio source and keeps a cached layout from which the
 * item's durations come. BuildSource opens the cueable items, gathers the others in a blacklist,
 * asks DoGetMultiPlaylist for the layout and hands that to the factory. A thread-local build
 * record is shared by the nested BuildSource calls on the same thread, so an item met again yields
 * its first outcome. Content changes reach the cache through IncrementUpdateState, which drops the
 * old layout before asking for a new one.
 */
#include "Playlist/Containers/AggregatedPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QList>

#include <exception>
#include <optional>
#include <unordered_map>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The message of the exception being handled.
QString CurrentMessage()
{
    // Rethrowing gives back the type of the current exception. This works only while a catch block
    // is active: with no exception in flight, a bare throw ends the program.
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void LogWarning(IInstanceData* iInstance, const QString& iMessage)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcWarning, iMessage);
}

// What opening one candidate gave: its source's length, or the failure.
struct TOpenOutcome
{
    double Duration = 0.0;
    std::exception_ptr Error;
    QString Message;
    bool Logged = false;
};

// One top-level source build on this thread. A nested container is a
// candidate of the build around it and its items are candidates of both,
// so every item is opened once per top-level build, not once per
// enclosing container. The sources opened stay open until the build ends.
struct TSourceBuild
{
    // Its entries stay where they are while nested builds add more.
    std::unordered_map<const IPlaylistItem*, TOpenOutcome> Outcomes;
    // Holds a reference to each item whose address is a key in Outcomes, so that address cannot
    // pass to a new item during the build.
    QList<TRef<IPlaylistItem>> Items;
    QList<TRef<IAudioSource>> Sources;
};

// Null outside a build. Otherwise it points into the outermost scope on this thread.
thread_local TSourceBuild* tBuild = nullptr;

class TSourceBuildScope
{
public:
    TSourceBuildScope()
    {
        // Only the outermost scope fills fOwn. A nested one finds tBuild set and works on the same
        // record.
        if (!tBuild)
            tBuild = &fOwn.emplace();
    }
    ~TSourceBuildScope()
    {
        // A nested scope leaves the pointer alone, as the outer build still needs it. The
        // outermost clears it before fOwn, and with it the opened sources, is destroyed.
        if (fOwn)
            tBuild = nullptr;
    }
    TSourceBuildScope(const TSourceBuildScope&) = delete;
    TSourceBuildScope& operator=(const TSourceBuildScope&) = delete;

    TSourceBuild& Build() { return *tBuild; }

private:
    std::optional<TSourceBuild> fOwn;
};

TOpenOutcome& Open(TSourceBuild& ioBuild, IPlaylistItem* iCandidate, TAudioPurpose iPurpose)
{
    const auto found = ioBuild.Outcomes.find(iCandidate);
    if (found != ioBuild.Outcomes.end())
        return found->second;
    // Kept in a local until the open is over, because BuildSource of a nested container comes back
    // here and adds its own entries to the map.
    TOpenOutcome outcome;
    try {
        const TRef<IAudioSource> source = iCandidate->BuildSource(iPurpose);
        outcome.Duration = source->GetDuration();
        // Stores the measured length on the item before the container is laid out.
        iCandidate->SetDuration(outcome.Duration);
        ioBuild.Sources.append(source);
    } catch (const std::exception&) {
        // A failure is remembered like a success, so a second container holding this item gets the
        // same error without another attempt.
        outcome.Error = std::current_exception();
        outcome.Message = CurrentMessage();
    }
    ioBuild.Items.append(TRef<IPlaylistItem>(iCandidate));
    return ioBuild.Outcomes.insert_or_assign(iCandidate, std::move(outcome)).first->second;
}

} // namespace

KV_DEFINE_CLASS(TAggregatedPlaylistItem, [](TClassInfoBuilder<TAggregatedPlaylistItem>& b) {
    b.Implements<IAggregatedPlaylistItem>();
})

TAggregatedPlaylistItem::~TAggregatedPlaylistItem() = default;

TRef<IMultiPlaylist> TAggregatedPlaylistItem::GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount)
{
    const TContainerNestingLevel level(cwLayout);
    return RunInRead([&] {
        // DoGetMultiPlaylist only adds to the count, so it has to start from zero here.
        oErrorCount = 0;
        return DoGetMultiPlaylist(iBlacklist, oErrorCount);
    });
}

TRef<IMultiPlaylist> TAggregatedPlaylistItem::GetCachedMultiPlaylist()
{
    const TContainerNestingLevel level(cwLayout);
    return RunInRead([&] {
        if (!fCachedMultiplaylist) {
            int errors = 0;
            // If the layout throws, nothing is assigned: the cache stays empty and the next call
            // tries again.
            fCachedMultiplaylist = DoGetMultiPlaylist(nullptr, errors);
        }
        return fCachedMultiplaylist;
    });
}

TRef<IAudioSource> TAggregatedPlaylistItem::BuildSource(TAudioPurpose iPurpose)
{
    const TContainerNestingLevel level(cwBuild);
    TSourceBuildScope scope;
    IInstanceData* instance = Instance();
    // Either switch is enough, the container's own option or the one for the whole instance.
    const bool failsafe = GetOptions().Contains(pioFailsafeContainerPlayback)
        || instance->GetOptions().Contains(goFailsafeContainers);
    IFactory* factory = instance->GetFactory();
    const TRef<IPlaylist> candidates = factory->CreatePlaylist();
    const TRef<IPlaylist> blacklist = factory->CreatePlaylist();
    Traverse([&](IPlaylistItem* iItem) { (iItem->IsCueable() ? candidates : blacklist)->Add(iItem); }, false);

    for (int index = 0; index < candidates->GetCount(); ++index) {
        const TRef<IPlaylistItem> candidate = candidates->GetItem(index);
        TOpenOutcome& outcome = Open(scope.Build(), candidate.Get(), iPurpose);
        if (!outcome.Error)
            continue;
        // In a nested container this ends only the inner build. An enclosing failsafe container
        // records the inner one as failed, logs it and carries on.
        if (!failsafe)
            std::rethrow_exception(outcome.Error);
        // The outcome is shared by the whole top-level build, so a bad item inside two failsafe
        // containers is logged once yet blacklisted in both.
        if (!outcome.Logged)
            LogWarning(instance, Tr("Error opening %1: %2").arg(candidate->GetSummary(), outcome.Message));
        outcome.Logged = true;
        blacklist->Add(candidate.Get());
    }

    TRef<IMultiPlaylist> multi;
    int errorCount = 0;
    // The update lock is taken only now, after the items have been opened. Layout, cache and
    // durations then change together.
    RunInUpdate([&] {
        multi = DoGetMultiPlaylist(blacklist.Get(), errorCount);
        // The cache gets a clone, as the layout itself goes to the audio source.
        fCachedMultiplaylist = QueryForced<IMultiPlaylist>(multi->Clone());
        // Sets no change bits. Marking the content as changed would make IncrementUpdateState
        // throw away the layout just cached.
        SetLayoutDurations(multi->GetDuration(), multi->GetEffectiveDuration());
    });
    if (multi->GetCount() == 0)
        throw EContainerIsEmpty(Tr("Container is empty."));
    TSetOfByte allRegions;
    allRegions.set();
    const TRef<IAudioSource> result = factory->CreateMultiAudioSource(this, multi.Get(), allRegions, iPurpose, failsafe);
    // The options are those of the source base every engine source derives from.
    if (errorCount > 0) {
        if (const TRef<TBaseAudioSource> source = Query<TBaseAudioSource>(result)) {
            TAudioSourceOptions options = source->GetOptions();
            options.Include(asoWarning);
            source->SetOptions(options);
        }
    }
    return result;
}

void TAggregatedPlaylistItem::SetLayoutDurations(double iDuration, double iEffectiveDuration)
{
    fDuration = iDuration;
    fEffectiveDuration = iEffectiveDuration;
}

void TAggregatedPlaylistItem::IncrementUpdateState()
{
    // The base goes first, and a change that leaves the content bit clear keeps the cached layout.
    TCueablePlaylistItem::IncrementUpdateState();
    if ((Changes() & cdPIContent) == 0)
        return;
    fCachedMultiplaylist.Reset();
    try {
        const TRef<IMultiPlaylist> multi = GetCachedMultiPlaylist();
        SetDuration(multi->GetDuration());
        fEffectiveDuration = multi->GetEffectiveDuration();
    } catch (const std::exception&) {
        // Needed when the layout succeeded but a later step threw, since the cache is filled by
        // then.
        fCachedMultiplaylist.Reset();
        LogWarning(Instance(), QStringLiteral("%1: %2").arg(GetSummary(), CurrentMessage()));
    }
}

TCuePositions TAggregatedPlaylistItem::GetEffectiveCuePositionsEx(TCuePositionTypes iIgnoreCuePositions) const
{
    return RunInRead([&] {
        TCuePositions result = TCueablePlaylistItem::GetEffectiveCuePositionsEx(iIgnoreCuePositions);
        // With an effective duration of 27.5, a Start Next of 0 is reported as 27.5, while one set
        // to 12 stays 12. Only the returned copy is altered, never the stored cue position.
        if (fAutoStartNext && result[ptStartNext] == 0.0)
            result[ptStartNext] = fEffectiveDuration;
        return result;
    });
}
