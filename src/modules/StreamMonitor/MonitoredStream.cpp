/*
 * Keeps a connection to each switched-on stream and reports its state to observers. Turning a
 * stream on starts its monitor thread, which builds a source control, publishes it under the
 * update lock and then waits for the check interval. Start and Stop play or stop that control. End
 * messages only set a flag and wake the thread, which drops the control and tries again. The list
 * passes its streams' state messages on to its own observers.
 */
#include "modules/StreamMonitor/MonitoredStream.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TMonitoredStream, [](TClassInfoBuilder<TMonitoredStream>& b) {
    b.Implements<IMonitoredStream>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Stream")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Stream monitor stream")));
    b.Attribute(FactoryClassGUIDAttribute(IMonitoredStream::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("MonitoredStream")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    using C = TMonitoredStream;
    b.Field("fURL", &C::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fDescription", &C::fDescription, PersistentStringAttribute(QStringLiteral("Description"), QString()));
    b.Field("fPriority", &C::fPriority,
            PersistentIntegerAttribute(QStringLiteral("Priority"), 1, false, 0, TMonitoredStream::cdMonitoredStreamPriority));
    // 5 is the default interval in seconds, used for a stream that has no stored value.
    b.Field("fCheckInterval", &C::fCheckInterval, PersistentIntegerAttribute(QStringLiteral("CheckInterval"), 5));
})

KV_DEFINE_CLASS(TMonitoredStreamList, [](TClassInfoBuilder<TMonitoredStreamList>& b) {
    b.Implements<IMonitoredStreamList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("MonitoredStreams")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Stream")));
    b.Attribute(ListGUIDAttribute(IMonitoredStreamList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IMonitoredStream::InterfaceID()));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

namespace {

const QString cRoutingNode = QStringLiteral("StreamMonitor");
const QString cThreadName = QStringLiteral("StreamMonitor MonitorThread");
// The slice in which the monitor thread waits for the lock before it looks
// whether it is to stop.
constexpr quint32 cLockSliceMs = 50;
// 1 .. 60 s as the dialog allows; a stored value outside never makes a busy loop.
constexpr qint32 cMinCheckInterval = 1;
constexpr qint32 cMaxCheckInterval = 3600;

} // namespace

// The length of one "second" in milliseconds, shared by all streams; atomic, as monitor threads
// read it while it may be set elsewhere.
std::atomic<quint32> TMonitoredStream::sSecondMs{1000};

// ---------------------------------------------------------------- stream

TMonitoredStream::TMonitoredStream(IInstanceData* iInstance) : TConfigObject(iInstance) {}

TMonitoredStream::~TMonitoredStream() = default;

QString TMonitoredStream::GetCaption() const
{
    return RunInRead([&] { return fDescription.isEmpty() ? RedactURL(fURL) : fDescription; });
}

// Setting the current state again sends nothing. A real change first notifies observers with the
// old state, new state, URL and description, in that order, then marks the object changed.
// TMonitoredStreamList forwards these values, so their order matters there too.
void TMonitoredStream::SetState(TMonitoredStreamState iState)
{
    if (fState == iState)
        return;
    const TMonitoredStreamState old = fState;
    fState = iState;
    NotifyObservers(MSG_MONITOREDSTREAM_STATECHANGE,
                    TVariantArray{QVariant::fromValue(qint32(old)), QVariant::fromValue(qint32(iState)), fURL, fDescription},
                    TRef<IInterface>());
    MarkChanged(cdMonitoredStreamState);
}

// Does nothing unless the stream is available and has a control. The state changes after Play
// returns, so an exception from Play leaves it available.
void TMonitoredStream::Start()
{
    RunInUpdate([&] {
        if (fState != mssAvailable || !fSourceControl)
            return;
        fSourceControl->Play();
        SetState(mssOnAir);
    });
}

// Keeps the control, so the stream returns to available and can be started again without a new
// connection.
void TMonitoredStream::Stop()
{
    RunInUpdate([&] {
        if (fState != mssOnAir || !fSourceControl)
            return;
        fSourceControl->Stop();
        SetState(mssAvailable);
    });
}

void TMonitoredStream::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    // Set before the thread exists, so observers see offline before the thread can report
    // available.
    SetState(mssOffline);
    // The body reaches its own thread object through the holder, set before it starts.
    auto holder = std::make_shared<TSimpleThread*>(nullptr);
    auto thread = std::make_unique<TSimpleThread>(true, [this, holder] { MonitorThreadProc(**holder); }, cThreadName);
    *holder = thread.get();
    fMonitorThread = std::move(thread);
    fMonitorThread->Start();
}

void TMonitoredStream::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    // The thread never waits for the lock held here: it leaves at its next slice.
    fMonitorThread.reset();
    // Follows the release of the thread, the one place that installs a new control.
    DropSourceControl();
    SetState(mssDisabled);
}

// Leaves the state alone: the caller sets offline or disabled afterwards, depending on why the
// control goes.
void TMonitoredStream::DropSourceControl()
{
    if (!fSourceControl)
        return;
    // The local reference keeps the control alive while the member is already null, so
    // DoProcessMessage ignores messages arriving during the teardown.
    const TRef<ISourceControl> control = std::move(fSourceControl);
    fSourceControl = nullptr;
    if (TMessageQueue* queue = MessageQueue()) {
        // Observation ends before the control is stopped, so this stream does not react to an end
        // it causes itself.
        queue->EndObserve(control.Get());
        if (const TRef<IAudioSource> source = control->GetSource())
            queue->EndObserve(source.Get());
    }
    try {
        if (control->GetState() != scsStopped)
            control->Stop();
    } catch (const Exception&) {
        // A control that cannot stop goes all the same.
    }
    // With the ID cleared, a late end message from the old source cannot match the next
    // connection.
    fSourceID = 0;
    fStreamEnded = false;
}

// Just the latest message is remembered: failures A, A, B, A are logged as A, B, A. A successful
// connection clears it, so the same failure is logged again after a later loss.
void TMonitoredStream::LogFailure(const QString& iName, const QString& iMessage)
{
    // Once per kind of failure: a stream that stays away is tried every few
    // seconds, for hours.
    if (iMessage == fLastFailure)
        return;
    fLastFailure = iMessage;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, QCoreApplication::translate("Kestrova", "Stream Monitor: Stream %1 cannot be opened: %2")
                                .arg(iName, iMessage));
}

void TMonitoredStream::SetSecondForTests(quint32 iMs)
{
    // At least 1 ms, as zero would turn the thread's wait into a busy loop.
    sSecondMs = qMax(1u, iMs);
}

// On true the update has begun and the caller must end it, which both callers do through an
// adopting TUpdateScope. False means the thread is to stop and no lock is held. Waiting in slices
// matters because DoTurnOff holds the lock while it releases the thread.
bool TMonitoredStream::LockFromThread(const TSimpleThread& iThread)
{
    for (;;) {
        if (iThread.IsTerminated())
            return false;
        if (BeginUpdateWithTimeout(cLockSliceMs))
            return true;
    }
}

// Each round has up to four steps: check the connection and prepare an item under the lock, open
// the source without it, publish the result under it again, then wait. Opening can take long, and
// holding the lock meanwhile would block everyone else who uses the stream.
void TMonitoredStream::MonitorThreadProc(TSimpleThread& iThread)
{
    while (!iThread.IsTerminated()) {
        bool attempt = false;
        qint32 interval = cMinCheckInterval;
        TRef<TInfiniteStreamPlaylistItem> item;
        QString name; // for the log: read here, as a failure must not wait for the lock
        if (!LockFromThread(iThread))
            return;
        {
            const TUpdateScope<TMonitoredStream> update(*this, cAdoptUpdate);
            // The object may have begun deletion while the thread waited for the lock; the scope
            // ends the update on this return as well.
            if (IsDeleting())
                return;
            // 0 becomes 1, 5 stays 5 and 9000 becomes 3600.
            interval = qBound(cMinCheckInterval, fCheckInterval, cMaxCheckInterval);
            // The control ends (on air) or the source does (also while silent): the connection is lost.
            if (fSourceControl && (fStreamEnded.load() || fSourceControl->GetState() == scsEOF)) {
                DropSourceControl();
                SetState(mssOffline);
            }
            // Also true right after a loss was handled above, so the first new attempt follows in
            // the same round, without waiting out the interval.
            if (!fSourceControl) {
                attempt = true;
                // A new item for each attempt picks up the URL and description as they are now.
                item = MakeInstanceObject<TInfiniteStreamPlaylistItem>(Instance());
                item->SetTitle(fDescription);
                item->SetURL(fURL);
                // Ends as soon as the connection is lost.
                item->SetTimeout(-1);
                iThread.SetThreadName(cThreadName + u' ' + URLForDisplay(fURL));
                // The item above gets the full URL; the log gets this redacted form.
                const QString url = RedactURL(fURL);
                name = fDescription.isEmpty() ? url : QStringLiteral("%1 (%2)").arg(fDescription, url);
            }
        }
        if (attempt) {
            // Counts attempts, not successes, so it rises before anything can fail.
            ++fAttemptCount;
            try {
                const TRef<IAudioSource> source = item->BuildSource(apOnAir);
                const TRef<IAudioSink> sink = Query<IAudioSink>(Instance()->GetFactory()->CreatePlaybackSink(cRoutingNode));
                if (!sink)
                    throw Exception(QStringLiteral("No playback sink for %1").arg(cRoutingNode));
                const TRef<ISourceControl> control = MakeInstanceObject<TOnAirSourceControl>(Instance(), sink, source);
                // If the thread is to stop by now, the return releases the new control and source,
                // which were never published.
                if (!LockFromThread(iThread))
                    return;
                const TUpdateScope<TMonitoredStream> update(*this, cAdoptUpdate);
                if (IsDeleting())
                    return;
                TSourceControlOptions options = control->GetOptions();
                options.Include(scoLogging);
                control->SetOptions(options);
                // Cleared before observation begins, so an end reported from then on is not
                // overwritten.
                fStreamEnded = false;
                fSourceControl = control;
                fSourceID = source->GetObjectID();
                MessageQueue()->BeginObserve(control.Get());
                MessageQueue()->BeginObserve(source.Get());
                fLastFailure.clear();
                // Comes last, so whoever reacts to available finds the control in place and can
                // call Start.
                SetState(mssAvailable);
            } catch (const Exception& e) {
                // Not there now: offline, tried again after the interval.
                LogFailure(name, e.Message());
            } catch (const std::exception& e) {
                LogFailure(name, QString::fromUtf8(e.what()));
            }
        }
        // An interval of 5 gives 5000 ms at the normal second. SignalEvent from DoProcessMessage
        // cuts the wait short, so a lost connection is handled at once.
        iThread.WaitForEvent(quint32(interval) * sSecondMs.load());
    }
}

// Takes the end of the control or of its source, matched by sender ID; other messages go to the
// base class alone. The control is not dropped here: that is left to the monitor thread.
void TMonitoredStream::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObject::DoProcessMessage(iMessage);
    if (!fSourceControl)
        return;
    const bool controlEnded =
        iMessage.MessageType == MSG_SOURCECONTROL_EOF && iMessage.Sender == fSourceControl->GetObjectID();
    const bool sourceEnded = iMessage.MessageType == MSG_AUDIOSOURCE_EOF && iMessage.Sender == fSourceID;
    if (!controlEnded && !sourceEnded)
        return;
    // Set before the signal, so the woken thread finds the flag.
    fStreamEnded = true;
    if (fMonitorThread)
        fMonitorThread->SignalEvent();
}

// ---------------------------------------------------------------- list

TMonitoredStreamList::~TMonitoredStreamList() = default;

TRef<IMonitoredStream> TMonitoredStreamList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IMonitoredStream>(TConfigObjectList::GetItem(iIndex).Get()); });
}

void TMonitoredStreamList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is unused: the call is made for its check that the item is a stream, after the
    // base class has made its own.
    QueryForced<IMonitoredStream>(iItem);
}

void TMonitoredStreamList::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObjectList::DoProcessMessage(iMessage);
    // State messages from streams that are not in this list are not forwarded.
    if (iMessage.MessageType != MSG_MONITOREDSTREAM_STATECHANGE || IndexOfID(iMessage.Sender) < 0)
        return;
    // The stream's ID goes in front, so receivers get ID, old state, new state, URL and
    // description: the new state moves from index 1 to index 2.
    TVariantArray data{QVariant::fromValue(qint64(iMessage.Sender))};
    data += iMessage.Data;
    NotifyObservers(MSG_MONITOREDSTREAMS_STREAMSTATECHANGE, data, TRef<IInterface>());
}
