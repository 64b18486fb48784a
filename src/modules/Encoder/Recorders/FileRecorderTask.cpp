/*
 * Carries one recording from its settings to the finished file. The constructor copies the
 * settings and expands the file names, AfterConstruction starts the encoder handler, and Stop
 * releases it, keeps the final length and makes the copy. Messages drive the rest: the handler
 * reports a dead encoder, and the logger reports started items for the cue sheet. Once the task is
 * running, its state, handler and cue sheet are used under the object's lock.
 */
#include "modules/Encoder/Recorders/FileRecorderTask.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/LoggerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/Encoder/BassFileEncoderHandler.h"
#include "modules/Encoder/Recorders/RecordingFilenames.h"

#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The files that tasks record into now. A recording is written under a
// temporary name and renamed when it ends, so two tasks started in the same
// second from one pattern would otherwise both end in one file, the later
// replacing the earlier.
std::mutex gRecordingNamesLock;
QSet<QString> gRecordingNames;

// iName, or iName with " (n)" before its extension while another task records into it.
QString ClaimRecordingName(const QString& iName)
{
    // The search and the insert share one lock, so two tasks cannot take the same name. With
    // "/rec/show.wav" taken, the suffix is ".wav" and the stem "/rec/show", giving "/rec/show
    // (1).wav", then "(2)" for a third task. Only names in the set count; files already on disk
    // are not looked at.
    const std::lock_guard lock(gRecordingNamesLock);
    QString name = iName;
    const QFileInfo info(iName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty() ? iName : iName.left(iName.size() - suffix.size());
    for (int n = 1; gRecordingNames.contains(name); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
    gRecordingNames.insert(name);
    return name;
}

// Needs exactly the string that ClaimRecordingName returned. A name that is not in the set is
// ignored, so Start may call this even when nothing was claimed.
void ReleaseRecordingName(const QString& iName)
{
    const std::lock_guard lock(gRecordingNamesLock);
    gRecordingNames.remove(iName);
}

}  // namespace

// ---- TFileRecorderTaskLevelInfo ----

KV_DEFINE_CLASS(TFileRecorderTaskLevelInfo, [](TClassInfoBuilder<TFileRecorderTaskLevelInfo>&) {})

TFileRecorderTaskLevelInfo::TFileRecorderTaskLevelInfo(IInstanceData* iInstance, TFileRecorderTask* iTask)
    : TBaseLevelInfo(iInstance, QStringLiteral("FileRecorder_recent"))
    , fTask(iTask)
{
}

// The lock is held during the call into the task, so Detach cannot return while levels are being
// read from it. It is taken before the task's own lock, so Detach should not be called with that
// one held.
TLevelState TFileRecorderTaskLevelInfo::GetLevels() const
{
    const std::lock_guard lock(fLock);
    return fTask ? fTask->RecordingLevels() : TLevelState::Empty();
}

void TFileRecorderTaskLevelInfo::Detach()
{
    const std::lock_guard lock(fLock);
    fTask = nullptr;
}

// ---- TFileRecorderTask ----

KV_DEFINE_CLASS(TFileRecorderTask, [](TClassInfoBuilder<TFileRecorderTask>& b) {
    b.Implements<IFileRecorderTask>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ChangeMessageAttribute(MSG_FILERECORDERTASK_CHANGE));
})

TFileRecorderTask::TFileRecorderTask(IInstanceData* iInstance, IFileRecorderTaskConfig* iConfig)
    : TUpdateObject(iInstance)
    , fCueSheet(iInstance)
{
    // The task works on its own copy, so later edits to the caller's settings do not reach a
    // running recording.
    fConfig = Query<IFileRecorderTaskConfig>(iConfig->Clone().Get());
    if (!fConfig)
        throw EAssertionFailed(QStringLiteral("Recording task settings that cannot be copied"));
    fConfig->SetSharedLock(ObjectLock().Get());
    fStartTime = iInstance->FakeNow();
    TExpandVariablesContext context;
    context.CurrentTime = fStartTime;
    // Both names are expanded from one context, so time placeholders in the recording and its copy
    // agree. An empty copy name stays empty, which tells Stop to make no copy.
    fFilename = ExpandRecordingFilename(iInstance, context, fConfig->GetFilename());
    const QString copy = fConfig->GetCopyFilename();
    fCopyFilename = copy.isEmpty() ? QString() : ExpandRecordingFilename(iInstance, context, copy);
}

TFileRecorderTask::~TFileRecorderTask() = default;

void TFileRecorderTask::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    Start();
    fLogger = Query<IObservable>(Instance()->GetLogger());
    if (fLogger)
        fLogger->AddObserver(GetMessageHandle());
    // The level information holds a plain pointer to this task, which is why BeforeDestroy has to
    // detach it.
    fLevelInfo = MakeInstanceObject<TFileRecorderTaskLevelInfo>(Instance(), this);
}

void TFileRecorderTask::BeforeDestroy()
{
    // Messages and level readers are cut off first, then Stop completes a recording that is still
    // running. It has to happen here, while the object is still whole.
    if (fLogger)
        fLogger->RemoveObserver(GetMessageHandle());
    if (fLevelInfo)
        fLevelInfo->Detach();
    Stop();
    TUpdateObject::BeforeDestroy();
}

void TFileRecorderTask::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, Tr("File Recorder") + QStringLiteral(": ") + iText);
}

TRef<IBassRecordDevice> TFileRecorderTask::ResolveRecordDevice() const
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    const TRef<IRecordAudioRouting> routing = engine ? engine->GetRecordRouting() : TRef<IRecordAudioRouting>();
    // Input 3 gives the node "FileRecorder_Input3". A missing module, routing or device ends in
    // null, which Start turns into an error.
    const QString node = QStringLiteral("FileRecorder_Input%1").arg(fConfig->GetInputNumber());
    return routing ? Query<IBassRecordDevice>(routing->GetRecordDevice(node).Get()) : TRef<IBassRecordDevice>();
}

// An Exception does not leave this method: it is logged and the task stays in existence with
// tsError. The state becomes tsRecording only after the last step, so a cue sheet that fails to
// open also counts as a failed start.
void TFileRecorderTask::Start()
{
    try {
        TRef<IFileEncoderSettings> settings = fConfig->GetEncoderSettings();
        if (!fConfig->GetEncoderSettingsOverride()) {
            const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
            // Without an audio module the task's own settings are kept.
            settings = engine ? engine->GetDefaultFileEncoderSettings() : settings;
        }
        const TRef<IBassRecordDevice> device = ResolveRecordDevice();
        if (!device)
            throw EMessage(QStringLiteral("No record device for FileRecorder_Input%1").arg(fConfig->GetInputNumber()));
        // The claim comes before the handler is created, because the handler is given the name to
        // write to.
        const QString name = ClaimRecordingName(
            TBassFileEncoder::OutputFilename(fFilename, settings ? settings->GetEffectiveExtension() : QString()));
        TRef<TBassFileEncoderHandler> handler;
        try {
            handler = MakeInstanceObject<TBassFileEncoderHandler>(
                Instance(), false, double(qMax(0, fConfig->GetDuration())), settings.Get(), name, device);
        } catch (...) {
            // fClaimedName is not set yet, so the outer handler could not release this name.
            ReleaseRecordingName(name);
            throw;
        }
        fHandler = TRef<IBassFileEncoderHandler>(handler);
        fFilename = handler->GetFilename();
        // Kept apart from fFilename, which now holds the name reported by the handler; the release
        // needs the claimed one.
        fClaimedName = name;
        handler->AddObserver(GetMessageHandle());
        Log(lcInfo, Tr("Started recording into %1").arg(fFilename));
        if (fConfig->GetCueSheetEnabled())
            fCueSheet.Open(fFilename, qint64(TickCount64()));
        fState = tsRecording;
    } catch (const Exception& e) {
        fHandler = nullptr;
        ReleaseRecordingName(fClaimedName);
        fClaimedName.clear();
        fState = tsError;
        Log(lcError, Tr("Error recording to %1: %2").arg(fFilename, e.Message()));
    }
}

double TFileRecorderTask::GetActualDuration() const
{
    // Reads the running length from the handler, and afterwards the value that Stop saved. A task
    // that failed to start gives 0.
    return RunInRead([&] { return fState == tsRecording && fHandler ? fHandler->GetDuration() : fFinalDuration; });
}

TRef<ILevelInfo> TFileRecorderTask::GetLevelInfo() const
{
    return TRef<ILevelInfo>(fLevelInfo);
}

TLevelState TFileRecorderTask::RecordingLevels() const
{
    // Only the reference is fetched under the lock. It keeps the level object alive if Stop
    // releases the handler before the levels are read.
    TRef<ILevelInfo> levels;
    RunInRead([&] {
        if (fState == tsRecording && fHandler)
            levels = fHandler->GetLevelInfo();
    });
    return levels ? levels->GetLevels() : TLevelState::Empty();
}

void TFileRecorderTask::Stop()
{
    RunInUpdate([&] {
        // Makes repeated calls harmless, for example a dead encoder followed by BeforeDestroy, and
        // skips the copy for a task that never started.
        if (fState != tsRecording)
            return;
        // Has to be read before the handler goes, as nothing else knows the length.
        fFinalDuration = fHandler ? fHandler->GetDuration() : 0.0;
        // Releasing the handler stops the encoder and completes the file.
        if (fHandler)
            fHandler->RemoveObserver(GetMessageHandle());
        fHandler = nullptr;
        // Released only after the handler, so that no other task can claim the name while this
        // file is being completed.
        ReleaseRecordingName(fClaimedName);
        fClaimedName.clear();
        fCueSheet.Close();
        fState = tsFinished;
        Log(lcInfo, Tr("Stopped recording into %1").arg(fFilename));
        if (!fCopyFilename.isEmpty()) {
            try {
                // The original is deleted only if the copy did not raise. A failure here is logged
                // and leaves the task in tsFinished, since the recording itself is complete.
                CopyFileOrRaise(fFilename, fCopyFilename, true);
                Log(lcInfo, Tr("Copied %1 to %2").arg(fFilename, fCopyFilename));
                if (fConfig->GetDeleteOriginalFile() && !QFile::remove(fFilename))
                    throw EInOutError(Tr("Cannot delete %1").arg(fFilename));
            } catch (const Exception& e) {
                Log(lcError, Tr("Error copying %1 to %2: %3").arg(fFilename, fCopyFilename, e.Message()));
            }
        }
        MarkChanged(0xFFFFFFFF);
    });
}

void TFileRecorderTask::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_ENCODER_DIED) {
        Stop();
        return;
    }
    if (iMessage.MessageType == MSG_ITEM_START && !iMessage.Data.isEmpty()) {
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iMessage.Data.value(0).value<TRef<IInterface>>().Get());
        RunInUpdate([&] {
            // Items that start before or after the recording are left out. The time comes from the
            // same tick counter as the one given to Open, so the two can be compared.
            if (fState == tsRecording && item)
                fCueSheet.AddItem(*item, fConfig->GetCueSheetItemTypes(), qint64(TickCount64()));
        });
    }
}
