/*
 * Both builders ask the instance's factory for an engine source and pass it through
 * WrapForDuration, which decides by the duration alone whether the caller gets that source or a
 * TSlaveAudioSource around it. A live feed first needs its record device, found through the
 * routing by node ID. ExpandStreamURL stands apart and works on the URL text before a source is
 * built from it.
 */
#include "Playlist/Sources/StreamItemSources.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/SlaveAudioSource.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

namespace {

TRef<IAudioSource> WrapForDuration(IInstanceData* iInstance, IPlaylistItem* iItem, TRef<IAudioSource> iSource,
                                   double iDuration)
{
    // Only a negative duration means endless: -1 returns the source as it came, while 0 still gets
    // a wrapper, one with no playing time.
    if (iDuration < 0)
        return iSource;
    // The inner source logs and runs the actions, once.
    return MakeInstanceObject<TSlaveAudioSource>(iInstance, TRef<IPlaylistItem>(iItem), iDuration, std::move(iSource),
                                                 true);
}

} // namespace

QString LiveFeedNodeID(qint32 iRecordDeviceIndex)
{
    return QStringLiteral("LiveFeed_Input%1").arg(iRecordDeviceIndex);
}

TRef<IAudioSource> BuildStreamItemSource(IInstanceData* iInstance, IPlaylistItem* iItem,
                                         const TStreamSourceSettings& iSettings, double iDuration)
{
    TRef<IAudioSource> source = iInstance->GetFactory()->CreateNetworkStreamAudioSource(
        iItem, iSettings.URL, 0.0, iSettings.FadeIn, iSettings.Timeout, iSettings.SilenceDetection);
    return WrapForDuration(iInstance, iItem, std::move(source), iDuration);
}

TRef<IAudioSource> BuildLiveFeedItemSource(IInstanceData* iInstance, IPlaylistItem* iItem,
                                           const TLiveFeedSourceSettings& iSettings, double iDuration)
{
    const QString nodeID = LiveFeedNodeID(iSettings.RecordDeviceIndex);
    IRecordAudioRouting* routing = iInstance->GetRecordRouting();
    // An instance without record routing raises the same kind of error as an unknown node, naming
    // the node that was wanted.
    if (!routing)
        throw Exception(QStringLiteral("Unknown audio routing node ID: %1").arg(nodeID));
    // The reference keeps the device alive during the factory call, which receives only a plain
    // pointer.
    const TRef<IRecordDevice> device = routing->GetRecordDevice(nodeID);
    TRef<IAudioSource> source = iInstance->GetFactory()->CreateRecordDeviceAudioSource(
        iItem, device.Get(), iSettings.Delay, iSettings.FadeIn, 10, iSettings.SilenceDetection);
    return WrapForDuration(iInstance, iItem, std::move(source), iDuration);
}

bool ExpandStreamURL(IInstanceData* iInstance, IPlaylistItem* iItem, TDateTime iTime, QString& ioURL)
{
    TExpandVariablesContext context;
    context.CurrentTime = iTime;
    const QString expanded = ExpandVariablesEx(iInstance, context, iItem, ioURL);
    // Without a change ioURL stays untouched, so false also means that the caller has nothing to
    // store.
    if (expanded == ioURL)
        return false;
    ioURL = expanded;
    return true;
}
