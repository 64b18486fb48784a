#pragma once

// The play logger as the audio engine uses it: an entry is opened when an
// item becomes audible and ends when the last reference to its ticket goes.
// The logger is a module of the instance (found in its module list).

#include "Foundation/Interface.h"

#include <QString>

class IPlaylistItem;

class ILoggingTicket : public virtual IInterface
{
    KV_INTERFACE_ID("{5C2A8E91-0B7D-4F36-A1E4-9D3B6F0C7E58}")
public:
    // The title of the entry of an item on air (a stream's song).
    virtual void SetCurrentTitle(const QString& iValue) = 0;

protected:
    ~ILoggingTicket() override = default;
};

class ILogger : public virtual IInterface
{
    KV_INTERFACE_ID("{E04B7D36-92C1-4A5F-8B70-1F6E3A9C2D84}")
public:
    // Opens the play-log entry of iItem in iRegion; iForceNoForward keeps it
    // from being forwarded (no logging asked for, a muted output).
    virtual TRef<ILoggingTicket> StartLog(IPlaylistItem* iItem, int iRegion, bool iForceNoForward) = 0;

protected:
    ~ILogger() override = default;
};
