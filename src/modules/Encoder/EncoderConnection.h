#pragma once

// One output of the streaming encoder (a push to a streaming server, a
// local device ...) and the list that holds the encoder's outputs.
//
// Every connection takes its audio from one bus of the encoder: a slave
// splitter of the bus mixer (it reads only what the encoder's own pull has
// rendered) feeds the connection's downmix, a mixer of the connection's
// channels into which the chosen regions of the bus are summed. The downmix
// is pulled by the engine's silent mixer (at volume 0 while the connection
// mutes it), so it runs whatever the transport does; transports read it
// through a tap. Play-log events reach the hooks ItemStarted,
// CurrentTitleChanged and NotPlaying on the "Default" dispatch thread.
//
// Lock: the list's, shared by its items and the encoder. DoConnect and
// DoDisconnect run with it held (they must not wait for a thread that takes
// it); transports call SetState and SetListeners inside an update.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"
#include "logging/LoggingEvent.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/Encoder/EncoderTypes.h"

#include <QString>

#include <array>

class IAudioSink;
class TBassStreamDSPPluginList;

using TEncoderBusAudioSinks = std::array<TRef<IAudioSink>, 5>;

class IEncoderConnection : public virtual IConfigObject
{
    KV_INTERFACE_ID("{FA54A2F5-EB50-43D1-ABCE-91782E7DD920}")
public:
    virtual TEncoderBusAudioSinks GetBusAudioSinks() const = 0;
    virtual void SetBusAudioSinks(const TEncoderBusAudioSinks& iValue) = 0;
    virtual QString GetCustomCaption() const = 0;
    virtual void SetCustomCaption(const QString& iValue) = 0;
    virtual TSetOfByte GetRegions() const = 0;
    virtual void SetRegions(const TSetOfByte& iValue) = 0;
    // 0: the bus's rate.
    virtual qint32 GetSamplerate() const = 0;
    virtual void SetSamplerate(qint32 iValue) = 0;
    virtual TEncoderBus GetBus() const = 0;
    virtual void SetBus(TEncoderBus iValue) = 0;
    // The connection's own DSP chain on its downmix (stored as sub-section
    // "DSPPlugin"); edited live.
    virtual TRef<IStreamDSPPluginList> GetDSPPlugins() const = 0;
    virtual TEncoderConnectionState GetState() const = 0;
    virtual bool HasListeners() const = 0;
    // The listeners the transport reports plus the offset.
    virtual qint32 GetListeners() const = 0;
    virtual qint32 GetListenersOffset() const = 0;
    virtual void SetListenersOffset(qint32 iValue) = 0;
    virtual void SetStreamTitle(const QString& iTitle, bool iImmediately) = 0;

protected:
    ~IEncoderConnection() override = default;
};

class IEncoderConnectionList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{61DA99D4-48CF-4F25-BF6A-8E632F637FD7}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IEncoderConnection> GetItem(int iIndex) const = 0;
    virtual TEncoderBusAudioSinks GetBusAudioSinks() const = 0;
    // Every item gets the sinks too, in one update.
    virtual void SetBusAudioSinks(const TEncoderBusAudioSinks& iValue) = 0;
    virtual void SetStreamTitle(const QString& iTitle, bool iImmediately) = 0;

protected:
    ~IEncoderConnectionList() override = default;
};

class TBaseEncoderConnection : public TConfigObject, public virtual IEncoderConnection
{
    KV_CLASS(TBaseEncoderConnection, TConfigObject)

public:
    explicit TBaseEncoderConnection(IInstanceData* iInstance);

    TEncoderBusAudioSinks GetBusAudioSinks() const override;
    void SetBusAudioSinks(const TEncoderBusAudioSinks& iValue) override;
    QString GetCustomCaption() const override { return LockedRead(fCustomCaption); }
    void SetCustomCaption(const QString& iValue) override { LockedWrite(fCustomCaption, iValue, cdECGeneral); }
    TSetOfByte GetRegions() const override { return LockedRead(fRegions); }
    void SetRegions(const TSetOfByte& iValue) override { LockedWrite(fRegions, iValue, cdECBusAudioSink); }
    qint32 GetSamplerate() const override { return LockedRead(fSampleRate); }
    void SetSamplerate(qint32 iValue) override { LockedWrite(fSampleRate, iValue); }
    TEncoderBus GetBus() const override { return LockedRead(fBus); }
    void SetBus(TEncoderBus iValue) override { LockedWrite(fBus, iValue, cdECBusAudioSink); }
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override;
    TEncoderConnectionState GetState() const override { return LockedRead(fState); }
    bool HasListeners() const override { return false; }
    qint32 GetListeners() const override;
    qint32 GetListenersOffset() const override { return LockedRead(fListenersOffset); }
    void SetListenersOffset(qint32 iValue) override { LockedWrite(fListenersOffset, iValue, cdECListeners); }
    void SetStreamTitle(const QString&, bool) override {}
    // The custom caption, or the default caption when it is empty.
    QString GetCaption() const override;

    // The connection's audio (0 when it has none); fixed while the audio exists.
    TBassHandle GetDownmix() const { return LockedRead(fDownmix); }

protected:
    ~TBaseEncoderConnection() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // A change of the bus audio rebuilds the connection's audio.
    void IncrementUpdateState() override;

    void DoTurnOn() override;
    void DoTurnOff() override;

    // Start the transport reading the downmix, and stop it (waiting for it).
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}
    // The item types whose play-log events reach the hooks.
    virtual TPlaylistItemTypes GetMetadataItemTypes() const { return {}; }
    virtual void ItemStarted(const TLoggingEventAndStats&) {}
    virtual void CurrentTitleChanged(const TLoggingEventAndStats&) {}
    virtual void NotPlaying(const TLoggingEventAndStats&) {}

    // Inside an update. The state change is announced with
    // MSG_ENCODERCONNECTION_STATECHANGE [connection, old, new].
    void SetState(TEncoderConnectionState iState);
    void SetListeners(qint32 iValue);
    // The tick time (ms) of a byte position of the downmix.
    qint64 PositionToTimestamp(qint64 iBytes) const;
    // Bytes of one second of the downmix (float samples); 0 without audio.
    qint64 DownmixBytesPerSecond() const { return fDownmixBytesPerSecond; }

    // Under the lock: the mixer that pulls the downmix and whether it is muted there.
    TRef<IAudioSink> fPlaybackMixer;
    bool fMuteChannel = true;
    // Channels of the downmix when 1 or more (set by subclasses).
    qint32 fForcedChannelCount = 0;
    TBassHandle fDownmix = 0;

private:
    void SetupBusAudio();
    void FreeBusAudio();
    void UpdateChannelMatrix();
    void HandleLogEvent(TLoggingEventAndStats iRecord);
    bool AnythingPlaying(const TLoggingStats& iStats) const;

    TEncoderConnectionState fState = ecsDisconnected;
    qint32 fListeners = 0;
    qint32 fListenersOffset = 0;
    QString fCustomCaption;
    TEncoderBus fBus = ebMain;
    qint32 fSampleRate = 0;
    TEncoderBusAudioSinks fBusAudioSinks;
    TRef<IAudioSink> fCurrentBusAudioSink;
    TBassHandle fSplitter = 0;
    qint32 fEffectiveChannelCount = 0;
    qint64 fDownmixStartTime = 0;
    qint64 fDownmixBytesPerSecond = 0;
    TSetOfByte fRegions;
    TRef<TBassStreamDSPPluginList> fDSPPlugins;
    bool fWasActive = false;
    qint32 fNotPlayingDelay = 10;
    qint64 fNotPlayingSeq = 0;
    TRef<IObservable> fLogger;
};

class TEncoderConnectionList : public TConfigObjectList, public virtual IEncoderConnectionList
{
    KV_CLASS(TEncoderConnectionList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    TRef<IEncoderConnection> GetItem(int iIndex) const override;
    TEncoderBusAudioSinks GetBusAudioSinks() const override;
    void SetBusAudioSinks(const TEncoderBusAudioSinks& iValue) override;
    void SetStreamTitle(const QString& iTitle, bool iImmediately) override;

protected:
    ~TEncoderConnectionList() override;

    // Every item is an encoder connection.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // An item of a normal list gets the bus sinks.
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    TEncoderBusAudioSinks fBusAudioSinks;
};
