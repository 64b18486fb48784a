#pragma once

// A running recording of a record input into a file
// (TBassFileEncoderHandler); header-only, so the audio engine's script
// bindings name it.

#include "Classes/Objects/UpdateObject.h"

#include <QString>

class ILevelInfo;

class IBassFileEncoderHandler : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{0F7B4D52-6A1C-4E39-9B83-2D5C7E1A4F60}")
public:
    // The file as the encoder opened it (with the format's extension when
    // the name had none).
    virtual QString GetFilename() const = 0;
    // The 64-bit millisecond tick count of the start.
    virtual qint64 GetStartTS() const = 0;
    // Seconds of audio fed to the encoder so far (any thread).
    virtual double GetDuration() const = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;

protected:
    ~IBassFileEncoderHandler() override = default;
};
