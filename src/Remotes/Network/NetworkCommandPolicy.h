#pragma once

// The command policy of remotes whose commands come from the network: the
// commands that reach files, scripts or other hosts are refused unless the
// remote's "AllowFileCommands" is on. The remote controller asks it for
// every command the remote posts, on its own thread: the answer is the
// setting taken when the remote was last turned on, read without the
// remote's lock.

#include "Remotes/Core/RemoteControllerIntf.h"

#include <QString>

#include <atomic>
#include <mutex>

class TNetworkCommandPolicy : public virtual IRemoteCommandPolicy
{
public:
    TCommandPolicy GetCommandPolicy() const override
    {
        std::lock_guard lock(fLock);
        return fPolicy;
    }

protected:
    ~TNetworkCommandPolicy() override = default;

    void SetRunPolicy(bool iAllowFileCommands, const QString& iSource)
    {
        std::lock_guard lock(fLock);
        fPolicy = TCommandPolicy{iAllowFileCommands, iSource};
    }

    // The stored setting; off by default.
    bool fAllowFileCommands = false;

private:
    mutable std::mutex fLock;
    TCommandPolicy fPolicy{false, QString()};
};
