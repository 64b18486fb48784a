#pragma once

// The sources of file items: TBassURLFileAudioSource opens a local path or
// a network URL itself, TBassFileDataAudioSource reads the program's own
// file data (cached, in memory or still downloading). Their channel joins
// the attached sink's mixer with the sink's matrix for region 0; cue
// points, gain, fades and meters come from the cueable source.

#include "modules/BassAudio/Sources/BassAudioSource.h"

class IFileData;
class IStream;

class TBaseBassFileAudioSource : public TBaseBassCueableSource
{
    KV_CLASS(TBaseBassFileAudioSource, TBaseBassCueableSource)

public:
    // Takes the module's creation flags for the item.
    TBaseBassFileAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem);

protected:
    // Stopping returns to byte 0 (the reset to the cue-in is the base's).
    void DoStop() override;
    // The audio layer has no tempo stream: tempo and pitch stay unchanged,
    // as with the tempo wrapper switched off.
    void DoSetTempo(double iValue) override;
    void DoSetPitch(double iValue) override;

    // The module's flags for the item plus decoding in float.
    quint32 ChannelCreateFlags() const { return fChannelCreateFlags; }

private:
    quint32 fChannelCreateFlags = 0;
};

class TBassURLFileAudioSource : public TBaseBassFileAudioSource
{
    KV_CLASS(TBassURLFileAudioSource, TBaseBassFileAudioSource)

public:
    // A local path (whose growth is watched) or an http, https or ftp URL.
    // Raises EMessage "Invalid file location type" for any other kind,
    // EBassAudio "BASS_ChannelGetLength: error %d" for a URL whose length
    // cannot be read, and EBassAudio with the layer's text when nothing
    // opens.
    TBassURLFileAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, const QString& iURL);
};

class TBassFileDataAudioSource : public TBaseBassFileAudioSource
{
    KV_CLASS(TBassFileDataAudioSource, TBaseBassFileAudioSource)

public:
    // Reads iData through a file-data stream, buffered while the data is
    // still arriving and the module caches remote files. The source
    // observes the data, so a change of the file reaches its observers
    // once as MSG_AUDIOSOURCE_CONTENTCHANGE.
    TBassFileDataAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TRef<IFileData> iData);

protected:
    // The channel reads the stream until it is freed.
    ~TBassFileDataAudioSource() override;
    void AfterConstruction() override;
    void BeforeDestroy() override;

private:
    TRef<IFileData> fData;
    TRef<IStream> fStream;
};
