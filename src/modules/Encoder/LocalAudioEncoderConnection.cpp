/*
 * Routes the connection's downmix to a playback device by moving it between mixers. DoConnect
 * looks the device up by its stored ID, opens it and hands its sink to MoveDownmix; DoDisconnect
 * sends the downmix back to the engine's no-audio mixer and then lets go of the device.
 */
#include "modules/Encoder/LocalAudioEncoderConnection.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TLocalAudioEncoderConnection, [](TClassInfoBuilder<TLocalAudioEncoderConnection>& b) {
    b.Implements<ILocalAudioEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LocalAudio")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Additional local audio output")));
    b.Field("fPlaybackDevice", &TLocalAudioEncoderConnection::fPlaybackDevice,
            PersistentStringAttribute(QStringLiteral("PlaybackDevice"), QString()));
})

TLocalAudioEncoderConnection::TLocalAudioEncoderConnection(IInstanceData* iInstance)
    : TBaseEncoderConnection(iInstance)
{
    fMuteChannel = false;
}

TLocalAudioEncoderConnection::~TLocalAudioEncoderConnection() = default;

void TLocalAudioEncoderConnection::MoveDownmix(const TRef<IAudioSink>& iMixer)
{
    // Remembered even when there is no downmix to move yet. With a null mixer the downmix stays
    // plugged in where it is.
    fPlaybackMixer = iMixer;
    if (fDownmix == 0 || !iMixer)
        return;
    // A BASS channel can be plugged into only one mixer at a time, so it has to leave the old one
    // before it is added.
    AlMixerRemoveChannel(fDownmix);
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"), AlMixerAddChannel(iMixer->GetHandle(), fDownmix, 0));
}

void TLocalAudioEncoderConnection::DoConnect()
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    TRef<IAudioDevice> found;
    TRef<IPlaybackDevice> device;
    if (engine->GetPlaybackDevices()->TryFindByID(fPlaybackDevice, found))
        device = Query<IPlaybackDevice>(found.Get());
    // Raised both for an ID the engine does not know and for a device that cannot play. Nothing
    // has been opened or moved by then.
    if (!device)
        throw EMessage(QCoreApplication::translate("Kestrova", "Unknown playback device: %1").arg(fPlaybackDevice));
    fDeviceSink = device->Open();
    MoveDownmix(fDeviceSink);
    SetState(ecsConnected);
}

void TLocalAudioEncoderConnection::DoDisconnect()
{
    MoveDownmix(GetBassAudioModule(Instance())->GetNoAudioMixer());
    // Released only after the downmix has left the device's mixer.
    fDeviceSink = nullptr;
}
