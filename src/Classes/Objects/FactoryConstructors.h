#pragma once

// The constructors of the object kinds that the factory makes directly
// (playlists, the built-in items, action and event lists, stream data,
// audio sources, sinks and peak analysers). Their classes live in the
// libraries above this one, so the program body fills this table from those
// libraries and hands it to the factory; the rest of the program then never
// names a concrete class. An entry left empty makes the factory raise
// EFactoryError naming the kind when that kind is asked for.

#include "Foundation/Interface.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

class IActionList;
class IAudioSource;
class IBassRecordDevice;
class IContainerLikePlaylistItem;
class IAdContainerPlaylistItem;
class IAdRegionContainerPlaylistItem;
class IContainerPlaylistItem;
class IRegionContainerPlaylistItem;
class IEventList;
class IEventListItem;
class IFileData;
class IFilePlaylistItem;
class IInstanceData;
class IItemSearchQuery;
class ILoggingTicketList;
class IMultiPlaylist;
class IPeakAnalyzer;
class IPlaybackSink;
class IPlaylist;
class IPlaylistItem;
class ISilencePlaylistItem;
class IStreamData;

struct TFactoryConstructors
{
    // A new object of the kind with default values, on the instance.
    template <class I>
    using TConstructor = std::function<TRef<I>(IInstanceData* iInstance)>;

    // ---- playlists and lists ----
    TConstructor<IPlaylist> Playlist;
    TConstructor<IPlaylist> TemporaryPlaylist;
    TConstructor<IMultiPlaylist> MultiPlaylist;
    TConstructor<IItemSearchQuery> ItemSearchQuery;
    TConstructor<IActionList> ActionList;
    TConstructor<IEventList> EventList;
    TConstructor<IEventListItem> EventListItem;
    TConstructor<ILoggingTicketList> LoggingTicketList;

    // ---- items ----
    TConstructor<IFilePlaylistItem> FilePlaylistItem;
    TConstructor<IPlaylistItem> DummyPlaylistItem;
    TConstructor<IPlaylistItem> BreakPlaylistItem;
    TConstructor<IPlaylistItem> CommandPlaylistItem;
    TConstructor<IPlaylistItem> StreamPlaylistItem;
    TConstructor<ISilencePlaylistItem> SilencePlaylistItem;
    TConstructor<IContainerPlaylistItem> ContainerPlaylistItem;
    TConstructor<IRegionContainerPlaylistItem> RegionContainerPlaylistItem;
    TConstructor<IAdContainerPlaylistItem> AdContainerPlaylistItem;
    TConstructor<IAdRegionContainerPlaylistItem> AdRegionContainerPlaylistItem;
    TConstructor<IContainerPlaylistItem> NewsContainerPlaylistItem;
    TConstructor<IContainerPlaylistItem> HookContainerPlaylistItem;
    TConstructor<IContainerLikePlaylistItem> EmbeddedPlaylistPlaylistItem;
    std::function<TRef<IPlaylistItem>(IInstanceData* iInstance, const QString& iFilename, const QString& iTitle)>
        CartwallPagePlaylistItem;

    // ---- audio engine ----
    // Level in dB, frequency and sample rate in Hz.
    std::function<TRef<IStreamData>(IInstanceData* iInstance, int iFrequency, int iLevel, int iSampleRate)>
        SineStreamData;
    std::function<TRef<IStreamData>(IInstanceData* iInstance, int iLevel, int iSampleRate)> PinkNoiseStreamData;
    // The shared stream data of the URL, opened on first use.
    std::function<TRef<IStreamData>(IInstanceData* iInstance, const QString& iURL)> HTTPStreamData;
    std::function<TRef<IStreamData>(IInstanceData* iInstance, IBassRecordDevice* iDevice)> RecordStreamData;
    std::function<TRef<IAudioSource>(IInstanceData* iInstance, const QString& iURL, IPlaylistItem* iItem)>
        URLFileAudioSource;
    std::function<TRef<IAudioSource>(IInstanceData* iInstance, IFileData* iData, IPlaylistItem* iItem)>
        FileDataAudioSource;
    // Times in seconds.
    std::function<TRef<IAudioSource>(IInstanceData* iInstance, double iSilenceDetection, double iFadeIn, double iDelay,
                                     qint32 iTimeout, IStreamData* iData, IPlaylistItem* iItem)>
        StreamAudioSource;
    std::function<TRef<IAudioSource>(IInstanceData* iInstance, bool iFailsafe, TAudioPurpose iPurpose,
                                     const TSetOfByte& iRegions, IMultiPlaylist* iItems, IPlaylistItem* iItem)>
        MultiAudioSource;
    std::function<TRef<IPlaybackSink>(IInstanceData* iInstance, const QString& iRoutingID)> VirtualMixer;
    std::function<TRef<IPeakAnalyzer>(IInstanceData* iInstance, IMultiPlaylist* iPlaylist)> MultiPeakAnalyzer;
    // A flat waveform at iLevel dB.
    std::function<TRef<IPeakAnalyzer>(IInstanceData* iInstance, double iLevel)> DummyPeakAnalyzer;
};

// Raises EFactoryError: the program was assembled without a constructor of
// iKind ("file items").
[[noreturn]] void RaiseMissingConstructor(const QString& iKind);

// iConstructor's object; an empty entry raises as RaiseMissingConstructor.
template <class TConstructorFunction, class... TArgs>
auto ConstructOrRaise(const TConstructorFunction& iConstructor, const QString& iKind, TArgs&&... iArgs)
{
    if (!iConstructor)
        RaiseMissingConstructor(iKind);
    return iConstructor(std::forward<TArgs>(iArgs)...);
}
