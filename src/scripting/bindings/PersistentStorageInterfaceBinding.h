#pragma once

// The script declarations of the persistent value tree
// ("PersistentStorageInterface"): TPersistentType, the value interfaces and
// the factory functions. A script cannot make a tree hold itself: adding a
// value to a container that the value is or contains raises "A value
// cannot contain itself" (the tree would never be freed, and writing it
// as JSON would never end).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_PersistentStorageInterface : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
    static QStringList FunctionHeaders();
};
