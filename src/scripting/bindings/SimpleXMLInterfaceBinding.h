#pragma once

// The script declarations of the simple XML document model
// ("SimpleXMLInterface"): UTF8String, the node, node list, its enumerator
// and the document, and the factory functions CreateXMLDoc,
// CreateXMLDocFromXML and CreateXMLDocFromFile.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_SimpleXMLInterface : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
    // The factory functions' headers, in declaration order.
    static QStringList FunctionHeaders();
};
