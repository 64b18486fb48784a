#pragma once

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

// What a playlist keeps beside each item.
class IPlaylistItemMetadata : public virtual IInterface
{
    KV_INTERFACE_ID("{2F6C81D4-3B57-4E9A-8C12-D7A4E05B9F63}")
public:
    // The start time the playlist calculated for the item.
    virtual TDateTime GetStartTime() const = 0;

protected:
    ~IPlaylistItemMetadata() override = default;
};
