#pragma once

// The text command router and the list of remotes, as every caller sees
// them: remotes, servers, scripts, actions and the console window hand their
// command texts to the instance's one IRemoteController, which splits them
// at ";", handles "SLEEP" and "BUGREPORT" itself and announces every other
// command to its observers as MSG_EXECUTE [command text]. Remotes post
// MSG_REMOTE_COMMAND [command text] to it instead of calling it.
//
// Command sources outside the machine carry a TCommandPolicy: commands that
// reach files, scripts or other hosts (RUNSCRIPT, RUNACTIONLIST, RPC, the
// LOAD, INSERTFILE and ADDFILE commands) are refused unless the source is
// allowed them, and their file names must lie inside the configured folders.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Foundation/Interface.h"

#include <QString>

// What a command source may reach beyond the playout.
struct TCommandPolicy
{
    // Whether the file, script and RPC commands are accepted at all.
    bool AllowFileCommands = true;
    // Who sent the commands, for the log line of a refusal.
    QString Source;
};

// The base of every remote control; its base class is TBaseRemote.
class IRemote : public virtual IConfigObject
{
    KV_INTERFACE_ID("{7E2B4C19-5A83-4F0D-9B61-3C8D2E7F4A05}")
protected:
    ~IRemote() override = default;
};

// Implemented by remotes whose commands come from outside the machine
// (network remotes): the controller applies the policy to every command
// such a remote posts. Remotes without it are local devices, allowed every
// command.
class IRemoteCommandPolicy : public virtual IInterface
{
    KV_INTERFACE_ID("{B4D07A3E-2C61-4E98-8F15-6A9C3D0E7B22}")
public:
    virtual TCommandPolicy GetCommandPolicy() const = 0;

protected:
    ~IRemoteCommandPolicy() override = default;
};

class IRemoteList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{2F6A9D84-0B3C-4E17-A5D2-8C1E6B4F9073}")
public:
    // Under the list's read lock; raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IRemote> GetItem(int iIndex) const = 0;

protected:
    ~IRemoteList() override = default;
};

class IRemoteController : public virtual IRemoteList
{
    KV_INTERFACE_ID("{C93E1F5A-7D28-4B06-9E4C-1A5F8D2B6E37}")
public:
    // Splits iCommand and announces its commands in order. Takes no lock
    // and may run on several threads at once. "SLEEP n" waits n ms before
    // the rest without holding the caller's thread: the rest is posted
    // through the bus's delay queue, and the call returns before it is
    // announced (a caller that lends its thread, TCommandWaitScope, waits
    // there instead). Raises
    // EConvertError for a SLEEP beyond the 32-bit range or above
    // cMaxCommandSleep; the parts before it have been announced.
    virtual void ExecuteCommand(const QString& iCommand) = 0;
    // The same for a source outside the machine: every command the policy
    // refuses is logged and left out.
    virtual void ExecuteCommandWithPolicy(const QString& iCommand, const TCommandPolicy& iPolicy) = 0;
    // A handler of the commands that begin with one word (as "PLAYER 1-2",
    // whole words, case as written) registers it instead of observing the
    // controller: its queue iHandler then gets MSG_EXECUTE [text] for those
    // commands only. Registering again replaces the handler's word. Any
    // thread; takes no object lock.
    virtual void AddCommandHandler(TMessageHandle iHandler, const QString& iWord) = 0;
    virtual void RemoveCommandHandler(TMessageHandle iHandler) = 0;

protected:
    ~IRemoteController() override = default;
};

// The longest SLEEP a command text may ask for (ten minutes), so that no
// command text keeps its rest waiting for weeks.
inline constexpr qint32 cMaxCommandSleep = 10 * 60 * 1000;
