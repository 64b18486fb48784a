#pragma once

// Configuration objects that know the window that shows them, and the
// screen objects (tool windows) among them.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Foundation/ColorTools.h"
#include "GUI/KestrovaGUITypes.h"

#include <QString>

class QWidget;
class TBaseConfigObjectForm;

class IFormConfigObject : public virtual IConfigObject
{
    KV_INTERFACE_ID("{6A1E5D2C-93B7-4F08-8C41-2D7E0B9F13A6}")
public:
    // A new window of the form class the object's class names, made for this
    // object (owner, the object, iContext, the instance) and with its
    // configuration applied. The caller owns it (or iOwner, as its parent).
    // GUI thread.
    virtual TBaseConfigObjectForm* CreateFormInstance(QWidget* iOwner, IInterface* iContext) = 0;

protected:
    ~IFormConfigObject() override = default;
};

class IToolWindow : public virtual IFormConfigObject
{
    KV_INTERFACE_ID("{409C58DF-E5ED-4C62-9B5B-9CFE5721BDF7}")
public:
    // What the object's class can do (its ToolWindowCapabilityAttributes).
    virtual TToolWindowCapabilities GetCapabilities() const = 0;
    // The stored settings every screen object has.
    virtual TToolWindowPlacement GetPlacement() const = 0;
    virtual qint32 GetBorderWidth() const = 0;
    virtual TColor GetBorderColor() const = 0;
    virtual bool GetAutoHide() const = 0;
    virtual QString GetRemoteID() const = 0;
    virtual QString GetCustomCaption() const = 0;
    virtual void SetPlacement(TToolWindowPlacement iValue) = 0;
    virtual void SetBorderWidth(qint32 iValue) = 0;
    virtual void SetBorderColor(TColor iValue) = 0;
    virtual void SetAutoHide(bool iValue) = 0;
    virtual void SetRemoteID(const QString& iValue) = 0;
    virtual void SetCustomCaption(const QString& iValue) = 0;

protected:
    ~IToolWindow() override = default;
};
