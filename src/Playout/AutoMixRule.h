#pragma once

// The automix rule classes. TBaseAutoMixRule matches a pair of neighbouring
// items by their types; TBaseOverlayAutoMixRule holds how one item is laid
// over the next; TRampOverlayAutoMixRule lays the first item (a voice track,
// a sweeper) over the intro ramp of the second (a song): item1's start-next
// marker or padding moves, and item2's volume envelope ducks under item1.
//
// Rules are configuration objects, stored as "AutoMixRule" elements and in
// "Rule%d" sections; the factory lists them under IAutoMixRule. Each rule
// snapshots both items before it changes them, so the playlist can revert
// an automix.

#include "Classes/Config/ConfigObject.h"
#include "Playout/AutoMixRuleIntf.h"

class TBaseAutoMixRule : public TConfigObject, public virtual IAutoMixRule
{
    KV_CLASS(TBaseAutoMixRule, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    TPlaylistItemTypes GetItem1Types() const override;
    void SetItem1Types(TPlaylistItemTypes iValue) override;
    TPlaylistItemTypes GetItem2Types() const override;
    void SetItem2Types(TPlaylistItemTypes iValue) override;
    // Under the read lock for the whole run: DoExecute when both types match.
    bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) override;

protected:
    ~TBaseAutoMixRule() override = default;

    // "Ramp Overlay (Voice Track, Sweeper -> Music)".
    QString GetDefaultCaption() const override;
    virtual bool DoExecute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) = 0;

private:
    TPlaylistItemTypes fItem1Types;
    TPlaylistItemTypes fItem2Types;
};

class TBaseOverlayAutoMixRule : public TBaseAutoMixRule, public virtual IOverlayAutoMixRule
{
    KV_CLASS(TBaseOverlayAutoMixRule, TBaseAutoMixRule)

public:
    using TBaseAutoMixRule::TBaseAutoMixRule;

    qint32 GetDuckLevel() const override;
    void SetDuckLevel(qint32 iValue) override;
    qint32 GetFadeDuration() const override;
    void SetFadeDuration(qint32 iValue) override;
    qint32 GetMargin() const override;
    void SetMargin(qint32 iValue) override;
    qint32 GetCueMargin() const override;
    void SetCueMargin(qint32 iValue) override;
    TAutoMixPlacement GetPlacement() const override;
    void SetPlacement(TAutoMixPlacement iValue) override;

protected:
    ~TBaseOverlayAutoMixRule() override = default;

    // Read by descendants under the rule's lock.
    qint32 fDuckLevel = -6;
    qint32 fFadeDuration = 200;
    qint32 fMargin = 0;
    qint32 fCueMargin = 0;
    TAutoMixPlacement fPlacement = ampEnd;
};

class TRampOverlayAutoMixRule final : public TBaseOverlayAutoMixRule, public virtual IRampOverlayAutoMixRule
{
    KV_CLASS(TRampOverlayAutoMixRule, TBaseOverlayAutoMixRule)

public:
    using TBaseOverlayAutoMixRule::TBaseOverlayAutoMixRule;

protected:
    ~TRampOverlayAutoMixRule() override = default;

    bool DoExecute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) override;
};
