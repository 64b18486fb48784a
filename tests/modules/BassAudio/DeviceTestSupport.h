#pragma once

// Logical devices for table tests: a playback provider that opens nothing
// real, and an instance with a real configuration folder.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QTemporaryDir>

class TNullSinkProvider final : public TRefCounted, public virtual IAudioSinkProvider
{
public:
    TRef<IAudioSink> Open() override { throw Exception(QStringLiteral("No sound card here")); }
    bool IsMuted() const override { return false; }

private:
    ~TNullSinkProvider() override = default;
};

class TConfiguredInstance
{
public:
    TConfiguredInstance() : fConfig(MakeRef<TIniFileConfiguration>(fFolder.path()))
    {
        Instance.SetConfig(fConfig.Get());
    }

    IConfiguration* Config() const { return fConfig.Get(); }

    // A device of class iClass that cannot be opened.
    TRef<TBassPlaybackDevice> Device(const QString& iClass, const QString& iID, const QString& iName,
                                     int iSortOrder = 1000)
    {
        return MakeInstanceObject<TBassPlaybackDevice>(&Instance, TRef<IAudioSinkProvider>(MakeRef<TNullSinkProvider>()),
                                                       0, 2, 1, iClass, iID, iName, QString(), iSortOrder);
    }

    TFakeInstanceData Instance;

private:
    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
};
