#pragma once

// A multi-item view (the tracks of a container, the parts of a news
// bulletin) played as one source. TBassStreamMultiplexer opens every item
// on its own channel and schedules it into a private mixer at its offset,
// each region into its own channel pair, faded and cut by the item's cue
// points and envelope; it reports when an item becomes audible and when it
// stops. TBassMultiAudioSource plays that mixer into its sink, maps
// positions and turns item starts and stops into play-log entries and the
// items' start and stop actions.

#include "Foundation/ValueFormats.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/Sources/BassAudioSource.h"

#include <QHash>

#include <functional>
#include <vector>

class IFileData;
class IMultiPlaylist;
class IStream;
class ILoggingTicket;
class TBassMixer;

class TBassStreamMultiplexer : public TUpdateObject
{
    KV_CLASS(TBassStreamMultiplexer, TUpdateObject)

public:
    struct TItemInfo
    {
        TRef<IPlaylistItem> Item;
        // Seconds on the source's timeline.
        double Offset = 0;
        // Decoded length (the item's own for regions not rendered).
        double Duration = 0;
        double CueIn = 0;
        double FadeIn = 0;
        double FadeOut = 0;
        double CueOut = 0;
        // The item's fade end: where it stops being heard.
        double PlayUntil = 0;
        TRef<IFileData> FileData;
        TRef<IStream> Stream;
        // 0 for items of regions not rendered.
        TBassHandle Channel = 0;
        quint8 Region = 0;
        int ChannelCount = 0;
        TBassHandle Envelope = 0;
        TBassHandle StartSync = 0;
        TBassHandle StopSync = 0;
        TBassHandle EOFSync = 0;
        bool Playing = false;
        bool PlayingWhenPaused = false;
    };

    using TItemStartedEvent = std::function<void(IPlaylistItem* iItem, int iRegion)>;
    using TItemStoppedEvent = std::function<void(IPlaylistItem* iItem)>;

    // Opens every item of iItems (a copy is kept); raises "Playlist must not
    // be empty." for an empty view and "Cannot handle item "%s": %s" for an
    // item that cannot be opened (with iFailsafe it plays as silence of its
    // duration instead, with a warning). iSharedLock: the owner's lock.
    TBassStreamMultiplexer(IInstanceData* iInstance, TRef<IAudioSink> iMixer, IMultiPlaylist* iItems,
                           const TSetOfByte& iRegions, TAudioPurpose iPurpose, bool iFailsafe,
                           TRef<IMutex> iSharedLock);

    // Takes the view's offsets and cue points (the items are the same).
    void SyncInfo(IMultiPlaylist* iPlaylist);
    // Schedules every item for the timeline position iNewStartPos (seconds).
    void ResetAllChannels(double iNewStartPos);
    void PlaybackStarted();
    void PlaybackPaused();
    int GetItemCount() const;
    TItemInfo GetItemInfo(int iIndex) const;
    double GetDuration() const;
    // Seconds on the timeline.
    double GetPosition() const;
    bool IsEnded() const;

    void SetOnItemStarted(TItemStartedEvent iEvent) { fOnItemStarted = std::move(iEvent); }
    void SetOnItemStopped(TItemStoppedEvent iEvent) { fOnItemStopped = std::move(iEvent); }

    // The sync procedures' own data.
    struct TCallbackInfo
    {
        std::atomic<IInstanceData*> Instance{nullptr};
        std::atomic<TMessageHandle> MessageHandle{0};
        TObjectID Sender = 0;
    };

protected:
    // Frees the item channels before their streams.
    ~TBassStreamMultiplexer() override;
    void AfterConstruction() override;
    // Reports every audible item stopped.
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void OpenItem(TItemInfo& ioInfo, TAudioPurpose iPurpose, bool iFailsafe);
    TBassHandle CreateSilenceChannel(TItemInfo& ioInfo);
    void ScheduleItem(TItemInfo& ioInfo);
    void BuildItemEnvelope(TItemInfo& ioInfo);
    void RemoveItemSyncs(TItemInfo& ioInfo);
    void MarkItemStarted(TItemInfo& ioInfo);
    void MarkItemStopped(TItemInfo& ioInfo);
    TItemInfo* FindChannel(TBassHandle iChannel);
    double MixerBytesToSeconds(qint64 iBytes) const;

    TRef<IAudioSink> fMixer;
    TBassHandle fMixerChannel = 0;
    TSetOfByte fRegions;
    std::vector<TItemInfo> fInfo;
    double fDuration = 0;
    double fStartPosTV = 0;
    qint64 fStartChannelPos = 0;
    TBassHandle fEndSync = 0;
    bool fEnded = false;
    bool fPaused = false;
    TCallbackInfo fCallbackInfo;
    TItemStartedEvent fOnItemStarted;
    TItemStoppedEvent fOnItemStopped;
};

class TBassMultiAudioSource : public TBaseBassCueableSource, public virtual IMultiAudioSource
{
    KV_CLASS(TBassMultiAudioSource, TBaseBassCueableSource)

public:
    // iItem: the container the source stands for; iRegions: the regions to
    // render. Raises as the multiplexer and EBassAudio.
    TBassMultiAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TRef<IMultiPlaylist> iItems,
                          const TSetOfByte& iRegions, TAudioPurpose iPurpose, bool iFailsafe);

    bool IsCueable() const override { return TBaseBassCueableSource::IsCueable(); }
    double GetDuration() const override { return TBaseBassCueableSource::GetDuration(); }
    double GetPosition() const override { return TBaseBassCueableSource::GetPosition(); }
    double FindPreviousOffset(double iFrom, double iBefore) override;
    double FindNextOffset(double iFrom, double iBefore) override;
    double GetItemOffset(int iIndex) const override;
    void SyncPlaylist(IMultiPlaylist* iPlaylist) override;
    // Plus ascDynamicTitle.
    TAudioSourceCapabilities GetCapabilities() const override;

    // The multiplexer (tests).
    TBassStreamMultiplexer& Multiplexer() const { return *fMultiplexer; }

protected:
    ~TBassMultiAudioSource() override;
    void AfterConstruction() override;
    void BeforeDestroy() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoAttach(IAudioSink* iSink) override;
    void DoDetach(IAudioSink* iSink) override;
    void DoStart() override;
    void DoPause() override;
    void DoStop() override;
    void DoReset() override;
    double DoGetDuration() const override;
    double DoGetPosition() const override;
    void DoSetPosition(double iValue) override;
    void DoSetVolumeEnvelope(IEnvelope* iEnvelope) override;
    void DoSetOptions(TAudioSourceOptions iValue) override;
    // "Title - Artist" of the item started last.
    QString DoGetDynamicTitle() const override;

private:
    void Unplug();
    void Reschedule(double iPosition);
    void HandleItemStarted(IPlaylistItem* iItem, int iRegion);
    void HandleItemStopped(IPlaylistItem* iItem);

    TRef<IMultiPlaylist> fItems;
    const TSetOfByte fRegions;
    const TAudioPurpose fPurpose;
    const bool fFailsafe;
    TRef<TBassMixer> fChannelMixer;
    TRef<TBassStreamMultiplexer> fMultiplexer;
    TRef<IPlaylistItem> fLastStartedItem;
    QHash<IPlaylistItem*, TRef<ILoggingTicket>> fLoggingTickets;
    bool fPluggedIn = false;
    bool fContentChangeNotified = false;
    bool fDestroying = false;
};
