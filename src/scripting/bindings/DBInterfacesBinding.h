#pragma once

// The script declarations of the library database's interfaces
// ("DBInterfaces"): one table per interface, generated from the C++
// interface headers by scripts/gen-script-bindings.py (DBInterfacesTables*.cpp,
// from the list DBInterfaces.list), every method bound to the program
// object a script calls it on. The interfaces are declared forward first,
// so a header may name one that is registered later. Methods naming the
// database's own records and enumerations keep their places as
// placeholders until those have script forms.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_DBInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

// Every interface the generator was asked for, bound or pending.
QStringList ListedDBInterfaces();

void AppendDBInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
void AppendDBInterfacesTables2(std::vector<TScriptInterfaceTable>& ioTables);
