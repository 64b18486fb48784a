#pragma once

// The audio engine's module as the rest of the engine reaches it: the
// engine options, the settings of recording and silence detection, and the
// shared no-audio output.

#include "Classes/Objects/Module.h"
#include "modules/BassAudio/BassTypes.h"

#include <QtGlobal>

class IAudioSink;
class IAudioSinkProvider;
class IBassASIOManager;
class IBassNativeAudioManager;
class IBassWASAPIManager;
class ILevelDistributor;
class IPlaybackAudioRouting;
class IPlaybackDevice;
class IPlaybackDeviceList;
class IRecordAudioRouting;
class IRecordDeviceList;
class IInstanceData;
class IPlaylistItem;
class IStrings;
class IFileEncoderSettings;

class IBassAudioModule : public virtual IModule
{
    KV_INTERFACE_ID("{6F1C8B43-0E27-4A9D-B5F2-93D4E7A1C086}")
public:
    virtual TBassOptions GetOptions() const = 0;
    // Not written to the configuration.
    virtual void SetOptions(TBassOptions iValue) = 0;
    // Milliseconds of buffered input each new client of a record device starts with.
    virtual int GetDefaultRecordingPrebufferLength() const = 0;
    virtual void SetDefaultRecordingPrebufferLength(int iValue) = 0;
    // dBFS; stream and input sources count audio below it as silence.
    virtual int GetSilenceDetectionThreshold() const = 0;
    virtual void SetSilenceDetectionThreshold(int iValue) = 0;
    // A new list: the loaded decoder plug-ins.
    virtual TRef<IStrings> GetPlugins() const = 0;
    virtual TRef<IAudioSinkProvider> GetNoAudioSinkProvider() const = 0;
    // The shared sink of chains that must run without being heard.
    virtual TRef<IAudioSink> GetNoAudioMixer() const = 0;
    // The layer's stream flags for opening iItem's file (iItem may be null).
    virtual quint32 GetCreateFlags(const IPlaylistItem* iItem) const = 0;
    // "NOAUDIO" of the playback device list; null before Initialize.
    virtual TRef<IPlaybackDevice> GetNoPlaybackDevice() const = 0;
    // Each null when its manager was not created.
    virtual TRef<IBassWASAPIManager> GetWASAPIManager() const = 0;
    virtual TRef<IBassNativeAudioManager> GetNativeAudioManager() const = 0;
    virtual TRef<IBassASIOManager> GetASIOManager() const = 0;

    // The instance's device lists, routings and level distributor, which
    // live with the engine.
    virtual TRef<IPlaybackDeviceList> GetPlaybackDevices() const = 0;
    virtual TRef<IRecordDeviceList> GetRecordDevices() const = 0;
    virtual TRef<IPlaybackAudioRouting> GetPlaybackRouting() const = 0;
    virtual TRef<IRecordAudioRouting> GetRecordRouting() const = 0;
    virtual TRef<ILevelDistributor> GetLevelDistributor() const = 0;
    // The file format recorders use unless they name their own (one
    // object, changed in place).
    virtual TRef<IFileEncoderSettings> GetDefaultFileEncoderSettings() const = 0;

protected:
    ~IBassAudioModule() override = default;
};

// The module of iInstance's module list. Raises EMessage "Module not found"
// when the instance has none.
TRef<IBassAudioModule> GetBassAudioModule(const IInstanceData* iInstance);
