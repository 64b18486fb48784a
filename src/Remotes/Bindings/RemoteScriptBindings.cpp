/*
 * Declares the hardware remotes' constants and record types to the script compiler and makes four
 * script units known by name. RegisterRemoteScriptBindings stores a factory for each unit, and a
 * factory makes a fresh importer whenever it is called. The importer's CompileImport1 then does
 * the declaring, which for the types unit is the one below.
 */
#include "Remotes/Bindings/RemoteScriptBindings.h"

#include "Remotes/Bindings/CoreRemoteInterfacesBinding.h"
#include "Remotes/Bindings/RESTInterfacesBinding.h"
#include "Remotes/Core/CoreRemoteScriptFunctions.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

void TPSImport_CoreRemoteTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // The constants come before the records, because the joystick record's array bound names
    // MAX_JOYSTICK_BUTTON.
    iCompiler.AddConstant(QStringLiteral("MAX_JOYSTICK_BUTTON"), QStringLiteral("LongInt"),
                          TPSValue::Int(cScriptMaxJoystickButton));
    iCompiler.AddConstant(QStringLiteral("IOWARRIOR_MAX_IOPIN_COUNT"), QStringLiteral("LongInt"),
                          TPSValue::Int(cScriptIOWarriorMaxIOPinCount));
    iCompiler.AddTypeS(QStringLiteral("__dummy"), QStringLiteral("integer"));
    // Commands[button, pressed] and Commands[input, on]: an empty text runs nothing.
    iCompiler.AddTypeS(QStringLiteral("TJoystickRemoteConfigData"),
                       QStringLiteral("record Commands : array [0 .. MAX_JOYSTICK_BUTTON - 1, boolean] of string; end"));
    // Inputs 1 to 5 with two states each make ten texts.
    iCompiler.AddTypeS(QStringLiteral("TK8055RemoteConfigData"),
                       QStringLiteral("record Commands : array [1 .. 5, boolean] of string; end"));
}

void RegisterRemoteScriptBindings()
{
    static std::once_flag once;
    // Callers on other threads wait here until the four units are registered, and later calls do
    // nothing.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("CoreRemoteTypes"),
                                         [] { return std::make_unique<TPSImport_CoreRemoteTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("CoreRemoteInterfaces"),
                                         [] { return std::make_unique<TPSImport_CoreRemoteInterfaces>(); });
        TScriptBindingRegistry::Register(QStringLiteral("RESTTypes"),
                                         [] { return std::make_unique<TPSImport_RESTTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("RESTInterfaces"),
                                         [] { return std::make_unique<TPSImport_RESTInterfaces>(); });
    });
}
