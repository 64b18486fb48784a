#pragma once

// The script declaration of the run-time library's interface list
// ("ExportInterfaces"): IInterfaceList, bound to the program's list.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_ExportInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};
