#pragma once

#include "Foundation/Interface.h"

#include <QString>

// The markers and tracks of an item beyond its cue positions.
class ICueData : public virtual IInterface
{
    KV_INTERFACE_ID("{0405F30A-E58A-44AE-A0CE-92BF01D98F3F}")
public:
    virtual void Clear() = 0;
    // Both raise when the file cannot be read or parsed.
    virtual void LoadFromCueSheet(const QString& iFilename) = 0;
    virtual void LoadFromAuditionCSV(const QString& iFilename) = 0;

protected:
    ~ICueData() override = default;
};
