/*
 * Plays one cart, with a source control for each output kind: on air, PFL and voice tracking. A
 * load runs as a TCartLoadJob on a shared thread pool and reports by message; LoadDone then adopts
 * the result, so pool threads do not touch the player. Commands, clicks and source messages lead
 * to Play, Pause, Stop and FadeOut, which change the state and notify the observers. The
 * cartwall's on-air mode selects the current control. AfterConstruction starts the first load, and
 * BeforeDestroy cancels the jobs before it releases the controls.
 */
#include "Cartwall/CartPlayerControl.h"

#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/LevelTools.h"
#include "Foundation/PathTools.h"
#include "Foundation/Vocabularies.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QRegularExpression>

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

namespace {

// Indexed by TCartwallSourceType, so the order must follow that enumeration.
constexpr TAudioPurpose cPurposes[3] = {apOnAir, apPFL, apVT};

// A local file must be a regular file: a FIFO or device named in a page
// file would hang or read a device. URLs only over http and https.
void CheckPlayableName(const IPlaylistItem& iItem)
{
    // An item that is not a file passes unchecked. The cast is there for Query, which is given a
    // non-const pointer.
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(const_cast<IPlaylistItem*>(&iItem));
    if (!file)
        return;
    const QString name = file->GetFilename();
    switch (ClassifyFileName(name)) {
    case fnkLocal: {
        // stat looks at a file without opening it, so the check itself cannot block on a FIFO. It
        // follows links: a link to a regular file passes, a link to a device does not.
        struct stat info {};
        if (::stat(name.toLocal8Bit().constData(), &info) != 0)
            throw EMessage(QStringLiteral("File not found: %1").arg(name));
        if (!S_ISREG(info.st_mode))
            throw EMessage(QStringLiteral("Not a regular file: %1").arg(name));
        break;
    }
    case fnkRemoteURL:
        if (!name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            throw EMessage(QStringLiteral("Only http and https addresses can be played: %1").arg(name));
        break;
    default:
        break;
    }
}

} // namespace

// What a load hands from the pool to the player's queue. It never touches
// the player; a cancelled job that has not started is skipped.
class TCartLoadJob final : public TRefCounted
{
public:
    TCartLoadJob(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TCartwallSourceType iKind,
                 TRef<IAudioSink> iSink, TMessageHandle iCallbackHandle, QString iName)
        : fInstance(iInstance), fItem(std::move(iItem)), fKind(iKind), fSink(std::move(iSink)),
          fCallbackHandle(iCallbackHandle), fName(std::move(iName))
    {
    }

    const QString& Name() const { return fName; }
    TCartwallSourceType Kind() const { return fKind; }

    // Runs on a pool thread. The slow part, checking and opening the file, is done without fLock,
    // so Cancel and TakeResult never wait for a file.
    void Run()
    {
        {
            const std::lock_guard lock(fLock);
            if (fCancelled) {
                fDone = true;
                fChanged.notify_all();
                return;
            }
            fRunning = true;
        }
        TRef<ISourceControl> control;
        QString error;
        try {
            // Has to come before BuildSource, which may already open the file.
            CheckPlayableName(*fItem);
            const TRef<IAudioSource> source = fItem->BuildSource(cPurposes[fKind]);
            if (fKind == cstOnAir)
                control = MakeInstanceObject<TOnAirSourceControl>(fInstance, fSink, source);
            else if (fKind == cstPFL)
                control = MakeInstanceObject<TPFLSourceControl>(fInstance, fSink, source);
            else
                control = MakeInstanceObject<TCartwallVTSourceControl>(fInstance, fSink, source);
            // The voice tracking control sets the same three options in its own InitDefaults.
            if (fKind != cstVT) {
                TSourceControlOptions options = control->GetOptions();
                options.Include(scoAutoFadeOut).Include(scoAutoCueOut).Include(scoAutoRewind);
                control->SetOptions(options);
            }
        } catch (const Exception& e) {
            // Errors are kept as text for the player's queue; an exception that left the pool
            // thread would end the program.
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        bool cancelled = false;
        {
            const std::lock_guard lock(fLock);
            // A cancelled job keeps nothing: it may outlive its player.
            if (error.isEmpty() && !fCancelled)
                fControl = control;
            // A build that gives neither an error nor a control becomes an error here, so a player
            // that takes a result without an error has a control.
            fError = error.isEmpty() && !control ? QStringLiteral("Item is not playable") : error;
            // The job can live on in a queued message, so it lets go of the item and the sink as
            // soon as they have been used.
            fItem = nullptr;
            fSink = nullptr;
            cancelled = fCancelled;
        }
        // Drops this thread's own reference before the message is posted and before fDone is set.
        // The control of a cancelled job is thus gone by the time a waiter is told that the job
        // ended.
        control = nullptr;
        if (!cancelled)
            fInstance->GetMessageDispatcher()->PostMessage(fCallbackHandle, 0, MSG_PLAYERCONTROL_BUILDREADY, {},
                                                           TRef<IInterface>(this));
        // Set after the post on purpose: whoever sees fDone knows that Run no longer uses
        // fInstance.
        const std::lock_guard lock(fLock);
        fRunning = false;
        fDone = true;
        fChanged.notify_all();
    }

    // Does not interrupt a build in progress; Run sees the flag afterwards and discards its
    // control. A result that is already there is dropped at once.
    void Cancel()
    {
        const std::lock_guard lock(fLock);
        fCancelled = true;
        fControl = nullptr;
    }

    // True when the job ended (or was dropped) within iMilliseconds.
    bool WaitDone(int iMilliseconds)
    {
        std::unique_lock lock(fLock);
        // A cancelled job that is not running counts as ended, because Run would return at its
        // start. Without this, waiting for a job still in the queue would use up the whole time.
        return fChanged.wait_for(lock, std::chrono::milliseconds(iMilliseconds),
                                 [&] { return fDone || (fCancelled && !fRunning); });
    }

    // Hands the control over, so a second call gives null. True means that there was no error.
    bool TakeResult(TRef<ISourceControl>& oControl, QString& oError)
    {
        const std::lock_guard lock(fLock);
        oControl = std::exchange(fControl, nullptr);
        oError = fError;
        return oError.isEmpty();
    }

private:
    ~TCartLoadJob() override = default;

    // Not owned: Run builds the control with it and posts through it, so the instance must outlive
    // a running job.
    IInstanceData* fInstance;
    TRef<IPlaylistItem> fItem;
    const TCartwallSourceType fKind;
    TRef<IAudioSink> fSink;
    TMessageHandle fCallbackHandle;
    QString fName;
    // Guards the three flags, the control and the error. Kind and name do not change after
    // construction and are read without it.
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fCancelled = false;
    bool fRunning = false;
    bool fDone = false;
    TRef<ISourceControl> fControl;
    QString fError;
};

namespace {

// The bounded pool all cart loads run on: a few workers and a bounded
// queue, so a page of many carts neither starts a thread per cart nor
// piles up without limit.
class TCartLoadPool
{
public:
    // Counts waiting jobs only; those being run have left the queue. At the limit Run returns
    // false and the caller reports the load as failed.
    static constexpr int cMaxPending = 4096;

    static TCartLoadPool& Instance()
    {
        static TCartLoadPool pool;
        return pool;
    }

    // hardware_concurrency may return 0 when the number is unknown. The clamp turns 0 or 1 into 2,
    // leaves 6 as it is and cuts 16 to 8.
    static int ThreadCount() { return std::clamp(int(std::thread::hardware_concurrency()), 2, 8); }

    // True when no job waits or runs within iMilliseconds.
    bool WaitIdle(int iMilliseconds)
    {
        // A worker takes a job out of the queue and counts it as running under one hold of the
        // lock, so there is no moment at which a job is in neither.
        std::unique_lock lock(fLock);
        return fIdleChanged.wait_for(lock, std::chrono::milliseconds(iMilliseconds),
                                     [&] { return fJobs.empty() && fRunning == 0; });
    }

    bool Run(TRef<TCartLoadJob> iJob)
    {
        const std::lock_guard lock(fLock);
        if (qsizetype(fJobs.size()) >= cMaxPending)
            return false;
        fJobs.push_back(std::move(iJob));
        // Threads start on demand. The new job is already in the queue, so one idle worker and one
        // job start nothing, while one idle worker and two jobs add a thread, up to ThreadCount.
        if (int(fThreads.size()) < ThreadCount() && fIdle < qsizetype(fJobs.size()))
            fThreads.emplace_back([this] { Work(); });
        fChanged.notify_one();
        return true;
    }

private:
    // Waiting jobs are dropped, and join waits for those being run. The flag is set under the lock
    // so that a worker about to sleep cannot miss it.
    ~TCartLoadPool()
    {
        {
            const std::lock_guard lock(fLock);
            fStop = true;
            fJobs.clear();
        }
        fChanged.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
    }

    // The lock is held throughout, except while a job runs. fIdle counts the workers in the wait,
    // which Run compares with the queue length.
    void Work()
    {
        std::unique_lock lock(fLock);
        for (;;) {
            ++fIdle;
            fChanged.wait(lock, [&] { return fStop || !fJobs.empty(); });
            --fIdle;
            if (fStop)
                return;
            TRef<TCartLoadJob> job = std::move(fJobs.front());
            fJobs.pop_front();
            ++fRunning;
            lock.unlock();
            const QByteArray name = QStringLiteral("CartPlayerControl LoadThread %1").arg(job->Name()).toUtf8();
            // Linux keeps 15 bytes.
            pthread_setname_np(pthread_self(), name.left(15).constData());
            job->Run();
            // This may be the last reference, and freeing the job can free a source control with
            // it; that is kept outside the pool's lock.
            job = nullptr;
            lock.lock();
            --fRunning;
            fIdleChanged.notify_all();
        }
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    std::condition_variable fIdleChanged;
    int fRunning = 0;
    std::deque<TRef<TCartLoadJob>> fJobs;
    std::vector<std::thread> fThreads;
    qsizetype fIdle = 0;
    bool fStop = false;
};

// The variant holds a counted reference, so the item stays alive as long as the message does.
QVariant ItemData(IAudioCartwallItem* iItem) { return QVariant::fromValue(TRef<IInterface>(iItem)); }

} // namespace

int CartLoadPoolThreadCount() { return TCartLoadPool::ThreadCount(); }

// The pool is shared by all cart players of the process, so this waits for the loads of all of
// them.
bool WaitForCartLoads(int iMilliseconds) { return TCartLoadPool::Instance().WaitIdle(iMilliseconds); }

// ---- TCartwallVTSourceControl ----

KV_DEFINE_CLASS(TCartwallVTSourceControl, [](TClassInfoBuilder<TCartwallVTSourceControl>&) {})

void TCartwallVTSourceControl::InitDefaults()
{
    // The base comes first because SetOptions then replaces the whole set.
    TBaseSourceControl::InitDefaults();
    SetOptions(TSourceControlOptions{scoAutoFadeOut, scoAutoCueOut, scoAutoRewind});
}

// ---- TCartPlayerControlLevelInfo ----

KV_DEFINE_CLASS(TCartPlayerControlLevelInfo, [](TClassInfoBuilder<TCartPlayerControlLevelInfo>&) {})

TCartPlayerControlLevelInfo::TCartPlayerControlLevelInfo(IInstanceData* iInstance, TCartPlayerControl* iPlayer)
    : TBaseLevelInfo(iInstance, QString()), fPlayer(iPlayer)
{
}

// Asks the player for its current control each time, so the levels follow the on-air mode. The
// lock covers only the use of the player; the reference keeps the control alive while its levels
// are read outside the lock. Without a player or a control the levels are empty.
TLevelState TCartPlayerControlLevelInfo::GetLevels() const
{
    TRef<ISourceControl> control;
    {
        const std::lock_guard lock(fPlayerLock);
        if (fPlayer)
            control = fPlayer->GetCurrentSourceControl();
    }
    if (!control)
        return {};
    const TRef<ILevelInfo> levels = control->GetLevelInfo();
    return levels ? levels->GetLevels() : TLevelState{};
}

// Waits for a GetLevels that is inside the player; after the return none can enter it again. This
// object may outlive the player, since GetLevelInfo hands out references.
void TCartPlayerControlLevelInfo::PlayerGone()
{
    const std::lock_guard lock(fPlayerLock);
    fPlayer = nullptr;
}

// ---- TCartPlayerControl ----

KV_DEFINE_CLASS(TCartPlayerControl, [](TClassInfoBuilder<TCartPlayerControl>& b) {
    b.Implements<ICartPlayerControl>();
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ChangeMessageAttribute(MSG_CARTPLAYERCONTROL_CHANGE));
})

TCartPlayerControl::TCartPlayerControl(IInstanceData* iInstance, TRef<IAudioCartwallItem> iItem, TRef<IMutex> iMutex,
                                       ICartwallPageControl* iPageControl)
    : TUpdateObject(iInstance), fItem(std::move(iItem)), fPageControl(iPageControl)
{
    // Refused here, so the other methods use fItem without testing it.
    if (!fItem)
        throw EAssertionFailed(QStringLiteral("A cart player needs an item"));
    // A mutex passed in takes the place of the object's own lock, so the player is locked together
    // with whatever else uses that mutex. Null keeps its own.
    if (iMutex)
        ObjectLock().Replace(std::move(iMutex));
}

TCartPlayerControl::~TCartPlayerControl() = default;

// Work that hands out this object or receives messages is done here and not in the constructor,
// where the object is not complete yet. A cart without a playlist item is still built; StartLoad
// then puts it in the error state.
void TCartPlayerControl::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    fLevelInfo = MakeInstanceObject<TCartPlayerControlLevelInfo>(Instance(), this);
    MessageQueue()->BeginObserve(fItem.Get());
    fObservedPlaylistItem = fItem->GetPlaylistItem();
    if (fObservedPlaylistItem)
        MessageQueue()->BeginObserve(fObservedPlaylistItem.Get());
    // The cartwall's mode changes come through the page (TCartwallPageControl
    // passes them on): the controller's player-state messages, one per grid
    // position, would otherwise be posted to every player of every page.
    RunInUpdate([&] { StartLoad(); });
}

// The order matters: cancel the loads, wait for them, stop and release the controls, detach the
// level info, then let the base class finish.
void TCartPlayerControl::BeforeDestroy()
{
    MarkDeleting();
    std::array<TRef<TCartLoadJob>, 3> jobs;
    {
        const TReadScope<TCartPlayerControl> read(*this);
        jobs = std::exchange(fLoadJobs, {});
    }
    // All jobs are cancelled before the first wait, so they wind down side by side. They were
    // taken out of fLoadJobs within the scope above and are waited for outside it.
    for (const TRef<TCartLoadJob>& job : jobs)
        if (job)
            job->Cancel();
    // A load stuck in a file open is left behind; it holds no reference to the player.
    for (const TRef<TCartLoadJob>& job : jobs)
        if (job)
            job->WaitDone(cCartLoadDestroyWait);
    {
        const TReadScope<TCartPlayerControl> read(*this);
        // Stops the controls directly instead of calling Stop, so no stop message and no triggers
        // go out during destruction.
        for (const TRef<ISourceControl>& control : fSourceControls)
            if (control)
                control->Stop();
        ReleaseSourceControls();
        fLoading = false;
    }
    // GetLevels may call into the player from another thread until this returns, so it has to come
    // before the base class takes the object down.
    if (fLevelInfo)
        fLevelInfo->PlayerGone();
    TUpdateObject::BeforeDestroy();
}

// From here on the player behaves as one without a cartwall: the mode counts as on air, the sink
// index is 0, and newly loaded controls get no sink and an end warning of 0.
void TCartPlayerControl::PageGone() { fPageControl = nullptr; }

ICartwallControl* TCartPlayerControl::Cartwall() const
{
    ICartwallPageControl* page = fPageControl;
    return page ? page->GetCartwallControl() : nullptr;
}

// The item and the level info are set once while the player is set up and are read without the
// lock; state, error text and volume change later and are read under it.
TRef<IAudioCartwallItem> TCartPlayerControl::GetItem() const { return fItem; }
TPlayerState TCartPlayerControl::GetState() const { return LockedRead(fState); }
QString TCartPlayerControl::GetErrorMessage() const { return LockedRead(fErrorMessage); }
float TCartPlayerControl::GetVolume() const { return LockedRead(fVolume); }
TRef<ILevelInfo> TCartPlayerControl::GetLevelInfo() const { return fLevelInfo; }
bool TCartPlayerControl::IsLoading() const
{
    // The on-air load is tracked by fLoading and not by its slot in fLoadJobs: LoadDone empties
    // the slot first, while the player becomes usable only at the end of that method.
    return RunInRead([&] { return fLoading || fLoadJobs[cstPFL] || fLoadJobs[cstVT]; });
}

TRef<ISourceControl> TCartPlayerControl::GetCurrentSourceControl() const
{
    return RunInRead([&] { return TRef<ISourceControl>(CurrentSourceControl()); });
}

// Off air, like no cartwall at all, selects the on-air control.
TCartwallSourceType TCartPlayerControl::CurrentKind() const
{
    const ICartwallControl* cartwall = Cartwall();
    const TCartwallOnAirMode mode = cartwall ? cartwall->GetOnAirMode() : oamOnAir;
    switch (mode) {
    case oamPFL:
        return cstPFL;
    case oamVT:
        return cstVT;
    default:
        return cstOnAir;
    }
}

// Null while the first load is under way, after a failed one, and for PFL or voice tracking until
// their first use. Callers have to test it.
ISourceControl* TCartPlayerControl::CurrentSourceControl() const
{
    return fSourceControls[CurrentKind()].Get();
}

// True in the states that follow a successful on-air load; loading and error are left out.
bool TCartPlayerControl::HasAudio() const
{
    return fState == psPlaying || fState == psFading || fState == psPaused || fState == psStopped;
}

void TCartPlayerControl::SetState(TPlayerState iValue) { LockedWrite(fState, iValue, ccpState); }

void TCartPlayerControl::Send(TMessageType iType, TVariantArray iData) { NotifyObservers(iType, iData, nullptr); }

void TCartPlayerControl::SendTriggers(TCartwallTriggerCondition iCondition)
{
    Send(MSG_CARTPLAYERCONTROL_TRIGGERS, {ItemData(fItem.Get()), int(iCondition)});
}

// The volume is in dB and goes to all three controls, so a change of mode does not change the
// loudness. Controls loaded later get it in AdoptSourceControl. Setting the same value again
// reports no change.
void TCartPlayerControl::SetVolume(float iValue)
{
    RunInUpdate([&] {
        if (fVolume == iValue)
            return;
        fVolume = iValue;
        for (const TRef<ISourceControl>& control : fSourceControls)
            if (control)
                control->SetVolume(iValue);
        MarkChanged(ccpVolume);
    });
}

// The item's index if the cartwall has a player for it, otherwise 0: with 12 players, index 5
// gives 5, and index 13 gives 0.
int TCartPlayerControl::SinkIndex() const
{
    const ICartwallControl* cartwall = Cartwall();
    const int index = fItem->GetIndex();
    return cartwall && index >= 1 && index <= cartwall->GetPlayerCount() ? index : 0;
}

// Starts the on-air load afresh. Preview loads are cancelled as well, since they would bring
// controls of the previous content.
void TCartPlayerControl::StartLoad()
{
    for (TRef<TCartLoadJob>& job : fLoadJobs)
        if (job)
            std::exchange(job, nullptr)->Cancel();
    // -1 means that no start is waiting; a click made for the previous content must not start the
    // new one.
    fPendingPlay = -1;
    SetState(psLoading);
    fLoading = true;
    const QString error = StartLoadJob(cstOnAir);
    if (!error.isEmpty())
        FailLoad(error);
}

// Returns an empty text when the job is queued, otherwise the reason it is not. The outcome of a
// queued job comes later through LoadDone, as its own message or as the time-out.
QString TCartPlayerControl::StartLoadJob(TCartwallSourceType iKind)
{
    const TRef<IPlaylistItem> item = fItem->GetPlaylistItem();
    if (!item)
        return QStringLiteral("Item is not playable");
    TRef<IAudioSink> sink;
    try {
        if (ICartwallControl* cartwall = Cartwall())
            sink = cartwall->GetAudioSink(SinkIndex(), iKind);
    } catch (const Exception& e) {
        return e.Message();
    }
    TRef<TCartLoadJob>& job = fLoadJobs[iKind];
    // The job is put in its slot before the pool gets it, because LoadDone recognises the ready
    // message by comparing it with the slot.
    job = MakeRef<TCartLoadJob>(Instance(), item, iKind, sink, GetMessageHandle(), item->GetSummary());
    if (!TCartLoadPool::Instance().Run(job)) {
        // A job left in the slot would never report, and the player would seem to be loading for
        // good.
        job = nullptr;
        return QStringLiteral("Too many carts are loading");
    }
    // The time-out: a load that has not reported by then fails. It names the
    // job by number: a reference in the delay queue would keep the job alive.
    PostMessageDelayedEx(GetMessageHandle(), cCartLoadTimeout, MSG_PLAYERCONTROL_BUILDREADY,
                         {true, QVariant::fromValue(++fLoadSerials[iKind]), int(iKind)}, nullptr);
    return {};
}

// Takes both forms of the message: the job's own, which carries the job and no data, and the
// time-out, which carries true, the serial number and the kind.
void TCartPlayerControl::LoadDone(const TMessageRec& iMessage)
{
    const bool timeout = !iMessage.Data.isEmpty() && iMessage.Data[0].toBool();
    int kind = -1;
    // A message that fits no slot is out of date and ignored. If load 4 was replaced by load 5,
    // the time-out of 4 no longer matches the serial; after a load has reported, its slot is empty
    // and its time-out finds nothing.
    for (int k = 0; k < 3 && kind < 0; ++k)
        if (fLoadJobs[k]
            && (timeout ? iMessage.Data.value(1).toLongLong() == fLoadSerials[k] && iMessage.Data.value(2).toInt() == k
                        : iMessage.ExtData.Get() == static_cast<IInterface*>(fLoadJobs[k].Get())))
            kind = k;
    if (kind < 0)
        return;
    // Emptied first, so that a later message about this job is ignored and a new load of this kind
    // can start.
    const TRef<TCartLoadJob> job = std::exchange(fLoadJobs[kind], nullptr);
    TRef<ISourceControl> control;
    QString error = QStringLiteral("Loading timed out");
    if (timeout)
        job->Cancel();
    else if (job->TakeResult(control, error))
        error.clear();
    if (kind != cstOnAir) {
        PreviewLoadDone(static_cast<TCartwallSourceType>(kind), control, error);
        return;
    }
    if (!error.isEmpty()) {
        FailLoad(error);
        return;
    }
    // Releases the previews too: they were opened for the previous content and are loaded again on
    // their next use.
    ReleaseSourceControls();
    AdoptSourceControl(cstOnAir, control);
    fErrorMessage.clear();
    // Must precede the logging option and the sinks: ApplyLoggingOption and AttachAudioSinks do
    // nothing while HasAudio is false, which it is during psLoading.
    SetState(psStopped);
    ApplyLoggingOption();
    Send(MSG_LEVELINFO_CHANGE, {});
    AttachAudioSinks();
    fLoading = false;
}

// Needs a control that is not null. Observing it is what brings its end, fade and warning messages
// to DoProcessMessage; ReleaseSourceControls ends that again.
void TCartPlayerControl::AdoptSourceControl(TCartwallSourceType iKind, const TRef<ISourceControl>& iControl)
{
    fSourceControls[iKind] = iControl;
    iControl->SetEOFWarning(Cartwall() ? Cartwall()->GetEOFWarning() : 0.0);
    iControl->SetVolume(fVolume);
    MessageQueue()->BeginObserve(iControl.Get());
}

void TCartPlayerControl::PreviewLoadDone(TCartwallSourceType iKind, const TRef<ISourceControl>& iControl,
                                         const QString& iError)
{
    // Read before it is cleared: true if a Play is waiting for this very kind.
    const bool wanted = fPendingPlay == int(iKind);
    fPendingPlay = -1;
    // A failed preview is only logged. The state and the on-air control are left as they are, so
    // the cart can still be played on air.
    if (!iError.isEmpty()) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Error loading cart player %1 for %2: %3")
                                  .arg(fItem->GetIndex())
                                  .arg(iKind == cstPFL ? QStringLiteral("PFL") : QStringLiteral("voice tracking"), iError));
        return;
    }
    // The on-air load ran again meanwhile: this control is of the old item.
    if (!HasAudio())
        return;
    AdoptSourceControl(iKind, iControl);
    if (ICartwallControl* cartwall = Cartwall())
        if (const TRef<IAudioSource> source = iControl->GetSource())
            source->Attach(cartwall->GetAudioSink(SinkIndex(), iKind).Get());
    Send(MSG_LEVELINFO_CHANGE, {});
    // Time has passed since the click, so the start happens only if the mode still selects this
    // kind and the player is still stopped. Play finds the control in place now and does not load
    // again.
    if (wanted && CurrentKind() == iKind && fState == psStopped)
        Play();
}

void TCartPlayerControl::FailLoad(const QString& iMessage)
{
    ReleaseSourceControls();
    // Set before the state, so that an observer told about psError can already read the text.
    fErrorMessage = iMessage;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcError, QStringLiteral("Error loading cart player %1: %2").arg(fItem->GetIndex()).arg(iMessage));
    SetState(psError);
    fLoading = false;
    SaveBugReport(Instance(), false);
}

// Ends the observation before dropping each reference, so the player does not go on listening to a
// control it has given up.
void TCartPlayerControl::ReleaseSourceControls()
{
    for (TRef<ISourceControl>& control : fSourceControls) {
        if (control && MessageQueue())
            MessageQueue()->EndObserve(control.Get());
        control = nullptr;
    }
}

// Also called when the item's index changes: a cart that moves from 5 to 6 has its loaded sources
// attached to the sinks of 6. Kinds not loaded yet are skipped and get their sink in
// PreviewLoadDone.
void TCartPlayerControl::AttachAudioSinks()
{
    ICartwallControl* cartwall = Cartwall();
    if (!HasAudio() || !cartwall)
        return;
    const int index = SinkIndex();
    for (int kind = 0; kind < 3; ++kind)
        if (fSourceControls[kind])
            if (const TRef<IAudioSource> source = fSourceControls[kind]->GetSource())
                source->Attach(cartwall->GetAudioSink(index, static_cast<TCartwallSourceType>(kind)).Get());
}

// Applies to the on-air control alone; the PFL and voice tracking controls are not given the
// logging option here. Without a cartwall it is switched off.
void TCartPlayerControl::ApplyLoggingOption()
{
    const ICartwallControl* cartwall = Cartwall();
    if (!HasAudio() || !fSourceControls[cstOnAir])
        return;
    TSourceControlOptions options = fSourceControls[cstOnAir]->GetOptions();
    if (cartwall && cartwall->GetOptions().Contains(coLogging))
        options.Include(scoLogging);
    else
        options.Exclude(scoLogging);
    fSourceControls[cstOnAir]->SetOptions(options);
}

void TCartPlayerControl::Play()
{
    RunInUpdate([&] {
        ICartwallControl* cartwall = Cartwall();
        // Off air a start is ignored, unless the cartwall may go on air by itself.
        if (cartwall && cartwall->GetOnAirMode() == oamOffAir) {
            if (!cartwall->GetOptions().Contains(coAutoOnAir))
                return;
            // Done before the change count is read, so the count includes this switch and its
            // message, arriving later, does not stop the cart that caused it.
            cartwall->SetOnAirMode(oamOnAir);
        }
        // The count before the mode (see GetOnAirModeChangeCount).
        const quint64 modeChanges = cartwall ? cartwall->GetOnAirModeChangeCount() : 0;
        // The mode changed since the last start and its message has not come
        // yet: the player stops now, as it would have on that message.
        if (modeChanges != fStartModeChanges && (fState == psPlaying || fState == psFading || fState == psPaused))
            Stop();
        ISourceControl* control = CurrentSourceControl();
        if (!control) {
            // PFL and voice tracking open on first use: most carts are
            // never previewed, and each open holds a decoder.
            const TCartwallSourceType kind = CurrentKind();
            if (kind != cstOnAir && HasAudio()) {
                // Remembers the start until PreviewLoadDone. A second click during the load just
                // sets it again, as the occupied slot prevents another load.
                fPendingPlay = int(kind);
                if (!fLoadJobs[kind]) {
                    const QString error = StartLoadJob(kind);
                    if (!error.isEmpty())
                        PreviewLoadDone(kind, nullptr, error);
                }
            }
            return;
        }
        const TSourceControlState state = control->GetState();
        // A control that is playing or fading is left to run; from a pause it resumes.
        if (state != scsStopped && state != scsPaused)
            return;
        // The loop option is set anew at each start, because Click may have removed it to let the
        // last round finish and the item's own option may have changed.
        TSourceControlOptions options = control->GetOptions();
        if (fItem->GetOptions().Contains(cioLoop))
            options.Include(scoLoop);
        else
            options.Exclude(scoLoop);
        control->SetOptions(options);
        control->Play();
        // A mode change message with a count up to this one is older than the start and is ignored
        // in DoProcessMessage.
        fStartModeChanges = modeChanges;
        SetState(psPlaying);
        SendTriggers(tcOnStart);
        Send(MSG_CARTPLAYERCONTROL_START, {ItemData(fItem.Get())});
    });
}

// For the observers a pause is a stop: triggers and the stop message go out here with the duration
// played so far. Stop therefore does not send that message again for a paused player.
void TCartPlayerControl::Pause()
{
    RunInUpdate([&] {
        ISourceControl* control = CurrentSourceControl();
        if (!control || (control->GetState() != scsPlaying && control->GetState() != scsFading))
            return;
        const double duration = control->GetPlaybackDuration();
        control->Pause();
        SetState(psPaused);
        SendTriggers(tcOnStop);
        Send(MSG_CARTPLAYERCONTROL_STOP, {ItemData(fItem.Get()), duration});
    });
}

void TCartPlayerControl::Stop()
{
    RunInUpdate([&] {
        const TPlayerState old = fState;
        if (old != psPlaying && old != psFading && old != psPaused)
            return;
        // Read before the controls are stopped, because stopping rewinds the source. After a
        // change of mode the current control may be one that is not loaded, hence the null test;
        // for the same reason the loop goes through all three controls, as the sounding one need
        // not be the current one.
        ISourceControl* current = CurrentSourceControl();
        const double duration = current ? current->GetPlaybackDuration() : 0.0;
        // A stopped control is left alone: its stop would rewind (seek) the source again.
        for (const TRef<ISourceControl>& control : fSourceControls)
            if (control && control->GetState() != scsStopped)
                control->Stop();
        SetState(psStopped);
        SendTriggers(tcOnStop);
        // A paused player has sent its stop message already.
        if (old != psPaused)
            Send(MSG_CARTPLAYERCONTROL_STOP, {ItemData(fItem.Get()), duration});
    });
}

// Only begins the fade. The player stays in psFading until the source reports its end or a stop
// arrives.
void TCartPlayerControl::FadeOut()
{
    RunInUpdate([&] {
        ISourceControl* control = CurrentSourceControl();
        if (!control || control->GetState() != scsPlaying)
            return;
        control->FadeOut();
        SetState(psFading);
        Send(MSG_CARTPLAYERCONTROL_FADEOUT, {ItemData(fItem.Get())});
    });
}

void TCartPlayerControl::StopOrFadeOut()
{
    if (fItem->GetOptions().Contains(cioFadeOnStopCommand))
        FadeOut();
    else
        Stop();
}

// Playing stops or fades, fading stops at once, paused or stopped starts; while loading or after
// an error nothing happens. For a looping item with cioExitLoop the first click removes the loop,
// so the cart plays to its end, and a second click, finding no loop, stops or fades it.
void TCartPlayerControl::Click()
{
    RunInUpdate([&] {
        switch (fState) {
        case psPlaying: {
            ISourceControl* control = CurrentSourceControl();
            if (control && fItem->GetOptions().Contains(cioExitLoop) && control->GetOptions().Contains(scoLoop)) {
                TSourceControlOptions options = control->GetOptions();
                options.Exclude(scoLoop);
                control->SetOptions(options);
            } else {
                StopOrFadeOut();
            }
            break;
        }
        case psFading:
            Stop();
            break;
        case psPaused:
        case psStopped:
            Play();
            break;
        default:
            break;
        }
    });
}

// The combined commands choose by the state at entry. The methods they call test again and ignore
// what does not fit: cicPauseStop on a stopped cart calls Pause, which returns without effect.
void TCartPlayerControl::ExecuteItemCommand(TCartwallItemCommand iCommand)
{
    RunInUpdate([&] {
        const TPlayerState state = fState;
        const bool playingOrFading = state == psPlaying || state == psFading;
        switch (iCommand) {
        case cicClick:
            Click();
            break;
        case cicStart:
            Play();
            break;
        case cicPause:
            Pause();
            break;
        case cicStop:
            StopOrFadeOut();
            break;
        case cicFadeOut:
            FadeOut();
            break;
        case cicStartPause:
            playingOrFading ? Pause() : Play();
            break;
        case cicPauseStop:
            state == psPaused ? Stop() : Pause();
            break;
        case cicStartPauseStop:
            if (playingOrFading)
                Pause();
            else if (state == psPaused)
                Stop();
            else
                Play();
            break;
        case cicStartStop:
            if (state == psPlaying)
                StopOrFadeOut();
            else if (state == psFading)
                Stop();
            else
                Play();
            break;
        case cicStartFadeOut:
            // For a cart that is already fading this calls Play, which ignores a fading control,
            // so the fade goes on.
            state == psPlaying ? FadeOut() : Play();
            break;
        case cicReset:
            if (state == psPaused)
                Stop();
            break;
        default:
            // CLOSE and the selection commands are the page's.
            break;
        }
    });
}

// The text is first compared as a whole with the name of each item command, then with the VOLUME
// forms. Text that fits neither is ignored. The loop relies on the commands being numbered from 0
// without gaps up to cicSelectDeselect.
void TCartPlayerControl::ExecuteCommand(const QString& iText)
{
    for (int ordinal = 0; ordinal <= cicSelectDeselect; ++ordinal) {
        const auto command = static_cast<TCartwallItemCommand>(ordinal);
        if (iText == CartwallItemCommandToStr(command)) {
            ExecuteItemCommand(command);
            return;
        }
    }
    // First match wins, in this order.
    static const QRegularExpression percent(QStringLiteral("^VOLUME\\s+(\\d+)%$"));
    static const QRegularExpression plusPercent(QStringLiteral("^VOLUME\\s+\\+(\\d+)%$"));
    static const QRegularExpression minusPercent(QStringLiteral("^VOLUME\\s+\\-(\\d+)%$"));
    // A decimal point or comma.
    static const QRegularExpression decibel(QStringLiteral("^VOLUME\\s+((\\-)?\\d+([.,]\\d+)?)$"));
    static const QRegularExpression slider(QStringLiteral("^VOLUME\\s+(\\d+)/(\\d+)$"));
    static const QRegularExpression curve(QStringLiteral("^VOLUME CURVE\\s+(\\S+)\\s+(.*)$"));
    static const QRegularExpression fraction(
        QStringLiteral("^VOLUME\\s+(\\d+)/(\\d+)(/(%|dB)(/(\\-?\\d+)/(\\-?\\d+))?)?"));

    QRegularExpressionMatch match;
    // Numbers past what a volume can mean are clamped before they are used.
    const auto number = [&](int iGroup) { return std::min(match.captured(iGroup).toDouble(), 1e9); };
    if ((match = percent.match(iText)).hasMatch()) {
        // Percentages are linear: 50 % is a factor of 0.5, about -6 dB.
        SetVolume(LinearToDB(float(number(1) / 100.0)));
    } else if ((match = plusPercent.match(iText)).hasMatch()) {
        // The step is added on the linear scale, not in dB: from 0 dB, a factor of 1, +10% gives
        // 1.1, or about +0.8 dB.
        SetVolume(LinearToDB(float(DBToLinear(GetVolume()) + number(1) / 100.0)));
    } else if ((match = minusPercent.match(iText)).hasMatch()) {
        // Held at zero, because a negative factor has no level in dB: from 0.05, -10% gives 0 and
        // not -0.05.
        SetVolume(LinearToDB(float(std::max(0.0, DBToLinear(GetVolume()) - number(1) / 100.0))));
    } else if ((match = decibel.match(iText)).hasMatch()) {
        QString text = match.captured(1);
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        SetVolume(float(std::clamp(text.toDouble(), -1e9, 1e9)));
    } else if ((match = slider.match(iText)).hasMatch()) {
        // A fader position: "VOLUME 64/128" is the middle of the slider's travel, which the slider
        // curve turns into dB. A divisor of 0 leaves the volume alone.
        const double divisor = number(2);
        if (divisor != 0)
            SetVolume(VolumeSliderPositionToDB(float(number(1) / divisor), 0.0f));
    } else if ((match = curve.match(iText)).hasMatch()) {
        float level = 0.0f;
        // An unusable curve name or value leaves the volume as it is.
        if (FaderValueToLevel(match.captured(1), match.captured(2), level))
            SetVolume(level);
    } else if ((match = fraction.match(iText)).hasMatch()) {
        const double divisor = number(2);
        if (divisor == 0)
            return;
        // Plain fractions were taken by the slider form above, so a unit normally follows here.
        // "VOLUME 64/128/dB" uses the default range of -60 to 0 and gives -30 dB; "VOLUME
        // 64/128/dB/-40/10" gives -40 + 0.5 * 50 = -15 dB; "VOLUME 64/128/%" gives 50 %, about -6
        // dB.
        const double f = number(1) / divisor;
        const bool inDB = match.captured(4).toUpper() == QLatin1String("DB");
        const bool hasRange = !match.captured(5).isEmpty();
        const double low = hasRange ? match.captured(6).toDouble() : (inDB ? -60.0 : 0.0);
        const double high = hasRange ? match.captured(7).toDouble() : (inDB ? 0.0 : 100.0);
        const double value = low + f * (high - low);
        // A range in percent may reach below zero; such values count as 0 %.
        SetVolume(inDB ? float(value) : LinearToDB(float(std::max(0.0, value) / 100.0)));
    }
}

void TCartPlayerControl::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    const bool playingOrFading = fState == psPlaying || fState == psFading;
    switch (iMessage.MessageType) {
    case MSG_PLAYERCONTROL_BUILDREADY:
        LoadDone(iMessage);
        break;
    // Compares counts: for a cart started at count 7 the message of change 7 is ignored, while
    // that of change 8 stops it. A message without a count always stops the cart if a mode other
    // than off air was left.
    case MSG_CARTWALLCONTROL_ONAIRMODECHANGE:
        // Leaving a mode stops the players, but not one started after the
        // change: on a loaded machine Play() may come before the message.
        if (iMessage.Data.value(0).toInt() != int(oamOffAir)
            && (iMessage.Data.size() < 3 || iMessage.Data[2].toULongLong() > fStartModeChanges))
            Stop();
        break;
    // The test is narrower than the one in Stop, which would also end a paused cart; a late end
    // message must not do that.
    case MSG_SOURCECONTROL_EOF:
        if (playingOrFading)
            Stop();
        break;
    case MSG_SOURCECONTROL_CHANGE:
        if (playingOrFading)
            MarkChanged(cAllChanges);
        break;
    case MSG_SOURCECONTROL_STARTNEXT:
        if (playingOrFading)
            SendTriggers(tcOnStartNext);
        break;
    // The source can begin a fade on its own at its fade point, and the state follows. After
    // FadeOut the state is psFading already, so nothing changes twice.
    case MSG_SOURCECONTROL_FADE:
        if (fState == psPlaying)
            SetState(psFading);
        break;
    case MSG_SOURCECONTROL_EOFWARNING:
        Send(MSG_CARTPLAYERCONTROL_EOFWARNING, {ItemData(fItem.Get())});
        break;
    // Reloads a stopped cart only, so a cart that is sounding or paused is not cut off by an edit.
    case MSG_SOURCECONTROL_CONTENTCHANGE:
        if (fState == psStopped)
            StartLoad();
        break;
    case MSG_PLAYLISTITEM_CHANGE:
        MarkChanged(ccpPlaylistItem);
        break;
    case MSG_CARTWALLITEM_CHANGE:
        // One message can carry several change bits, so each is tested on its own. A new index
        // means another sink.
        if (iMessage.Sender == fItem->GetObjectID()) {
            const quint32 bits = quint32(iMessage.Data.value(0).toLongLong());
            if (bits & cciIndex)
                AttachAudioSinks();
            if (bits & cciOptions)
                ApplyLoggingOption();
        }
        break;
    default:
        break;
    }
}
