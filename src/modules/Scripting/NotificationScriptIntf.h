#pragma once

// Background scripts as the rest of the program sees them: one
// configuration object per script file, kept in the scripting module's list
// (configuration category "scripting", sections "NotificationScript0" ...).

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "modules/Scripting/ScriptInterfaceTypes.h"

#include <QString>

class INotificationScript : public virtual IConfigObject
{
    KV_INTERFACE_ID("{BFF608B9-7FA0-480B-8150-6EE274851F6D}")
public:
    virtual QString GetFilename() const = 0;
    // A running script loads the new file.
    virtual void SetFilename(const QString& iValue) = 0;
    virtual TNotificationScriptOptions GetOptions() const = 0;
    virtual void SetOptions(TNotificationScriptOptions iValue) = 0;
    // Compiled and its ONLOAD done.
    virtual bool IsLoaded() const = 0;
    // Whether the script declares a procedure other parts call directly
    // (the notification plug-ins name them); the letter case is ignored.
    virtual bool HasMethod(const QString& iName) const = 0;

protected:
    ~INotificationScript() override = default;
};

class INotificationScriptList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{948606A0-8914-4F00-B932-5DD93EDD8B80}")
protected:
    ~INotificationScriptList() override = default;
};
