#pragma once

// Digital silence of a given duration as a virtual WAV file: 16-bit stereo
// at the instance's system sample rate. The sample data holds whole sample
// frames, so decoders never meet a partial frame at the end.

#include "Playlist/Sources/VirtualWAVFile.h"

#include <QtGlobal>

class TSilenceFileData : public TBaseVirtualWAVFile
{
    KV_CLASS(TSilenceFileData, TBaseVirtualWAVFile)

public:
    // iDuration in seconds; a negative one gives no samples.
    TSilenceFileData(IInstanceData* iInstance, double iDuration);

protected:
    ~TSilenceFileData() override = default;

    qint64 GetSampleDataSize() const override;
    // Zeroes the whole buffer; returns the bytes that lie inside the data.
    qint32 ReadSampleData(qint64 iOffset, void* iBuffer, qint32 iCount) override;

private:
    TSilenceFileData(IInstanceData* iInstance, qint32 iSampleRate, qint64 iSampleDataSize);

    const qint64 fSampleDataSize;
};
