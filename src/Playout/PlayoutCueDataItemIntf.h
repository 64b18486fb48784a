#pragma once

// The markers the source control puts into a playing source's own cue data:
// one where the end-of-file warning begins and one where the next item's
// preroll must start. They carry nothing but their position; reaching one
// makes the source send MSG_AUDIOSOURCE_CUEDATA_EOFWARNING or
// MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL. They are not registered with the
// factory and never offered to users.

#include "Playlist/Items/CueData/CueDataIntf.h"

class IEOFWarningCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{4C7E2A95-B013-4F68-9D2E-6A85C1F0B3D7}")
protected:
    ~IEOFWarningCueDataItem() override = default;
};

class INextItemPrerollCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{A1D05F38-7E69-4B2C-83F4-0C9B6E2D5A71}")
protected:
    ~INextItemPrerollCueDataItem() override = default;
};
