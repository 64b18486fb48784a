#pragma once

// The actions that mute or unmute a line of a sound card's mixer
// ("MuteMixer", "UnmuteMixer"): the card (Device), the destination line and
// the source line within it (-1: the destination itself), numbered as
// Actions/MixerDevices.h describes. Each run opens the mixer, switches the
// line and closes it again.

#include "Actions/BaseAction.h"

class IBaseMixerAction : public virtual IInterface
{
    KV_INTERFACE_ID("{C2E81A47-9F35-4D60-B7A2-0E6D4C9B1F58}")
public:
    virtual qint32 GetDevice() const = 0;
    virtual void SetDevice(qint32 iValue) = 0;
    virtual qint32 GetDestination() const = 0;
    virtual void SetDestination(qint32 iValue) = 0;
    // -1: the destination line itself.
    virtual qint32 GetSource() const = 0;
    virtual void SetSource(qint32 iValue) = 0;

protected:
    ~IBaseMixerAction() override = default;
};

class TBaseMixerAction : public TBaseAction, public virtual IBaseMixerAction
{
    KV_CLASS(TBaseMixerAction, TBaseAction)

public:
    explicit TBaseMixerAction(IInstanceData* iInstance);

    qint32 GetDevice() const override;
    void SetDevice(qint32 iValue) override;
    qint32 GetDestination() const override;
    void SetDestination(qint32 iValue) override;
    qint32 GetSource() const override;
    void SetSource(qint32 iValue) override;

protected:
    ~TBaseMixerAction() override;

    // Raises the mixer's EMixerError.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

    // What the kind does to the line.
    virtual bool MutesLine() const = 0;

private:
    qint32 fDevice = 0;
    qint32 fDestination = 0;
    qint32 fSource = 0;
};

class TMuteMixerAction final : public TBaseMixerAction
{
    KV_CLASS(TMuteMixerAction, TBaseMixerAction)

public:
    using TBaseMixerAction::TBaseMixerAction;

protected:
    ~TMuteMixerAction() override = default;

    bool MutesLine() const override { return true; }
};

class TUnmuteMixerAction final : public TBaseMixerAction
{
    KV_CLASS(TUnmuteMixerAction, TBaseMixerAction)

public:
    using TBaseMixerAction::TBaseMixerAction;

protected:
    ~TUnmuteMixerAction() override = default;

    bool MutesLine() const override { return false; }
};
