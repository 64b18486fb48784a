/*
 * Registers factories for the network remotes' two script units; the once flag lets the bindings
 * module and each script's plug-in call it in any order and from any thread.
 */
#include "Remotes/Bindings/TCPRemoteTypesBinding.h"

#include "Remotes/Bindings/TCPRemoteInterfacesBinding.h"

#include <mutex>

void RegisterTCPRemoteScriptBindings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("TCPRemoteTypes"),
                                         [] { return std::make_unique<TPSImport_TCPRemoteTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("TCPRemoteInterfaces"),
                                         [] { return std::make_unique<TPSImport_TCPRemoteInterfaces>(); });
    });
}
