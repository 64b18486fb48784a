/*
 * Opens the decoding channel of a file item, either by name through the audio layer or over the
 * program's own file data. The creation flags are fixed first, in the shared base's constructor;
 * the derived constructor then leaves its handle in fChannel for the inherited playback code. The
 * file-data source also holds the stream its channel reads, and observes the data from
 * AfterConstruction to BeforeDestroy.
 */
#include "BassFileAudioSource.h"

#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/FileDataStream.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"

// ---- TBaseBassFileAudioSource ----

KV_DEFINE_CLASS(TBaseBassFileAudioSource, [](TClassInfoBuilder<TBaseBassFileAudioSource>&) {})

TBaseBassFileAudioSource::TBaseBassFileAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem)
    : TBaseBassCueableSource(iInstance, std::move(iItem))
{
    // Set before a derived constructor opens its channel. The channel only decodes, because the
    // sink's mixer pulls from it.
    fChannelCreateFlags = Module()->GetCreateFlags(GetItem().Get()) | kAlStreamDecode | kAlSampleFloat;
}

void TBaseBassFileAudioSource::DoStop()
{
    TBaseBassCueableSource::DoStop();
    AlChannelSetPosition(fChannel, 0);
}

void TBaseBassFileAudioSource::DoSetTempo(double) {}

void TBaseBassFileAudioSource::DoSetPitch(double) {}

// ---- TBassURLFileAudioSource ----

KV_DEFINE_CLASS(TBassURLFileAudioSource, [](TClassInfoBuilder<TBassURLFileAudioSource>&) {})

TBassURLFileAudioSource::TBassURLFileAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem,
                                                 const QString& iURL)
    : TBaseBassFileAudioSource(iInstance, std::move(iItem))
{
    switch (ClassifyFileName(iURL)) {
    case fnkLocal:
        fChannel = AlStreamCreateFile(iURL.toStdString(), ChannelCreateFlags());
        SetFileSizeFilename(iURL);
        break;
    case fnkRemoteURL:
        fChannel = AlStreamCreateUrl(iURL.toStdString(), ChannelCreateFlags());
        // A remote stream must report its length; a negative one refuses the URL. The code is read
        // before the free, which may set another, and the handle is zeroed because the base
        // destructors still run after the throw.
        if (fChannel != 0 && AlChannelGetLength(fChannel) < 0) {
            const int code = AlGetLastError();
            AlStreamFree(fChannel);
            fChannel = 0;
            throw EBassAudio(QStringLiteral("BASS_ChannelGetLength: error %1").arg(code));
        }
        break;
    default:
        throw EMessage(QStringLiteral("Invalid file location type"));
    }
}

// ---- TBassFileDataAudioSource ----

KV_DEFINE_CLASS(TBassFileDataAudioSource, [](TClassInfoBuilder<TBassFileDataAudioSource>&) {})

TBassFileDataAudioSource::TBassFileDataAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem,
                                                   TRef<IFileData> iData)
    : TBaseBassFileAudioSource(iInstance, std::move(iItem)), fData(std::move(iData))
{
    fStream = MakeRef<TFileDataStream>(fData);
    // The channel gets a bare pointer to the stream; fStream holds the reference that keeps it
    // alive.
    fChannel = AlStreamCreateFileUser(FileSystemOf(*fData), ChannelCreateFlags(), FileDataProcs(), fStream.Get());
}

TBassFileDataAudioSource::~TBassFileDataAudioSource()
{
    // The stream outlives the channel that reads it.
    if (fChannel != 0)
        AlStreamFree(fChannel);
    // The base destructors run next and must not find a freed handle.
    fChannel = 0;
}

void TBassFileDataAudioSource::AfterConstruction()
{
    // Data that cannot be observed answers the query with null and is not watched.
    if (const TRef<IObservable> observable = Query<IObservable>(fData.Get()))
        observable->AddObserver(GetMessageHandle());
    TBaseBassFileAudioSource::AfterConstruction();
}

void TBassFileDataAudioSource::BeforeDestroy()
{
    // Undoes AfterConstruction in reverse order, before the base's own teardown.
    if (const TRef<IObservable> observable = Query<IObservable>(fData.Get()))
        observable->RemoveObserver(GetMessageHandle());
    TBaseBassFileAudioSource::BeforeDestroy();
}
