#pragma once

// The interfaces of the DHD actions (DHDActions.h): each addresses one DHD
// remote by its RemoteID and calls one operation of IDHDRemote.

#include "Remotes/Core/RemoteActionIntf.h"

#include <QtGlobal>

class IDHDAction : public virtual IRemoteAction
{
    KV_INTERFACE_ID("{F9CED317-14F1-4361-B73C-4384D38B9E90}")

protected:
    ~IDHDAction() override = default;
};

class IDHDSetAllPFLOffAction : public virtual IDHDAction
{
    KV_INTERFACE_ID("{2AE2C07D-DD35-4099-9C5D-0A82991A70A9}")

protected:
    ~IDHDSetAllPFLOffAction() override = default;
};

class IDHDChannelValueAction : public virtual IDHDAction
{
    KV_INTERFACE_ID("{DE0BFB57-83B2-4BE9-A8A7-A396B2138C28}")
public:
    virtual bool GetValue() const = 0;
    virtual void SetValue(bool iValue) = 0;

protected:
    ~IDHDChannelValueAction() override = default;
};

class IDHDSetPFLAction : public virtual IDHDChannelValueAction
{
    KV_INTERFACE_ID("{0F0DD893-39F4-41ED-824B-60ABC1E4D99D}")
public:
    // Switches the PFL of every other channel off with this one.
    virtual bool GetAutoMute() const = 0;
    virtual void SetAutoMute(bool iValue) = 0;

protected:
    ~IDHDSetPFLAction() override = default;
};

class IDHDSetFaderOnAction : public virtual IDHDChannelValueAction
{
    KV_INTERFACE_ID("{415AA592-8105-480D-BDA9-326753B82290}")

protected:
    ~IDHDSetFaderOnAction() override = default;
};

class IDHDSetLogicAction : public virtual IDHDAction
{
    KV_INTERFACE_ID("{D33B1709-E7E7-4058-B4C2-449934B99C1C}")
public:
    virtual qint32 GetAddress() const = 0;
    virtual void SetAddress(qint32 iValue) = 0;
    virtual bool GetValue() const = 0;
    virtual void SetValue(bool iValue) = 0;

protected:
    ~IDHDSetLogicAction() override = default;
};
