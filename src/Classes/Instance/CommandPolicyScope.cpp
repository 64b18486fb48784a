/*
 * Keeps the policy in a variable of the thread, which a scope saves on entry and restores on exit;
 * nested scopes must therefore end in reverse order.
 */
#include "Classes/Instance/CommandPolicyScope.h"

namespace {

thread_local std::optional<TCommandPolicy> tPolicy;

} // namespace

TCommandPolicyScope::TCommandPolicyScope(const std::optional<TCommandPolicy>& iPolicy)
    : fPrevious(tPolicy)
{
    if (iPolicy)
        tPolicy = iPolicy;
}

TCommandPolicyScope::~TCommandPolicyScope()
{
    tPolicy = std::move(fPrevious);
}

std::optional<TCommandPolicy> TCommandPolicyScope::Current()
{
    return tPolicy;
}
