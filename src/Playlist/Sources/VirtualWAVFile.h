#pragma once

// Audio that exists only as raw samples, or not at all, presented as a
// complete WAV file, so the audio engine decodes it like any file. The file
// is always in RF64 form (84 header bytes: RF64, ds64, fmt, data chunks),
// whatever its size, with the sample data right after the header.
//
// The header is built once, from the sample data size at construction; the
// total size always follows the current sample data. Reads of one object
// take turns on its lock.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/SampleFormatTypes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TBaseVirtualWAVFile : public TUpdateObject, public virtual IFileData
{
    KV_CLASS(TBaseVirtualWAVFile, TUpdateObject)

public:
    static constexpr qint32 cHeaderSize = 84;

    // iSampleDataSize: the bytes of sample data the header announces.
    TBaseVirtualWAVFile(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount,
                        TSampleFormat iSampleFormat, qint64 iSampleDataSize);

    // The header and the current sample data.
    qint64 GetSize() const override;
    // Everything is available at once.
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    // The header bytes, then the sample data; 0 for a negative offset or count.
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;

protected:
    ~TBaseVirtualWAVFile() override = default;

    virtual qint64 GetSampleDataSize() const = 0;
    // Copies sample data from iOffset (from the start of the samples) and
    // returns the bytes delivered.
    virtual qint32 ReadSampleData(qint64 iOffset, void* iBuffer, qint32 iCount) = 0;

private:
    // The format is kept only here: nothing reads it once the header is built.
    const QByteArray fHeader;
};

// Interleaved samples in the declared format, held in other file data.
class TVirtualWAVFile : public TBaseVirtualWAVFile
{
    KV_CLASS(TVirtualWAVFile, TBaseVirtualWAVFile)

public:
    // Raises EAssertionFailed without sample data.
    TVirtualWAVFile(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount, TSampleFormat iSampleFormat,
                    TRef<IFileData> iSampleData);

protected:
    ~TVirtualWAVFile() override = default;

    qint64 GetSampleDataSize() const override;
    qint32 ReadSampleData(qint64 iOffset, void* iBuffer, qint32 iCount) override;

private:
    const TRef<IFileData> fSampleData;
};
