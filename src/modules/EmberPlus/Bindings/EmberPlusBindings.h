#pragma once

// The script declarations of the Ember+ remotes: "EmberPlusTypes" (the Lawo
// remote's player options and their set) and "EmberPlusInterfaces" (the
// rules, their list, the consumer remotes and the provider remote, one
// table per interface in the order of declaration; members that scripts
// cannot call keep their places as placeholders).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

#include <QString>

#include <utility>
#include <vector>

class TPSImport_EmberPlusTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
};

class TPSImport_EmberPlusInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

// Registers "EmberPlusTypes" and "EmberPlusInterfaces" with the binding
// registry (once).
void RegisterEmberPlusScriptBindings();
