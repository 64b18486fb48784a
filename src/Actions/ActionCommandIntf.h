#pragma once

// Action commands: user-defined command texts, each with an action list
// that runs whenever the router announces exactly that text. The instance
// keeps them in its one IActionCommandController, loaded from
// "ActionCommands.json" in the configuration folder (an XML document
// despite its name); they match only while the playout runs (the list
// active).

#include "Actions/ActionListIntf.h"
#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/UpdateObject.h"

#include <QString>

class IActionCommand : public virtual IConfigObject
{
    KV_INTERFACE_ID("{1D7B9E42-6F30-4C85-A2E7-8B4F0C3D5A19}")
public:
    // The command's own list (not a copy).
    virtual TRef<IActionList> GetActions() const = 0;
    virtual QString GetCommand() const = 0;
    virtual void SetCommand(const QString& iValue) = 0;

protected:
    ~IActionCommand() override = default;
};

class IActionCommandList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{8A3C5F10-2E94-4B7D-9C61-D0E7B2A48F53}")
public:
    // Under the list's read lock; raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IActionCommand> GetItem(int iIndex) const = 0;

protected:
    ~IActionCommandList() override = default;
};

class IActionCommandController : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{F6E20B83-97C1-4A5E-8D34-5B1A7C9E0D28}")
public:
    // The live list, not a copy.
    virtual TRef<IActionCommandList> GetCommands() const = 0;

protected:
    ~IActionCommandController() override = default;
};
