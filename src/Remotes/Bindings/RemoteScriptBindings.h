#pragma once

// The script units of the hardware remotes and of the REST remote:
//
// - "CoreRemoteTypes": the constants MAX_JOYSTICK_BUTTON and
//   IOWARRIOR_MAX_IOPIN_COUNT, the placeholder type __dummy and the
//   configuration records TJoystickRemoteConfigData and
//   TK8055RemoteConfigData;
// - "CoreRemoteInterfaces" (Remotes/Bindings/CoreRemoteInterfacesBinding.h);
// - "RESTTypes": nothing of its own, the REST request records come with
//   the scripting module's REST unit; it is there so the REST plug-in's
//   order of units holds;
// - "RESTInterfaces" (Remotes/Bindings/RESTInterfacesBinding.h).
//
// The REST script plug-in lives with the remote, which builds without the
// interpreter: its units are registered here, before any script is made
// (the bindings module's start), and again by the core remotes' plug-in.

#include "scripting/ScriptBinding.h"

class TPSImport_CoreRemoteTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

class TPSImport_RESTTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler&) override {}
};

// Registers the four units (once).
void RegisterRemoteScriptBindings();
