#pragma once

// The command policy of the source an action list runs for. Whoever runs a
// list on behalf of a command source outside the machine (the REST
// server's action lists; RUNACTIONLIST, whose MSG_EXECUTE carries the
// source's policy as its extra data) opens a scope with the source's policy
// on the running thread; the command actions of the list then hand their
// texts to the router with that policy, so every single command is checked
// after the text is split. A list run in the background (ExecuteAsync)
// takes the policy of the thread that started it along. Without a scope
// commands run as the program's own.

#include "Remotes/Core/RemoteControllerIntf.h"

#include <optional>

class TCommandPolicyScope
{
public:
    // Without a policy the scope keeps the one around it.
    explicit TCommandPolicyScope(const std::optional<TCommandPolicy>& iPolicy);
    ~TCommandPolicyScope();
    TCommandPolicyScope(const TCommandPolicyScope&) = delete;
    TCommandPolicyScope& operator=(const TCommandPolicyScope&) = delete;

    // The policy of the innermost scope of the calling thread; none outside every scope.
    static std::optional<TCommandPolicy> Current();

private:
    std::optional<TCommandPolicy> fPrevious;
};
