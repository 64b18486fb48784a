/*
 * Fills each factory slot with a small lambda that builds one kind of stream data or audio source
 * and returns it as an interface reference. The lambdas capture nothing, so they stay usable after
 * this function has returned. Callers pass raw interface pointers, which are wrapped in TRef
 * before they reach the constructors.
 */
#include "BassAudioConstructors.h"

#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/InstanceObject.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Sources/BassFileAudioSource.h"
#include "modules/BassAudio/Sources/BassHTTPStreamData.h"
#include "modules/BassAudio/Sources/BassMultiAudioSource.h"
#include "modules/BassAudio/Sources/BassStreamAudioSource.h"
#include "modules/BassAudio/Sources/BassStreamData.h"

void AddBassAudioConstructors(TFactoryConstructors& ioConstructors)
{
    // Frequency, level and sample rate are all plain ints handed on in the same order, so the
    // compiler would not notice a swap.
    ioConstructors.SineStreamData = [](IInstanceData* iInstance, int iFrequency, int iLevel,
                                       int iSampleRate) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassSineStreamData>(iInstance, iFrequency, iLevel, iSampleRate);
    };
    ioConstructors.PinkNoiseStreamData = [](IInstanceData* iInstance, int iLevel, int iSampleRate) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassPinkNoiseStreamData>(iInstance, iLevel, iSampleRate);
    };
    // Goes through GetHTTPStreamData instead of constructing an object here, so that function
    // decides which object a URL gets.
    ioConstructors.HTTPStreamData = [](IInstanceData* iInstance, const QString& iURL) -> TRef<IStreamData> {
        return GetHTTPStreamData(iInstance, iURL);
    };
    ioConstructors.RecordStreamData = [](IInstanceData* iInstance, IBassRecordDevice* iDevice) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassRecordStreamData>(iInstance, TRef<IBassRecordDevice>(iDevice));
    };
    ioConstructors.URLFileAudioSource = [](IInstanceData* iInstance, const QString& iURL,
                                           IPlaylistItem* iItem) -> TRef<IAudioSource> {
        // The item comes before the URL here, the reverse of the slot's own parameter order.
        return MakeInstanceObject<TBassURLFileAudioSource>(iInstance, TRef<IPlaylistItem>(iItem), iURL);
    };
    ioConstructors.FileDataAudioSource = [](IInstanceData* iInstance, IFileData* iData,
                                            IPlaylistItem* iItem) -> TRef<IAudioSource> {
        return MakeInstanceObject<TBassFileDataAudioSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                            TRef<IFileData>(iData));
    };
    ioConstructors.StreamAudioSource = [](IInstanceData* iInstance, double iSilenceDetection, double iFadeIn,
                                          double iDelay, qint32 iTimeout, IStreamData* iData,
                                          IPlaylistItem* iItem) -> TRef<IAudioSource> {
        // The constructor takes the slot's arguments in reverse. Delay, fade-in and silence
        // detection are all doubles, so a mix-up would compile and only show in playback.
        return MakeInstanceObject<TBassStreamAudioSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                          TRef<IStreamData>(iData), iTimeout, iDelay, iFadeIn,
                                                          iSilenceDetection);
    };
    ioConstructors.MultiAudioSource = [](IInstanceData* iInstance, bool iFailsafe, TAudioPurpose iPurpose,
                                         const TSetOfByte& iRegions, IMultiPlaylist* iItems,
                                         IPlaylistItem* iItem) -> TRef<IAudioSource> {
        // Also reversed: item and playlist first, the failsafe flag last.
        return MakeInstanceObject<TBassMultiAudioSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                         TRef<IMultiPlaylist>(iItems), iRegions, iPurpose, iFailsafe);
    };
}
