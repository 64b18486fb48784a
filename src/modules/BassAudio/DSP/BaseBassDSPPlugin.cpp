/*
 * Runs a DSP plug-in on an audio channel: Attach remembers the channel and priority, and
 * processing starts once the plug-in is also enabled and active. While it runs, a worker owns the
 * effect and is called by the layer's DSP, and a watcher polls the worker from outside the render
 * path. Subclasses put their effect in through DoAttach and take it out through DoDetach. Start
 * and stop follow a strict order, since both the DSP and the watcher hold plain pointers to the
 * worker.
 */
#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/DSPEffects.h"
#include "modules/BassAudio/DSP/DSPWatcher.h"
#include "modules/BassAudio/DSP/DSPWorker.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <atomic>
#include <utility>

namespace {

// The 0-based channels of a "Channels" setting over iChannelCount channels.
std::vector<int> ParseTargetChannels(const QString& iChannels, int iChannelCount)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    std::vector<int> targets;
    // For 4 channels "1, 3 5 x" gives 0 and 2: numbers outside 1 to 4 and pieces that are no
    // number are dropped without an error. Repeated numbers stay repeated, and an empty setting
    // gives an empty list.
    for (const QString& piece : iChannels.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok);
        if (ok && number >= 1 && number <= iChannelCount)
            targets.push_back(number - 1);
    }
    return targets;
}

} // namespace

KV_DEFINE_CLASS(TBaseBassDSPPlugin, [](TClassInfoBuilder<TBaseBassDSPPlugin>& b) {
    b.Implements<IDSPPlugin>();
    // "Enabled" first, then "Channels", then the subclasses' keys.
    b.FieldOrder(foBaseFirst);
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DSPPlugin")));
    b.Field("fChannels", &TBaseBassDSPPlugin::fChannels, PersistentStringAttribute(QStringLiteral("Channels"), QString()));
})

TBaseBassDSPPlugin::TBaseBassDSPPlugin(IInstanceData* iInstance)
    : TConfigObject(iInstance)
{
}

// In a destructor the virtual DoDetach resolves to this class's empty version, so a subclass's own
// clean-up has to happen earlier.
TBaseBassDSPPlugin::~TBaseBassDSPPlugin()
{
    // BeforeDestroy turned the plug-in off; a worker left means a failed stop.
    if (fWorker)
        StopProcessing();
}

TDSPPluginCapabilities TBaseBassDSPPlugin::GetCapabilities() const
{
    return {pcHandleFile, pcHandleStream};
}

void TBaseBassDSPPlugin::Attach(TBassHandle iChannel, qint32 iPriority)
{
    const TUpdateScope update(*this);
    // Attaching again to the channel already being processed only moves the DSP to the new
    // priority, so the worker and its effect keep their state.
    if (GetEnabled() && GetActive() && fIsTurnedOn && iChannel != 0 && iChannel == fAttachedChannel) {
        if (iPriority != fAttachedPriority)
            BassCheck(QStringLiteral("BASS_FXSetPriority"),
                      AlChannelSetDspPriority(fAttachedChannel, fAttachedChannelDSP, iPriority));
        fAttachedPriority = iPriority;
        return;
    }
    // Stopping comes before the fields change, because StopProcessing removes the DSP from the
    // channel still held in fAttachedChannel.
    if (fIsTurnedOn)
        StopProcessing();
    // The channel is kept even while the plug-in is off, so that DoTurnOn can start on it later.
    fAttachedChannel = iChannel;
    fAttachedPriority = iPriority;
    if (GetEnabled() && GetActive() && iChannel != 0)
        StartProcessing();
}

// Channel 0 takes Attach past its shortcut: a running DSP is stopped and nothing is started.
void TBaseBassDSPPlugin::Detach()
{
    Attach(0, 0);
}

TRef<ILevelInfo> TBaseBassDSPPlugin::GetLevelBefore() const
{
    return RunInRead([&]() -> TRef<ILevelInfo> {
        if (fAttachedChannel == 0)
            return {};
        // The meter sits one priority step above the plug-in and GetLevelAfter's one below: for
        // priority 10 they are at 11 and 9. Another DSP at one of these neighbouring priorities
        // would share the meter's place.
        return MakeRef<TBassChannelLevelInfo>(fAttachedChannel, fAttachedPriority + 1);
    });
}

TRef<ILevelInfo> TBaseBassDSPPlugin::GetLevelAfter() const
{
    return RunInRead([&]() -> TRef<ILevelInfo> {
        if (fAttachedChannel == 0)
            return {};
        return MakeRef<TBassChannelLevelInfo>(fAttachedChannel, fAttachedPriority - 1);
    });
}

// Rebuilds only the effect. The worker and its DSP stay on the channel, so a changed "Channels"
// setting is not read again here; that happens in StartProcessing.
void TBaseBassDSPPlugin::Reattach()
{
    const TUpdateScope update(*this);
    if (!fIsTurnedOn)
        return;
    // The watcher uses the effect that DoDetach frees.
    StopWatch();
    DoDetach();
    DoAttach();
    StartWatch();
}

TBassHandle TBaseBassDSPPlugin::GetAttachedChannel() const
{
    return LockedRead(fAttachedChannel);
}

qint32 TBaseBassDSPPlugin::GetAttachedPriority() const
{
    return LockedRead(fAttachedPriority);
}

bool TBaseBassDSPPlugin::IsProcessing() const
{
    return LockedRead(fIsTurnedOn);
}

std::vector<int> TBaseBassDSPPlugin::GetProcessedChannels() const
{
    return RunInRead([&] { return fWorker ? fWorker->Targets() : std::vector<int>(); });
}

// The list is empty both when nothing is running and when the worker has no effect.
QList<quint32> TBaseBassDSPPlugin::GetEffectParameters() const
{
    return RunInRead([&] { return fWorker && fWorker->Effect() ? fWorker->Effect()->Parameters() : QList<quint32>(); });
}

void TBaseBassDSPPlugin::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    if (fAttachedChannel != 0)
        StartProcessing();
}

void TBaseBassDSPPlugin::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    // fIsTurnedOn is checked as well, since a start that failed leaves a channel attached with
    // nothing to stop.
    if (fAttachedChannel != 0 && fIsTurnedOn)
        StopProcessing();
}

void TBaseBassDSPPlugin::DoAttach()
{
}

void TBaseBassDSPPlugin::DoDetach()
{
}

// Gives 0 while there is no worker, so a caller that divides by the rate must check it first.
int TBaseBassDSPPlugin::WorkerRate() const
{
    return fWorker ? fWorker->Rate() : 0;
}

int TBaseBassDSPPlugin::WorkerChannels() const
{
    return fWorker ? fWorker->Channels() : 0;
}

qint64 TBaseBassDSPPlugin::WorkerPosition() const
{
    return fWorker ? fWorker->Position() : 0;
}

// Passes ownership to the worker. A null effect raises just as a missing worker does; RemoveEffect
// is the way to clear one.
void TBaseBassDSPPlugin::SetEffect(std::unique_ptr<TDSPEffect> iEffect)
{
    if (!fWorker || !iEffect)
        RaiseBassError(QStringLiteral("BASS_ChannelSetFX"), aleIllegalType);
    fWorker->SetEffect(std::move(iEffect));
}

void TBaseBassDSPPlugin::RemoveEffect()
{
    if (fWorker)
        fWorker->SetEffect(nullptr);
}

TDSPEffect* TBaseBassDSPPlugin::Effect() const
{
    return fWorker ? fWorker->Effect() : nullptr;
}

void TBaseBassDSPPlugin::PollEffect(TDSPEffect*)
{
}

// Needs an attached channel and no running worker. The DSP is installed before DoAttach, so the
// worker may be called while it still has no effect.
void TBaseBassDSPPlugin::StartProcessing()
{
    TAlChannelInfo info;
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(fAttachedChannel, info));
    fWorker = std::make_unique<TDSPWorker>(int(info.Rate), int(info.Channels),
                                           ParseTargetChannels(fChannels, int(info.Channels)));
    try {
        // The layer gets a plain pointer to the worker, which therefore has to exist by now and
        // stay until the DSP is removed.
        fAttachedChannelDSP = AlChannelSetDsp(fAttachedChannel, &TDSPWorker::Dsp, fWorker.get(), fAttachedPriority);
        BassCheck(QStringLiteral("BASS_ChannelSetDSP"), fAttachedChannelDSP != 0);
        DoAttach();
    } catch (...) {
        // Undoes a half-finished start: the DSP goes before the worker it points to, and
        // fIsTurnedOn is still false when the error is passed on.
        if (fAttachedChannelDSP != 0)
            AlChannelRemoveDsp(fAttachedChannel, fAttachedChannelDSP);
        fAttachedChannelDSP = 0;
        fWorker.reset();
        throw;
    }
    StartWatch();
    fIsTurnedOn = true;
}

void TBaseBassDSPPlugin::StartWatch()
{
    // What the watcher needs, fixed now: it never takes the lock.
    TDSPWorker* const worker = fWorker.get();
    IInstanceData* const instance = Instance();
    const QString caption = GetDefaultCaption();
    // Shared by all copies of the callback, so a fault is logged once per watch. Reattach starts a
    // new watch, and a worker still faulted then is logged again.
    auto logged = std::make_shared<bool>(false);
    fWatch = TDSPWatcher::Register([this, worker, instance, caption, logged] {
        // The effect is polled on every round, even after the fault has been logged.
        PollEffect(worker->Effect());
        if (*logged || !worker->Faulted())
            return;
        *logged = true;
        if (ISystemLog* log = instance->GetSystemLog()) {
            log->Log(lcError, QCoreApplication::translate("Kestrova",
                                                          "Sound processing plugin %1 produced invalid samples and "
                                                          "is bypassed")
                                  .arg(caption));
        }
    });
}

void TBaseBassDSPPlugin::StopWatch()
{
    if (fWatch == 0)
        return;
    // What the render path found last is still passed on.
    TDSPWatcher::PollNow(fWatch);
    // Must happen before the worker is freed, because the callback holds plain pointers to it and
    // to this plug-in.
    TDSPWatcher::Unregister(fWatch);
    fWatch = 0;
}

// Takes things down in reverse order of use: first the watcher, then the DSP, so the render path
// no longer enters the worker, then the subclass's effect, and the worker last.
void TBaseBassDSPPlugin::StopProcessing()
{
    fIsTurnedOn = false;
    StopWatch();
    if (fAttachedChannelDSP != 0)
        AlChannelRemoveDsp(fAttachedChannel, fAttachedChannelDSP);
    fAttachedChannelDSP = 0;
    try {
        DoDetach();
    } catch (...) {
        // The worker is freed even when DoDetach raises, so a failed stop does not keep it alive.
        fWorker.reset();
        throw;
    }
    fWorker.reset();
}

// Does nothing and ignores both arguments, so no progress is reported from here.
void TFileChainDSPPlugin::Preprocess(TBassHandle, IProgressIndicator*)
{
}
