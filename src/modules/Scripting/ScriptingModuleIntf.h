#pragma once

// The scripting module as the rest of the program asks it.

#include "Foundation/Interface.h"

#include <QString>
#include <QStringList>

class IPlaylist;

// Found in the instance's module list.
class IScriptingModule : public virtual IInterface
{
    KV_INTERFACE_ID("{71B3E9A5-4D2C-4E68-B07F-C6A85D13E2F9}")
public:
    // Compiles and runs the script file with iParameters; iPlaylist (may be
    // null) is the playlist the script works on. The module reports the
    // script's errors itself.
    virtual void RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist) = 0;

protected:
    ~IScriptingModule() override = default;
};
