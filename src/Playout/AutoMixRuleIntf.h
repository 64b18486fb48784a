#pragma once

// An automix rule: shapes the transition between two adjacent items of a
// playlist (cue points and envelopes on top of their snapshots). A rule
// applies only to a pair whose item types it names.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Playout/PlayoutTypes.h"

#include <QtGlobal>

class IPlaylistItem;

class IAutoMixRule : public virtual IConfigObject
{
    KV_INTERFACE_ID("{B8C1E0F0-AA1B-49E5-8309-B0A8BA82BEE7}")
public:
    // The types the first and the second item of a pair must have; an empty
    // set matches nothing.
    virtual TPlaylistItemTypes GetItem1Types() const = 0;
    virtual void SetItem1Types(TPlaylistItemTypes iValue) = 0;
    virtual TPlaylistItemTypes GetItem2Types() const = 0;
    virtual void SetItem2Types(TPlaylistItemTypes iValue) = 0;
    // Whether the rule applied to the transition from iItem1 to iItem2 (and
    // changed the items).
    virtual bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) = 0;

protected:
    ~IAutoMixRule() override = default;
};

// A rule that lays the first item over the second: how deep the second
// ducks (dB, 0 = not at all), how long each duck ramp takes, the margins
// (ms) and where a short first item goes inside the second's ramp.
class IOverlayAutoMixRule : public virtual IAutoMixRule
{
    KV_INTERFACE_ID("{4F6A2C71-93B8-4E0D-A5C2-71E9B3D04A86}")
public:
    virtual qint32 GetDuckLevel() const = 0;
    virtual void SetDuckLevel(qint32 iValue) = 0;
    virtual qint32 GetFadeDuration() const = 0;
    virtual void SetFadeDuration(qint32 iValue) = 0;
    virtual qint32 GetMargin() const = 0;
    virtual void SetMargin(qint32 iValue) = 0;
    virtual qint32 GetCueMargin() const = 0;
    virtual void SetCueMargin(qint32 iValue) = 0;
    virtual TAutoMixPlacement GetPlacement() const = 0;
    virtual void SetPlacement(TAutoMixPlacement iValue) = 0;

protected:
    ~IOverlayAutoMixRule() override = default;
};

// The first item over the intro ramp of the second.
class IRampOverlayAutoMixRule : public virtual IOverlayAutoMixRule
{
    KV_INTERFACE_ID("{D2B57E1A-6C04-4B9F-8E73-0A5C9F1E62D8}")
protected:
    ~IRampOverlayAutoMixRule() override = default;
};
