#pragma once

// The audio engine's file encoder (TBassFileEncoder) beyond IFileEncoder:
// an encoder on a stream the caller plays or pulls.

#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QString>

#include <memory>

class TBassEncoderSession;

class IBassFileEncoder : public virtual IFileEncoder
{
    KV_INTERFACE_ID("{ACB2F691-B8DE-4FD7-9D08-2BBC3F6A7BCB}")
public:
    // ioFilename ("-" for the callback alone) gets the effective extension
    // when it has none. Raises "Invalid encoder settings class" for
    // settings of another kind.
    virtual std::unique_ptr<TBassEncoderSession> SetupEncoder(IFileEncoderSettings* iSettings, TBassHandle iChannel,
                                                              QString& ioFilename, double iLimitSeconds, bool iPaused,
                                                              TFileEncoderCallback iCallback) = 0;
    // Bytes of one second of the data the last SetupEncoder feeds to its
    // encoder; 0 before the first.
    virtual qint32 GetBytesPerSecond() const = 0;

protected:
    ~IBassFileEncoder() override = default;
};
