#pragma once

// The audio engine's module: sets up the audio layer once per process
// (library options from configuration category "bass"), registers the audio
// file extensions, makes the no-audio output and the silent input and
// serves the engine-wide settings.

#include "Classes/Objects/Module.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class IRecordDeviceAccess;
class TBassASIOManager;
class TBassNativeAudioManager;
class TBassWASAPIManager;
class TLevelDistributor;
class TPlaybackAudioRouting;
class TPlaybackDeviceList;
class TRecordAudioRouting;
class TRecordDeviceList;

// Raises EMessage "Invalid BASS version: expected %4x, got %8x" unless
// iVersion has the major and minor version the engine was built for.
void CheckAudioLayerVersion(quint32 iVersion);

// The extensions registered at start-up, in order.
QStringList BuiltInAudioFileExtensions();

class TBassAudioModule : public TModule, public virtual IBassAudioModule, public virtual IModulesLoadedHandler
{
    KV_CLASS(TBassAudioModule, TModule)

public:
    explicit TBassAudioModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;
    // Every module has registered its routing nodes: the entries of the
    // user's assignment ("devices", sections "Playback" and "Recording")
    // that name no node or no device are logged, since they route nothing.
    void ModulesLoaded() override;

    TBassOptions GetOptions() const override;
    void SetOptions(TBassOptions iValue) override;
    int GetDefaultRecordingPrebufferLength() const override;
    void SetDefaultRecordingPrebufferLength(int iValue) override;
    int GetSilenceDetectionThreshold() const override;
    void SetSilenceDetectionThreshold(int iValue) override;
    TRef<IStrings> GetPlugins() const override;
    TRef<IAudioSinkProvider> GetNoAudioSinkProvider() const override;
    TRef<IFileEncoderSettings> GetDefaultFileEncoderSettings() const override;
    TRef<IAudioSink> GetNoAudioMixer() const override;
    quint32 GetCreateFlags(const IPlaylistItem* iItem) const override;
    TRef<IPlaybackDevice> GetNoPlaybackDevice() const override;
    TRef<IBassWASAPIManager> GetWASAPIManager() const override;
    TRef<IBassNativeAudioManager> GetNativeAudioManager() const override;
    TRef<IBassASIOManager> GetASIOManager() const override;
    TRef<IPlaybackDeviceList> GetPlaybackDevices() const override;
    TRef<IRecordDeviceList> GetRecordDevices() const override;
    TRef<IPlaybackAudioRouting> GetPlaybackRouting() const override;
    TRef<IRecordAudioRouting> GetRecordRouting() const override;
    TRef<ILevelDistributor> GetLevelDistributor() const override;

protected:
    ~TBassAudioModule() override;

private:
    void InitializeAudioLayer();
    void ReadSettings();
    void RegisterAudioFileExtensions();
    void CreateDeviceLists();
    void CreateNoAudioDevices();
    // Only for an instance with a configuration (the audio part of a
    // running program); tests without one get the no-audio devices only.
    void CreateDeviceManagers();
    void FreeDevices();

    TBassOptions fOptions;
    int fDefaultRecordingPrebufferLength = 0;
    int fSilenceDetectionThreshold = -30;
    TRef<IAudioSinkProvider> fNoAudioSinkProvider;
    // Made at the first request.
    mutable std::mutex fDefaultFileEncoderSettingsLock;
    mutable TRef<IFileEncoderSettings> fDefaultFileEncoderSettings;
    TRef<IRecordDeviceAccess> fNoRecordPhysicalDevice;
    TRef<IPlaybackDevice> fNoPlaybackDevice;
    TRef<TPlaybackDeviceList> fPlaybackDevices;
    TRef<TRecordDeviceList> fRecordDevices;
    TRef<TPlaybackAudioRouting> fPlaybackRouting;
    TRef<TRecordAudioRouting> fRecordRouting;
    TRef<TLevelDistributor> fLevelDistributor;
    TRef<TBassWASAPIManager> fWASAPIManager;
    TRef<TBassNativeAudioManager> fNativeAudioManager;
    TRef<TBassASIOManager> fASIOManager;
};
