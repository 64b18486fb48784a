#pragma once

// The interfaces of the Livewire Control Protocol remotes as scripts reach
// them. The operations send one line each on the caller's thread and raise
// when no connection is up, or ELWCPValueError for a text the protocol
// cannot carry (nothing is sent then).

#include "Remotes/Network/NetworkRemoteIntf.h"

#include <QString>

class IBaseLWCPRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{AAE33A57-B71D-4617-B901-AB8B0AC0BB28}")

protected:
    ~IBaseLWCPRemote() override = default;
};

class IVXLWCPRemote : public virtual IBaseLWCPRemote
{
    KV_INTERFACE_ID("{011584BA-2E56-4975-B812-AFF0DC65CC19}")
public:
    // An integer text selects by ID ("id=3"), anything else by name.
    virtual void SelectStudio(const QString& iValue) = 0;
    // Line 0 is the studio's line object "studio.line", n > 0 "studio.line#n".
    virtual void CallNumber(int iLine, const QString& iNumber) = 0;
    virtual void DropCall(int iLine) = 0;
    virtual void TakeCall(int iLine) = 0;
    virtual void HoldCall(int iLine, bool iReady) = 0;

protected:
    ~IVXLWCPRemote() override = default;
};
