// Prebuffering: the playback control's own thread builds the on-air
// source controls of the next items ahead and keeps each in the item's
// metadata, so a player opening the item takes it over instead of opening
// the file at the transition. The thread holds the control's lock only to
// choose an item and to store the result; the build runs without it, and
// the item's hash taken before tells whether it changed meanwhile.

#include "Playout/PlaybackControl.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Classes/Objects/FactoryIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Milliseconds to wait after a step that built nothing; this bounds how long the thread sleeps
// before it looks at the list again.
constexpr quint32 cPrebufferIdleMs = 100;

} // namespace

// The exceptions are caught inside the loop, so a failing step is logged and the thread goes on.
// As built is still false then, the idle wait follows and the same error cannot come back at full
// speed.
void TPlaybackControl::PrebufferThreadProc(TSimpleThread& iThread)
{
    while (!iThread.IsTerminated() && !IsDeleting()) {
        bool built = false;
        try {
            built = PrebufferStep(iThread);
        } catch (const Exception& e) {
            Instance()->GetSystemLog()->Log(lcError, QStringLiteral("Error in prebuffering thread: %1").arg(e.Message()));
            SaveBugReport(Instance(), false);
        } catch (const std::exception& e) {
            Instance()->GetSystemLog()->Log(
                lcError, QStringLiteral("Error in prebuffering thread: %1").arg(QString::fromUtf8(e.what())));
            SaveBugReport(Instance(), false);
        }
        // Back to back while there is work.
        if (!built)
            iThread.WaitForEvent(cPrebufferIdleMs);
    }
}

// Returns true when a build was tried, whatever became of it, so the caller comes straight back;
// false means nothing was left to build. An item is chosen under the lock, built without it, and
// checked again under the lock before the result is stored.
bool TPlaybackControl::PrebufferStep(TSimpleThread& iThread)
{
    // These references keep the item and its metadata alive through the unlocked build, even when
    // the item is deleted from the list meanwhile.
    TRef<IPlaylistItem> item;
    TRef<IPlaylistItemMetadata> metadata;
    QString hash;
    {
        const TUpdateScope<TPlaybackControl> update(*this);
        if (fDestroying || fPrebufferCount <= 0)
            return false;
        // Counts the stopped controls that are ready ahead. With fPrebufferCount at 2 the walk
        // ends at the second one, and an item without a control is built only when it comes before
        // that.
        int idle = 0;
        for (int index = 0; index < ItemCount(); ++index) {
            const TPlaylistEntry& entry = DoGetEntry(index);
            IPlaybackControlItemMetadata* itemMetadata = MetadataAt(index);
            const TPlaylistItemState state = itemMetadata->GetState();
            const TPlaylistItemStatusFlags flags = itemMetadata->GetStatusFlags();
            const bool history = state == pisPlayed || state == pisSkipped;
            if (history || entry.PlaylistItem->GetOptions().Contains(pioNoPrebuffering)
                || flags.Contains(pisfOverflow) || flags.Contains(pisfPrebufferError) || !entry.PlaylistItem->IsPlayable()
                || GetPlayerOfItem(entry.PlaylistItem) >= 0) {
                // Only history gives up its control here. An item passed over for another reason,
                // such as an overflow, keeps the one it has.
                if (history)
                    DropPrebufferedSourceControl(index);
                continue;
            }
            const TRef<ISourceControl> control = itemMetadata->GetSourceControl();
            if (!control) {
                item = TRef<IPlaylistItem>(entry.PlaylistItem);
                metadata = TRef<IPlaylistItemMetadata>(entry.ItemMetadata);
                hash = GetItemHash(index, 0, false);
                // Set in the same locked section as the choice, and cleared right after the build,
                // whether that worked or not, if the item is still listed.
                AddStatusFlag(index, pisfPrebuffering, true);
                break;
            }
            if (control->GetState() == scsStopped && ++idle >= fPrebufferCount)
                break;
        }
    }
    if (!item)
        return false;

    TRef<ISourceControl> control;
    QString error;
    try {
        control = DoBuildPreBufferSourceControl(item.Get(), metadata.Get());
    } catch (const Exception& e) {
        // The text is also the sign of failure further down, so an empty message is replaced by a
        // fallback.
        error = e.Message();
        if (error.isEmpty())
            error = QStringLiteral("Unknown error");
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("Unknown error");
    }

    const TUpdateScope<TPlaybackControl> update(*this);
    // The list may have changed during the build, so the item is looked up anew instead of reusing
    // the old index.
    const int index = IndexOf(item.Get());
    if (index >= 0)
        AddStatusFlag(index, pisfPrebuffering, false);
    if (fDestroying || iThread.IsTerminated() || index < 0)
        return true;
    IPlaybackControlItemMetadata* itemMetadata = MetadataAt(index);
    const TPlaylistItemState state = itemMetadata->GetState();
    // A build for an item that changed, left, got one meanwhile or that a
    // player holds now (it opened the item itself) is dropped.
    if ((state != pisNormal && state != pisPlaying) || itemMetadata->GetSourceControl()
        || GetPlayerOfItem(item.Get()) >= 0 || GetItemHash(index, 0, false) != hash)
        return true;
    if (!error.isEmpty()) {
        Instance()->GetSystemLog()->Log(lcWarning,
                                        Tr("Error prebuffering item \"%1\": %2").arg(item->GetTitle(), error));
        // With this flag the walk above passes over the item, so a file that cannot be opened is
        // not tried again on each step.
        AddStatusFlag(index, pisfPrebufferError, true);
        return true;
    }
    StorePrebufferedSourceControl(index, control.Get());
    {
        const TUpdateScope<IPlaylistItemMetadata> metadataUpdate(*itemMetadata);
        AddStatusFlag(index, pisfError, false);
        AddStatusFlag(index, pisfPrebufferError, false);
    }
    SourceControlArrived(item->GetObjectID());
    return true;
}

void TPlaybackControl::StorePrebufferedSourceControl(int iIndex, ISourceControl* iControl)
{
    SetSourceControlOf(iIndex, iControl);
    if (MessageQueue())
        MessageQueue()->BeginObserve(iControl);
}

TRef<ISourceControl> TPlaybackControl::DoBuildPreBufferSourceControl(IPlaylistItem* iItem,
                                                                     IPlaylistItemMetadata* /*iMetadata*/)
{
    TRef<IAudioSink> sink;
    // Only the choice of the sink needs the lock; building the source stays outside it. The
    // automation's player is taken when there is one, otherwise the first. A guess that proves
    // wrong costs little: TPlayerControl::DoOpen attaches the source to its own sink on taking
    // over.
    RunInRead([&] {
        const int player = fAutomation && fAutomationPlayer >= 0 ? fAutomationPlayer : 0;
        if (player < int(fPlayer.size()))
            sink = fPlayer[size_t(player)]->GetOnAirSinkFor(iItem);
    });
    const TRef<IAudioSource> source = iItem->BuildSource(apOnAir);
    // Idle (stopped) until a player takes it over.
    return MakeInstanceObject<TOnAirSourceControl>(Instance(), sink, source);
}

void TPlaybackControl::HurryAnalysisOfNextItems()
{
    // The flag records the attempt, not its success, so a missing queue is not looked for on each
    // call.
    if (!fAutoCueQueueLooked) {
        fAutoCueQueueLooked = true;
        if (IFactory* factory = Instance()->GetFactory())
            fAutoCueQueue = Query<IAutoCueAnalysisQueue>(factory->TryCreateObject(IAutoCueEngine::InterfaceID(), 0));
    }
    if (!fAutoCueQueue || !fAutoCueQueue->AutoCuePending())
        return;
    QList<IPlaylistItem*> next;
    // With 2 players and 3 items to prebuffer, the first 6 pending or playing items are handed
    // over.
    const int wanted = int(fPlayer.size()) + fPrebufferCount + 1;
    for (int index = 0; index < ItemCount() && next.size() < wanted; ++index) {
        const TPlaylistItemState state = MetadataAt(index)->GetState();
        if (state == pisNormal || state == pisPlaying)
            next.append(DoGetPlaylistItem(index));
    }
    fAutoCueQueue->HurryAutoCue(next);
}
