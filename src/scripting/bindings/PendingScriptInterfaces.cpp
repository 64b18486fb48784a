/*
 * Holds a fixed list of interface names grouped by subsystem, built on the first call and handed
 * out by constant reference, so callers share one copy and cannot change it.
 */
#include "scripting/bindings/PendingScriptInterfaces.h"

const std::vector<TPendingScriptInterfaces>& PendingScriptInterfaces()
{
    static const std::vector<TPendingScriptInterfaces> pending = {
        {QStringLiteral("Ember+ remotes"),
         {QStringLiteral("IEmberPlusCommand"), QStringLiteral("IEmberPlusCommandList"), QStringLiteral("IBaseEmberPlusConsumerRemote"), QStringLiteral("IEmberPlusConsumerRemote"), QStringLiteral("ILawoEmberPlusConsumerRemote"), QStringLiteral("IEmberPlusProviderRemote"), QStringLiteral("IEmberPlusModule"), QStringLiteral("IEmberPlusProviderModule")}},
        {QStringLiteral("Music scheduler"),
         {QStringLiteral("INexusDBConnection"), QStringLiteral("INexusDBModule")}},
    };
    return pending;
}
