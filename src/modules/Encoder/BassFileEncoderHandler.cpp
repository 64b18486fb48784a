/*
 * Records a record device into a file through a small pipeline that the constructor builds and
 * ReleasePipeline takes down. Audio runs from the device's stream data through a stream source
 * into a mixer, where the encoder picks it up. The engine's no-audio mixer pulls that mixer and so
 * sets the pace. The encoder is set up last, when the source is already running, and is stopped
 * first, while the mixer it reads still exists. Its end reaches observers as a message.
 */
#include "modules/Encoder/BassFileEncoderHandler.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Sources/BassStreamAudioSource.h"
#include "modules/BassAudio/Sources/BassStreamData.h"
#include "Playlist/Sources/AudioSourceIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

KV_DEFINE_CLASS(TBassFileEncoderHandler, [](TClassInfoBuilder<TBassFileEncoderHandler>& b) {
    b.Implements<IBassFileEncoderHandler>();
})

TBassFileEncoderHandler::TBassFileEncoderHandler(IInstanceData* iInstance, bool iPaused, double iLimit,
                                                 IFileEncoderSettings* iSettings, const QString& iFilename,
                                                 TRef<IBassRecordDevice> iDevice)
    : TUpdateObject(iInstance)
    , fFilename(iFilename)
{
    // Done before the try block because there is nothing to release yet. mkpath also succeeds when
    // the folder is already there.
    if (!QDir().mkpath(QFileInfo(iFilename).absolutePath()))
        throw EFCreateError(QCoreApplication::translate("Kestrova", "Cannot create folder \"%1\".")
                                .arg(QFileInfo(iFilename).absolutePath()));
    try {
        if (!iDevice)
            throw EMessage(QStringLiteral("No record device"));
        const TRef<TBassRecordStreamData> data = MakeInstanceObject<TBassRecordStreamData>(iInstance, iDevice);
        fLevelInfo = iDevice->GetLevelInfo();
        const int rate = iDevice->GetSamplerate();
        const int channels = iDevice->GetChannelCount();
        fMixerChannel = AlMixerCreate(uint32_t(qMax(0, rate)), uint32_t(qMax(0, channels)), 0);
        BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
        // This mixer is what pulls fMixerChannel; without it no audio would move through the
        // pipeline, so its absence ends the construction.
        fNoAudioMixer = GetBassAudioModule(iInstance)->GetNoAudioMixer();
        if (!fNoAudioMixer)
            throw EMessage(QStringLiteral("No audio mixer"));
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                  AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0));
        fAudioSink = MakeInstanceObject<TBassMixer>(iInstance, fMixerChannel, 1);
        fRecordSource = MakeInstanceObject<TBassStreamAudioSource>(
            iInstance, iInstance->GetFactory()->CreateDummyPlaylistItem(), TRef<IStreamData>(data), 0, 0.0, 0.0, 0.0);
        fRecordSource->Attach(fAudioSink.Get());
        fRecordSource->Start();
        const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(iInstance);
        fEncoder = encoder->SetupEncoder(iSettings, fMixerChannel, fFilename, iLimit, iPaused, {});
        fEncoderBytesPerSecond = fEncoder->GetBytesPerSecond();
        // The session's thread only posts: observers handle it on their own threads.
        fEncoder->SetNotify([this](int iStatus) {
            if (iStatus == TBassEncoderSession::cEnded)
                NotifyObservers(MSG_ENCODER_DIED, TVariantArray(), TRef<IInterface>());
        });
        fStartTS = qint64(TickCount64());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the parts built
        // so far are released here before the error goes on.
        ReleasePipeline();
        throw;
    }
}

TBassFileEncoderHandler::~TBassFileEncoderHandler()
{
    ReleasePipeline();
}

// Serves both a half-built pipeline and a complete one: null references and a zero handle are
// skipped. It is noexcept because the destructor calls it, hence the catch blocks around the steps
// that can raise.
void TBassFileEncoderHandler::ReleasePipeline() noexcept
{
    if (fEncoder) {
        try {
            fEncoder->Stop();
        } catch (const Exception& e) {
            fError = e.Message();
        } catch (const std::exception&) {
        }
        fEncoder.reset();
    }
    // The source leaves the mixer before the mixer's handle is freed, so it does not go on playing
    // into a dead channel.
    if (fRecordSource) {
        try {
            fRecordSource->Stop();
            fRecordSource->Detach();
        } catch (const std::exception&) {
        }
    }
    fRecordSource = nullptr;
    fAudioSink = nullptr;
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    fMixerChannel = 0;
    fNoAudioMixer = nullptr;
}

double TBassFileEncoderHandler::GetDuration() const
{
    // Bytes fed divided by the encoder's byte rate: 441000 bytes at 176400 bytes per second give
    // 2.5 seconds. Without an encoder, or with a rate of 0, the result is 0 and no division takes
    // place.
    const TBassEncoderSession* encoder = fEncoder.get();
    return encoder && fEncoderBytesPerSecond > 0 ? double(encoder->GetBytesFed()) / double(fEncoderBytesPerSecond) : 0.0;
}

TRef<ILevelInfo> TBassFileEncoderHandler::GetLevelInfo() const
{
    return fLevelInfo;
}

QString TBassFileEncoderHandler::GetError() const
{
    return fError;
}
