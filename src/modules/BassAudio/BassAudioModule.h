#pragma once

// The audio engine's module: sets up the audio layer once per process
// (library options from configuration category "bass"), registers the audio
// file extensions, makes the no-audio output and the silent input and
// serves the engine-wide settings.

#include "Classes/Module.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class IRecordDeviceAccess;

// Raises EMessage "Invalid BASS version: expected %4x, got %8x" unless
// iVersion has the major and minor version the engine was built for.
void CheckAudioLayerVersion(quint32 iVersion);

// The extensions registered at start-up, in order.
QStringList BuiltInAudioFileExtensions();

class TBassAudioModule : public TModule, public virtual IBassAudioModule
{
    KV_CLASS(TBassAudioModule, TModule)

public:
    explicit TBassAudioModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;

    TBassOptions GetOptions() const override;
    void SetOptions(TBassOptions iValue) override;
    int GetDefaultRecordingPrebufferLength() const override;
    void SetDefaultRecordingPrebufferLength(int iValue) override;
    int GetSilenceDetectionThreshold() const override;
    void SetSilenceDetectionThreshold(int iValue) override;
    TRef<IStrings> GetPlugins() const override;
    TRef<IAudioSinkProvider> GetNoAudioSinkProvider() const override;
    TRef<IAudioSink> GetNoAudioMixer() const override;
    quint32 GetCreateFlags(const IPlaylistItem* iItem) const override;

protected:
    ~TBassAudioModule() override;

private:
    void InitializeAudioLayer();
    void ReadSettings();
    void RegisterAudioFileExtensions();

    TBassOptions fOptions;
    int fDefaultRecordingPrebufferLength = 0;
    int fSilenceDetectionThreshold = -30;
    TRef<IAudioSinkProvider> fNoAudioSinkProvider;
    TRef<IRecordDeviceAccess> fNoRecordPhysicalDevice;
};
