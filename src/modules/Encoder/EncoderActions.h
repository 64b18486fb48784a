/*
 * Declares a small hierarchy in which the base class looks up the encoder and each concrete action
 * overrides DoExecute with one request to it. Only the switch-input action has settings of its
 * own, and it also exposes them through an interface. The others are told apart by their class
 * alone.
 */
#pragma once

// The actions that drive the streaming encoder from action lists: connect,
// disconnect, switch an input, local output on and off. Each finds the
// encoder at every run: "BassStreaming module not found." without the
// module, "The streaming encoder is not running." when the module has no
// encoder (an instance without the audio engine).

#include "Actions/BaseAction.h"
#include "modules/Encoder/EncoderTypes.h"

// A forward declaration is enough for the return type of FindEncoder; code that calls a method on
// the result must include the encoder's own header, as the .cpp does.
class IBassStreamingEncoder;

class IEncoderSwitchInputAction : public virtual IAction
{
    KV_INTERFACE_ID("{9B46A944-9871-4269-9339-9A74114B7FE8}")
public:
    virtual TEncoderInput GetInput() const = 0;
    virtual void SetInput(TEncoderInput iValue) = 0;
    virtual bool GetNewState() const = 0;
    virtual void SetNewState(bool iValue) = 0;

protected:
    // Protected, so that code holding only this interface cannot delete the action through it.
    ~IEncoderSwitchInputAction() override = default;
};

class TBaseEncoderAction : public TBaseAction
{
    KV_CLASS(TBaseEncoderAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;

protected:
    ~TBaseEncoderAction() override;
    // Does not return null: it raises EMessage when the module or its encoder is missing, so
    // callers use the result without a test.
    TRef<IBassStreamingEncoder> FindEncoder() const;
};

class TEncoderConnectAction : public TBaseEncoderAction
{
    KV_CLASS(TEncoderConnectAction, TBaseEncoderAction)
public:
    using TBaseEncoderAction::TBaseEncoderAction;
protected:
    ~TEncoderConnectAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TEncoderDisconnectAction : public TBaseEncoderAction
{
    KV_CLASS(TEncoderDisconnectAction, TBaseEncoderAction)
public:
    using TBaseEncoderAction::TBaseEncoderAction;
protected:
    ~TEncoderDisconnectAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TEncoderSwitchInputAction : public TBaseEncoderAction, public virtual IEncoderSwitchInputAction
{
    KV_CLASS(TEncoderSwitchInputAction, TBaseEncoderAction)
public:
    using TBaseEncoderAction::TBaseEncoderAction;
    // The accessors go through the locked helpers, so that a setting can be read while another
    // thread changes it.
    TEncoderInput GetInput() const override { return LockedRead(fInput); }
    void SetInput(TEncoderInput iValue) override { LockedWrite(fInput, iValue); }
    bool GetNewState() const override { return LockedRead(fNewState); }
    void SetNewState(bool iValue) override { LockedWrite(fNewState, iValue); }

protected:
    ~TEncoderSwitchInputAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    // These initial values repeat the defaults in the class registration ("Mic" and true). Change
    // both places together, or a newly created action and the stored default will disagree.
    TEncoderInput fInput = eiMic;
    bool fNewState = true;
};

// Enabling and disabling are two classes without fields: the class ID alone says which flag
// DoExecute passes, so a stored action needs no state value.
class TEncoderLocalOutputEnableAction : public TBaseEncoderAction
{
    KV_CLASS(TEncoderLocalOutputEnableAction, TBaseEncoderAction)
public:
    using TBaseEncoderAction::TBaseEncoderAction;
protected:
    ~TEncoderLocalOutputEnableAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TEncoderLocalOutputDisableAction : public TBaseEncoderAction
{
    KV_CLASS(TEncoderLocalOutputDisableAction, TBaseEncoderAction)
public:
    using TBaseEncoderAction::TBaseEncoderAction;
protected:
    ~TEncoderLocalOutputDisableAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
