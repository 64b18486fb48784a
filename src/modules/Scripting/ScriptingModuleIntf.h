#pragma once

// The scripting module as the rest of the program asks it.

#include "Foundation/Interface.h"

#include <QString>
#include <QStringList>

class INotificationScriptList;
class IPlaylist;

// Found in the instance's module list.
class IScriptingModule : public virtual IInterface
{
    KV_INTERFACE_ID("{18C5E1CB-273C-44EE-B9E9-02779A6EF0B9}")
public:
    // Loads, compiles and runs the script file once on the caller's thread;
    // a relative name is taken in the run-script folder (the "RunScript"
    // default directory; the root folder when none is stored;
    // RunScriptFilePath in Classes/Instance/CommandFilePath.h).
    // iPlaylist (may be null) is the playlist the script works on;
    // iParameters are accepted and not used. The script runs under the
    // run-once time limit and ends at "STOPSCRIPTS". Load, compile and
    // run-time errors reach the caller.
    virtual void RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist) = 0;
    // The background scripts.
    virtual TRef<INotificationScriptList> GetNotificationScripts() const = 0;

protected:
    ~IScriptingModule() override = default;
};
