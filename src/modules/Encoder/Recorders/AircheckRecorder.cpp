/*
 * Records one input into a file that can be paused and resumed, and notes the items played in a
 * cue sheet. Open builds the chain from record device through source and mixer to file encoder and
 * leaves it paused; StartRecording and PauseRecording switch between active and paused, and
 * CloseRecording takes the chain down. A call that does not fit the current state does nothing.
 * Commands and item starts arrive as messages in DoProcessMessage. State changes run inside
 * RunInUpdate, which these methods also nest.
 */
#include "modules/Encoder/Recorders/AircheckRecorder.h"

#include "modules/Encoder/Recorders/RecordingFilenames.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/LoggerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/Sources/BassStreamAudioSource.h"
#include "modules/BassAudio/Sources/BassStreamData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

KV_DEFINE_CLASS(TAircheckRecorder, [](TClassInfoBuilder<TAircheckRecorder>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TAircheckRecorder::TAircheckRecorder(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fCueSheetItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
    , fCueSheet(iInstance)
{
}

TAircheckRecorder::~TAircheckRecorder() = default;

void TAircheckRecorder::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // Either service may be absent or not observable; the pointer is then null, and BeforeDestroy
    // skips it as well.
    fRemoteController = Query<IObservable>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
    fLogger = Query<IObservable>(Instance()->GetLogger());
    if (fLogger)
        fLogger->AddObserver(GetMessageHandle());
}

void TAircheckRecorder::BeforeDestroy()
{
    // The observers come off before the file is closed, so neither source is still notifying this
    // object while it shuts down.
    if (fRemoteController)
        fRemoteController->RemoveObserver(GetMessageHandle());
    if (fLogger)
        fLogger->RemoveObserver(GetMessageHandle());
    // An open file is completed.
    RunInUpdate([&] {
        // False, so the finished file does not end in separator silence.
        PauseRecording(false);
        CloseRecording();
    });
    TUpdateObject::BeforeDestroy();
}

void TAircheckRecorder::SetInputNumber(int iValue)
{
    // Clamped, so 0 becomes input 1. The number is read when Open resolves the device; a recording
    // already open stays on its input.
    LockedWrite(fInputNumber, qBound(1, iValue, cInputCount));
}

TRef<IFileEncoderSettings> TAircheckRecorder::GetEncoderSettings() const
{
    return TRef<IFileEncoderSettings>(fEncoderSettings);
}

void TAircheckRecorder::DebugLog(const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->DebugLog(dlcAircheck, iText);
}

QString TAircheckRecorder::DefaultFilename() const
{
    return RunInRead([&] {
        // A slash is added only when missing: folder /rec and format show are expanded as
        // /rec/show. The dot and extension are joined on afterwards, so they take no part in the
        // expansion.
        QString folder = fDefaultFolder;
        if (!folder.isEmpty() && !folder.endsWith(u'/'))
            folder += u'/';
        return ExpandRecordingFilename(Instance(), TExpandVariablesContext::Default(), folder + fFilenameFormat) + u'.' +
               fEncoderSettings->GetEffectiveExtension();
    });
}

void TAircheckRecorder::Open(const QString& iFilename)
{
    RunInUpdate([&] {
        // A second Open leaves the current recording alone; it has to be closed first.
        if (fState != asNotInitialized)
            return;
        QString filename = ExpandRecordingFilename(Instance(), TExpandVariablesContext::Default(), iFilename);
        DebugLog(QStringLiteral("AircheckRecorder: Opening %1").arg(filename));
        // mkpath also succeeds when the folder is already there. This stands outside the try block
        // because no part of the chain has been built yet.
        if (!QDir().mkpath(QFileInfo(filename).absolutePath()))
            throw EFCreateError(QCoreApplication::translate("Kestrova", "Cannot create folder \"%1\".")
                                    .arg(QFileInfo(filename).absolutePath()));
        try {
            const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
            const TRef<IBassRecordDevice> device = ResolveRecordDevice();
            if (!device || !engine)
                throw EMessage(QStringLiteral("No record device for Aircheck_Input%1").arg(fInputNumber));
            const TRef<TBassRecordStreamData> data = MakeInstanceObject<TBassRecordStreamData>(Instance(), device);
            // A negative value from the device would turn into a huge unsigned one, -1 into
            // 4294967295, so it is cut to 0 first.
            fMixerChannel = AlMixerCreate(uint32_t(qMax(0, device->GetSamplerate())),
                                          uint32_t(qMax(0, device->GetChannelCount())), kAlMixerNonStop);
            BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
            // The recording mixer is plugged into the engine's no-audio mixer, not into that of a
            // playback device. The reference is kept until the chain is released.
            fNoAudioMixer = engine->GetNoAudioMixer();
            BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                      fNoAudioMixer && AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0));
            fAudioSink = MakeInstanceObject<TBassMixer>(Instance(), fMixerChannel, 1);
            fRecordSource = MakeInstanceObject<TBassStreamAudioSource>(
                Instance(), Instance()->GetFactory()->CreateDummyPlaylistItem(), TRef<IStreamData>(data), 0, 0.0, 0.0, 0.0);
            fRecordSource->Attach(fAudioSink.Get());
            fRecordSource->Start();
            fLevelInfo = device->GetLevelInfo();
            const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(Instance());
            // The encoder taps the mixer channel, so that channel has to outlive it;
            // ReleasePipeline keeps to this order.
            fEncoder = encoder->SetupEncoder(fEncoderSettings.Get(), fMixerChannel, filename, 0.0, true, {});
            fEncoderBytesPerSecond = fEncoder->GetBytesPerSecond();
        } catch (...) {
            // Any step above may have failed, so the chain can be partly built. The state is still
            // asNotInitialized, and Open can be tried again.
            ReleasePipeline();
            throw;
        }
        // Set only after the whole chain stands, so a failed Open leaves no filename behind.
        fFilename = filename;
        fAccumulated = 0;
        if (fCueSheetEnabled) {
            fCueSheet.Open(filename, qint64(TickCount64()));
            fCueSheet.SetAccumulated(0);
        }
        fState = asPaused;
        MarkChanged(1);
    });
}

TRef<IBassRecordDevice> TAircheckRecorder::ResolveRecordDevice() const
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    const TRef<IRecordAudioRouting> routing = engine ? engine->GetRecordRouting() : TRef<IRecordAudioRouting>();
    const QString node = QStringLiteral("Aircheck_Input%1").arg(fInputNumber);
    // The node name carries the input number: input 2 asks the routing for Aircheck_Input2. The
    // result is null without an engine or routing, or when the routed device is not a BASS record
    // device.
    return routing ? Query<IBassRecordDevice>(routing->GetRecordDevice(node).Get()) : TRef<IBassRecordDevice>();
}

void TAircheckRecorder::StartRecording()
{
    RunInUpdate([&] {
        if (fState != asPaused)
            return;
        DebugLog(QStringLiteral("AircheckRecorder: Resume recording into %1").arg(fFilename));
        fEncoder->SetPaused(false);
        // Start of the current stretch; PauseRecording and the cue sheet measure from here.
        fStartTick = qint64(TickCount64());
        fState = asActive;
        MarkChanged(1);
    });
}

void TAircheckRecorder::PauseRecording(bool iSilence)
{
    RunInUpdate([&] {
        if (fState != asActive)
            return;
        DebugLog(QStringLiteral("AircheckRecorder: Pause recording into %1").arg(fFilename));
        fEncoder->SetPaused(true);
        // Adds the stretch just ended: resumed at tick 10000 and paused at 25000, it adds 15000.
        // fStartTick has no meaning while paused.
        fAccumulated += qint64(TickCount64()) - fStartTick;
        fCueSheet.SetAccumulated(fAccumulated);
        fState = asPaused;
        MarkChanged(1);
        // The separator goes between two takes, so only the OFF command asks for it; closing and
        // destruction pass false.
        if (iSilence && fSeparation > 0)
            fEncoder->WriteSilence(double(fSeparation));
    });
}

void TAircheckRecorder::CloseRecording()
{
    RunInUpdate([&] {
        // Pausing first banks the running time and leaves asPaused, the one state the rest of this
        // method accepts.
        if (fState == asActive)
            PauseRecording(false);
        if (fState != asPaused)
            return;
        DebugLog(QStringLiteral("AircheckRecorder: Closing %1").arg(fFilename));
        fFilename.clear();
        ReleasePipeline();
        fState = asNotInitialized;
        MarkChanged(1);
    });
}

// Takes down whatever part of the chain exists, for CloseRecording and for an Open that failed
// halfway. Each member is tested or simply cleared, so calling it on an empty recorder does no
// harm. It leaves fState alone; that is up to the caller.
void TAircheckRecorder::ReleasePipeline()
{
    if (fEncoder) {
        // Moved out first, so fEncoder is already null whatever Stop does, and the session is
        // destroyed at the end of this block, before the mixer channel it reads is freed.
        std::unique_ptr<TBassEncoderSession> session = std::move(fEncoder);
        try {
            session->Stop();
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("AircheckRecorder: %1").arg(e.Message()));
        }
    }
    if (fRecordSource) {
        // A failure here is swallowed so that the references and the mixer channel below are still
        // released.
        try {
            fRecordSource->Stop();
            fRecordSource->Detach();
        } catch (const std::exception&) {
        }
    }
    fRecordSource = nullptr;
    fAudioSink = nullptr;
    fLevelInfo = nullptr;
    // Freed after the encoder, source and sink that use it are gone; 0 means it was never created.
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    fMixerChannel = 0;
    fNoAudioMixer = nullptr;
}

TRef<ILevelInfo> TAircheckRecorder::GetLevelInfo() const
{
    return LockedRead(fLevelInfo);
}

double TAircheckRecorder::GetRecordedTime() const
{
    return RunInRead([&] {
        // Measured from the bytes fed to the encoder, not from the clock: 352800 bytes at 176400 a
        // second are 2.0 seconds. Without an open file the result is 0.
        return fEncoder && fEncoderBytesPerSecond > 0 ? double(fEncoder->GetBytesFed()) / double(fEncoderBytesPerSecond)
                                                      : 0.0;
    });
}

bool TAircheckRecorder::ExecuteCommand(const QString& iCommand)
{
    const QString command = iCommand.trimmed();
    // Used only to compare keywords; the filename is taken from the text as typed and keeps its
    // case.
    const QString upper = command.toUpper();
    if (upper == QLatin1String("ON"))
        StartRecording();
    else if (upper == QLatin1String("OFF"))
        PauseRecording(true);
    else if (upper == QLatin1String("CLOSE"))
        CloseRecording();
    else if (upper == QLatin1String("OPEN"))
        Open(DefaultFilename());
    else if (const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^OPEN\\s+(.*)$"),
                                                                     QRegularExpression::CaseInsensitiveOption)
                                                       .match(command);
             match.hasMatch())
        Open(match.captured(1));
    else
        return false;
    // True means the command was recognised, not that it changed anything: ON without an open file
    // also returns true.
    return true;
}

void TAircheckRecorder::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    try {
        if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty()) {
            const QString text = iMessage.Data.value(0).toString().trimmed();
            // The ID must be followed by white space: with the ID Air1, "air1 on" runs ON, while
            // "Air12 ON" is ignored. The size test comes first, so that at() stays inside the
            // text. An empty ID switches remote commands off.
            const QString id = GetRemoteID();
            if (!id.isEmpty() && text.size() > id.size() && text.startsWith(id, Qt::CaseInsensitive) &&
                text.at(id.size()).isSpace())
                ExecuteCommand(text.mid(id.size()).trimmed());
            return;
        }
        if (iMessage.MessageType == MSG_ITEM_START && !iMessage.Data.isEmpty()) {
            const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iMessage.Data.value(0).value<TRef<IInterface>>().Get());
            RunInUpdate([&] {
                // Items that start while the recording is paused or closed are left out of the cue
                // sheet.
                if (fState == asActive && item) {
                    fCueSheet.SetAccumulated(fAccumulated);
                    // The time since the last resume plus what was recorded before it.
                    fCueSheet.AddItemAt(*item, fCueSheetItemTypes, qint64(TickCount64()) - fStartTick + fAccumulated);
                }
            });
        }
    } catch (const Exception& e) {
        // Open can raise, for instance when there is no record device; the error is logged here
        // and does not leave the message handler.
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("AircheckRecorder: %1").arg(e.Message()));
    }
}
