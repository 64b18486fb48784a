#pragma once

// A decode-only float stream over file data at the file's own rate, as the
// analysers, the metadata handler and the file encoder read audio: nothing
// reaches an output device and nothing is resampled.

#include "AudioLayer/AudioLayer.h"
#include "Foundation/Interface.h"
#include "modules/BassAudio/BassHandle.h"

#include <QString>
#include <QtGlobal>

class IFileData;
class IStream;

class TBassDecodeStream
{
public:
    // How the length is known: from the header (an estimate for most
    // compressed files), by decoding the whole file once, or from the
    // packets without decoding, to be confirmed by a read to the end
    // (CountedLength).
    enum TLengthMode { lmEstimated, lmPrescanned, lmCounted };

    // Opens iData; iPrescan gives the exact length and exact seeking. Raises
    // EBassAudio "<iCallName>: <layer error>" when the audio cannot be decoded.
    TBassDecodeStream(IFileData* iData, bool iPrescan, const QString& iCallName);
    TBassDecodeStream(IFileData* iData, TLengthMode iMode, const QString& iCallName);
    // The same over a stream of the caller's.
    TBassDecodeStream(TRef<IStream> iStream, bool iPrescan, const QString& iCallName);
    ~TBassDecodeStream();
    TBassDecodeStream(const TBassDecodeStream&) = delete;
    TBassDecodeStream& operator=(const TBassDecodeStream&) = delete;

    TBassHandle Handle() const { return fChannel; }
    const TAlChannelInfo& Info() const { return fInfo; }
    // Bytes of float samples, 0 when unknown.
    qint64 Length() const { return fLength; }
    double Seconds(qint64 iBytes) const;
    // Bytes read, 0 at the end, -1 on an error.
    qint64 Read(void* oBuffer, quint32 iBytes);
    bool Seek(qint64 iBytes);
    bool IsActive() const;
    // lmCounted: whether what was decoded so far settles the length.
    TAlCountedLength CountedLength() const { return AlStreamCountedLength(fChannel); }

    // The container and codec the decoder found ("mp3", "wav"; "mp3", "pcm_s16le").
    QString Container() const;
    QString Codec() const;

private:
    void Open(TLengthMode iMode, const QString& iCallName);

    TRef<IStream> fStream;
    TBassHandle fChannel = 0;
    TAlChannelInfo fInfo;
    qint64 fLength = 0;
};
