#pragma once

// What the audio engine pages edit per physical device, and where the
// devices come from on this platform: the native kind is ALSA (outputs
// numbered from 1, inputs from 0, in the sound system's order), the
// sound-server kind is PulseAudio (sinks and sources by their server names,
// monitor sources as "Loopback: " inputs), the multi-channel kind is the
// JACK server (device 0, its physical ports the channels).
//
// Every settings object reads its section of category "bass" when made and
// writes it back on Write; the engine reads the same keys when it opens the
// device.

#include "modules/BassAudio/BassTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class IConfiguration;

struct TBaseDeviceSettings
{
    int DeviceIndex = 0;
    QString DeviceName;
    QString SectionName;
    int Samplerate = 0;
};

struct TPlaybackDeviceSettings : TBaseDeviceSettings
{
    int MixerBufferSize = 100;
    TBassNativePlaybackDeviceOptions Options{bnpdoSampleFloat};

    // Section "Device %d"; iSystemRate is the default rate.
    void Read(IConfiguration* iConfig, int iSystemRate);
    void Write(IConfiguration* iConfig) const;
};

struct TRecordDeviceSettings : TBaseDeviceSettings
{
    TBassNativeRecordDeviceOptions Options{bnrdoSampleFloat};

    // Section "Record Device %d".
    void Read(IConfiguration* iConfig, int iSystemRate);
    void Write(IConfiguration* iConfig) const;
};

// A sound-server endpoint (the engine's own TWASAPIDeviceSettings is what
// the engine makes of the same keys).
struct TWASAPIEndpointSettings
{
    int DeviceIndex = 0;
    QString DeviceID;
    QString DeviceName;
    bool IsInput = false;
    int SharedSampleRate = 0;
    int SharedChannels = 0;
    QString SectionName;
    TWASAPIMode Mode = wmShared;
    int SampleRate = 0;
    int Channels = 0;
    int BufferSize = 50;
    int UpdatePeriod = 0;
    TWASAPIOptions Options;

    // Section "WASAPI Playback Device %s" or "WASAPI Record Device %s".
    void Read(IConfiguration* iConfig);
    void Write(IConfiguration* iConfig) const;
};

struct TASIODeviceSettings
{
    int DeviceIndex = 0;
    QString DeviceName;
    QString DeviceDriver;
    QString SectionName;
    bool InfoRetrieved = false;
    quint32 Version = 0;
    int BufferMin = 0;
    int BufferMax = 0;
    int BufferDefault = 0;
    int OutputChannels = 0;
    QStringList OutputChannelNames;
    int InputChannels = 0;
    QStringList InputChannelNames;
    TBassASIODeviceOptions Options{badoIgnoreDevice, badoSampleFloat};
    int Samplerate = 0;
    int BufferSize = 0;
    QString OutputChannelGroups;
    QString InputChannelGroups;

    // Section "ASIO Device %d".
    void Read(IConfiguration* iConfig, int iSystemRate);
    void Write(IConfiguration* iConfig) const;
};

// The devices of each kind as the sound systems list them now.
struct TNativeDeviceInfo
{
    int Number = 0;
    QString Name;
    int Channels = 0;
    int DefaultRate = 0;
};
QList<TNativeDeviceInfo> ListNativeDevices(bool iInputs);
// oError: why the server gave nothing (empty when it answered).
QList<TWASAPIEndpointSettings> ListSoundServerEndpoints(QString* oError = nullptr);
// Empty without a running server; the details (channels, buffer) filled in.
QList<TASIODeviceSettings> ListJackDevices(QString* oError = nullptr);
// Fills the details of a JACK device (once): channel counts and names, buffer.
void RetrieveJackDeviceInfo(TASIODeviceSettings& ioDevice);
