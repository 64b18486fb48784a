#pragma once

// The script declarations of the program's core interfaces
// ("KestrovaInterfaces"): one table per interface, generated from the C++
// interface headers by scripts/gen-script-bindings.py
// (KestrovaInterfacesTables*.cpp, from the list KestrovaInterfaces.list),
// every method bound to the program object a script calls it on. The
// interfaces are declared forward first, so a header may name one that is
// registered later; the types they need come before them.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_KestrovaInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

// Every interface the generator was asked for, bound or pending.
QStringList ListedKestrovaInterfaces();

// The generated parts of the tables, in registration order.
void AppendKestrovaInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
void AppendKestrovaInterfacesTables2(std::vector<TScriptInterfaceTable>& ioTables);
void AppendKestrovaInterfacesTables3(std::vector<TScriptInterfaceTable>& ioTables);
void AppendKestrovaInterfacesTables4(std::vector<TScriptInterfaceTable>& ioTables);
void AppendKestrovaInterfacesTables5(std::vector<TScriptInterfaceTable>& ioTables);
void AppendKestrovaInterfacesTables6(std::vector<TScriptInterfaceTable>& ioTables);
