/*
 * Lets callers read and set an action's properties without knowing its class. The tree goes from
 * the plain action to a source, then to a level, with GPI numbers on a branch of their own; all
 * inheritance is virtual, so a class that implements several of these has a single IRemoteAction.
 * Interfaces without methods only name an operation.
 */
#pragma once

// The interfaces of the SAS actions (SASActions.h): each addresses one SAS
// remote by its RemoteID and calls one operation of ISASRemote.

#include "Remotes/Core/RemoteActionIntf.h"

#include <QString>
#include <QtGlobal>

class ISASAction : public virtual IRemoteAction
{
    KV_INTERFACE_ID("{ED8A3BBD-4D08-4EA0-B6C3-0BF282170A59}")

protected:
    // Protected: outside code can't delete the action through an interface pointer.
    ~ISASAction() override = default;
};

class ISASSourceAction : public virtual ISASAction
{
    KV_INTERFACE_ID("{26280C1B-911F-47EB-B2E1-897AD609AEA4}")
public:
    virtual QString GetSourceName() const = 0;
    // A name the remote doesn't know isn't refused here; it fails the execution.
    virtual void SetSourceName(const QString& iValue) = 0;

protected:
    ~ISASSourceAction() override = default;
};

class ISASSourceLevelAction : public virtual ISASSourceAction
{
    KV_INTERFACE_ID("{E9DF144A-9BB5-4B06-8D95-B49C720F50A3}")
public:
    // dB, -127 to 127.
    virtual qint32 GetLevel() const = 0;
    // Not limited when set: 200 reads back as 200 and is sent as 127.
    virtual void SetLevel(qint32 iValue) = 0;

protected:
    ~ISASSourceLevelAction() override = default;
};

class ISASSetFaderLevelAction : public virtual ISASSourceLevelAction
{
    KV_INTERFACE_ID("{F622C9B4-6D0B-4179-ACBD-8CEB742960BE}")
public:
    // Milliseconds; the console fades at most 10.2 s.
    virtual qint32 GetFadeTime() const = 0;
    // Takes effect in steps of 40 ms, rounded down: 100 gives a fade of 2 steps, 80 ms.
    virtual void SetFadeTime(qint32 iValue) = 0;

protected:
    ~ISASSetFaderLevelAction() override = default;
};

class ISASSetFaderInputGainAction : public virtual ISASSourceLevelAction
{
    KV_INTERFACE_ID("{11B3C62A-226A-4E18-A19C-AC2BCBCBDF2B}")

protected:
    ~ISASSetFaderInputGainAction() override = default;
};

// Carries no switch value; off is a separate interface.
class ISASSetPFLOnAction : public virtual ISASSourceAction
{
    KV_INTERFACE_ID("{66EDD7F8-B0FA-49F6-87F2-AF2E61A9C77E}")

protected:
    ~ISASSetPFLOnAction() override = default;
};

class ISASSetPFLOffAction : public virtual ISASSourceAction
{
    KV_INTERFACE_ID("{5E48D0D9-6A8A-4A23-9EEC-56DF2B990821}")

protected:
    ~ISASSetPFLOffAction() override = default;
};

class ISASSetFaderStartOnAction : public virtual ISASSourceAction
{
    KV_INTERFACE_ID("{7E26383A-87C9-4BAE-8CDA-210CDC1AC8C6}")

protected:
    ~ISASSetFaderStartOnAction() override = default;
};

class ISASSetFaderStartOffAction : public virtual ISASSourceAction
{
    KV_INTERFACE_ID("{6CF96682-AB50-45FC-9AA6-CFA21FA3FD2F}")

protected:
    ~ISASSetFaderStartOffAction() override = default;
};

class ISASSetGPIAction : public virtual ISASAction
{
    KV_INTERFACE_ID("{14905F8A-76F4-4552-BD54-5E819B9569CB}")
public:
    // GPI 1 to 64.
    virtual qint32 GetNumber() const = 0;
    // 0 or 65 is stored as given and makes the execution raise.
    virtual void SetNumber(qint32 iValue) = 0;

protected:
    ~ISASSetGPIAction() override = default;
};

class ISASSetGPIOnAction : public virtual ISASSetGPIAction
{
    KV_INTERFACE_ID("{2F78D645-8601-4997-9CF8-5CD4076780B7}")

protected:
    ~ISASSetGPIOnAction() override = default;
};

class ISASSetGPIOffAction : public virtual ISASSetGPIAction
{
    KV_INTERFACE_ID("{2ABA313E-E720-4693-9D41-F73BC2C4A310}")

protected:
    ~ISASSetGPIOffAction() override = default;
};
