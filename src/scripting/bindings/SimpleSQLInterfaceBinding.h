#pragma once

// The script declarations of the thin SQL access layer
// ("SimpleSQLInterface"): TSQLIsolationLevel, the result set, prepared
// statements and the connection, and the factory function
// CreateSQLConnection. The binary-stream methods keep their places but
// scripts cannot call them.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_SimpleSQLInterface : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};
