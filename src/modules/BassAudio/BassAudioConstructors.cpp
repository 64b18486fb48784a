#include "BassAudioConstructors.h"

#include "Classes/FactoryConstructors.h"
#include "Classes/InstanceObject.h"
#include "Playlist/PlaylistIntf.h"
#include "Playlist/PlaylistItemIntf.h"
#include "modules/BassAudio/BassFileAudioSource.h"
#include "modules/BassAudio/BassHTTPStreamData.h"
#include "modules/BassAudio/BassMultiAudioSource.h"
#include "modules/BassAudio/BassStreamAudioSource.h"
#include "modules/BassAudio/BassStreamData.h"

void AddBassAudioConstructors(TFactoryConstructors& ioConstructors)
{
    ioConstructors.SineStreamData = [](IInstanceData* iInstance, int iFrequency, int iLevel,
                                       int iSampleRate) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassSineStreamData>(iInstance, iFrequency, iLevel, iSampleRate);
    };
    ioConstructors.PinkNoiseStreamData = [](IInstanceData* iInstance, int iLevel, int iSampleRate) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassPinkNoiseStreamData>(iInstance, iLevel, iSampleRate);
    };
    ioConstructors.HTTPStreamData = [](IInstanceData* iInstance, const QString& iURL) -> TRef<IStreamData> {
        return GetHTTPStreamData(iInstance, iURL);
    };
    ioConstructors.RecordStreamData = [](IInstanceData* iInstance, IBassRecordDevice* iDevice) -> TRef<IStreamData> {
        return MakeInstanceObject<TBassRecordStreamData>(iInstance, TRef<IBassRecordDevice>(iDevice));
    };
    ioConstructors.URLFileAudioSource = [](IInstanceData* iInstance, const QString& iURL,
                                           IPlaylistItem* iItem) -> TRef<IAudioSource> {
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
        return MakeInstanceObject<TBassStreamAudioSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                          TRef<IStreamData>(iData), iTimeout, iDelay, iFadeIn,
                                                          iSilenceDetection);
    };
    ioConstructors.MultiAudioSource = [](IInstanceData* iInstance, bool iFailsafe, TAudioPurpose iPurpose,
                                         const TSetOfByte& iRegions, IMultiPlaylist* iItems,
                                         IPlaylistItem* iItem) -> TRef<IAudioSource> {
        return MakeInstanceObject<TBassMultiAudioSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                         TRef<IMultiPlaylist>(iItems), iRegions, iPurpose, iFailsafe);
    };
}
