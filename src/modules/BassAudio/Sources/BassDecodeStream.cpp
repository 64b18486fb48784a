/*
 * Opens a decoding channel whose bytes come from a stream object through callbacks, so no file
 * name reaches the audio layer. The constructors end in Open, which checks the channel, reads its
 * format and length, and keeps it only when those checks have passed. Reads, seeks and lengths
 * count bytes of float samples; Seconds turns them into time.
 */
#include "modules/BassAudio/Sources/BassDecodeStream.h"

#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/FileDataStream.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"

TBassDecodeStream::TBassDecodeStream(IFileData* iData, bool iPrescan, const QString& iCallName)
    : TBassDecodeStream(iData, iPrescan ? lmPrescanned : lmEstimated, iCallName)
{
}

TBassDecodeStream::TBassDecodeStream(IFileData* iData, TLengthMode iMode, const QString& iCallName)
    : fStream(MakeRef<TFileDataStream>(TRef<IFileData>(iData)))
{
    Open(iMode, iCallName);
}

TBassDecodeStream::TBassDecodeStream(TRef<IStream> iStream, bool iPrescan, const QString& iCallName)
    : fStream(std::move(iStream))
{
    Open(iPrescan ? lmPrescanned : lmEstimated, iCallName);
}

TBassDecodeStream::~TBassDecodeStream()
{
    // Members are destroyed after this body, so fStream is still alive while the channel that
    // reads it is freed.
    if (fChannel != 0)
        AlStreamFree(fChannel);
}

void TBassDecodeStream::Open(TLengthMode iMode, const QString& iCallName)
{
    const uint32_t flags = kAlStreamDecode | kAlSampleFloat | kAlStreamNativeRate
        | (iMode == lmPrescanned ? kAlStreamPrescan : 0u) | (iMode == lmCounted ? kAlStreamCountLength : 0u);
    // The owner frees the channel when a later check raises; the destructor does not run for an
    // object whose constructor failed.
    TBassStreamOwner channel(AlStreamCreateFileUser(alfsNoBuffer, flags, FileDataProcs(), fStream.Get()));
    BassCheck(iCallName, channel.Get() != 0);
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(channel.Get(), fInfo));
    if (fInfo.Channels == 0 || fInfo.Rate == 0)
        RaiseBassError(QStringLiteral("BASS_ChannelGetInfo"), aleFormat);
    // A negative length could not be read and becomes 0, unknown.
    fLength = qMax<qint64>(0, AlChannelGetLength(channel.Get()));
    fChannel = channel.Release();
}

double TBassDecodeStream::Seconds(qint64 iBytes) const
{
    // Four bytes per sample: 352800 bytes of stereo at 44100 Hz are 88200 samples, 44100 frames, 1
    // second.
    return double(iBytes) / 4.0 / double(fInfo.Channels) / double(fInfo.Rate);
}

qint64 TBassDecodeStream::Read(void* oBuffer, quint32 iBytes)
{
    return AlChannelGetData(fChannel, oBuffer, iBytes);
}

bool TBassDecodeStream::Seek(qint64 iBytes)
{
    return AlChannelSetPosition(fChannel, iBytes);
}

bool TBassDecodeStream::IsActive() const
{
    return AlChannelIsActive(fChannel) != alaStopped;
}

QString TBassDecodeStream::Container() const
{
    // "mp3/mp3float" gives "mp3" here, while Codec takes "mp3float" and cuts it to "mp3".
    const QString format = QString::fromStdString(fInfo.Format);
    return format.section(u'/', 0, 0);
}

QString TBassDecodeStream::Codec() const
{
    // The decoder's name less its variant ("mp3float", "libopus").
    QString codec = QString::fromStdString(fInfo.Format).section(u'/', 1, 1);
    if (codec.endsWith(QLatin1String("float")))
        codec.chop(5);
    if (codec.startsWith(QLatin1String("lib")))
        codec.remove(0, 3);
    return codec;
}
