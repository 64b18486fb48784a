#pragma once

// An automix rule: shapes the transition between two adjacent items of a
// playlist (cue points and envelopes on top of their snapshots).

#include "Classes/ConfigObjectIntf.h"
#include "Foundation/Interface.h"

class IPlaylistItem;

class IAutoMixRule : public virtual IConfigObject
{
    KV_INTERFACE_ID("{B8C1E0F0-AA1B-49E5-8309-B0A8BA82BEE7}")
public:
    // Whether the rule applied to the transition from iItem1 to iItem2.
    virtual bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) = 0;

protected:
    ~IAutoMixRule() override = default;
};
