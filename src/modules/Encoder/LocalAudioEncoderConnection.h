#pragma once

// Plays the connection's bus on one of the instance's playback devices (a
// monitor feed): the downmix moves from the silent mixer to the device's
// mixer while the connection is on, and back when it goes off. Nothing is
// encoded.

#include "modules/Encoder/EncoderConnection.h"

class ILocalAudioEncoderConnection : public virtual IEncoderConnection
{
    KV_INTERFACE_ID("{E5B7E65D-867B-4BC6-82E7-1C92040C7D22}")
public:
    virtual QString GetPlaybackDevice() const = 0;
    virtual void SetPlaybackDevice(const QString& iValue) = 0;

protected:
    ~ILocalAudioEncoderConnection() override = default;
};

class TLocalAudioEncoderConnection : public TBaseEncoderConnection, public virtual ILocalAudioEncoderConnection
{
    KV_CLASS(TLocalAudioEncoderConnection, TBaseEncoderConnection)

public:
    explicit TLocalAudioEncoderConnection(IInstanceData* iInstance);

    QString GetPlaybackDevice() const override { return LockedRead(fPlaybackDevice); }
    void SetPlaybackDevice(const QString& iValue) override { LockedWrite(fPlaybackDevice, iValue, cdECConnectionDetails); }

protected:
    ~TLocalAudioEncoderConnection() override;

    // Raises "Unknown playback device: %s" for a device the instance does not have.
    void DoConnect() override;
    void DoDisconnect() override;

private:
    void MoveDownmix(const TRef<IAudioSink>& iMixer);

    QString fPlaybackDevice;
    TRef<IAudioSink> fDeviceSink;
};
