#pragma once

// The binding of the program's core vocabulary: constants, change-detail
// and item-data bits, configuration category names, exception classes,
// simple types, arrays, records and every enumeration with its set and
// array types, member for member as the program declares them.
//
// Constants of set types reach scripts as integers (the OR of the members'
// ordinal numbers, as stored files and older scripts know them): they are
// not sets.

#include "scripting/ScriptBinding.h"

#include <QString>

#include <vector>

class TPSImport_KestrovaTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    void ExecImport1(TScriptRuntime& iRuntime) override;

    enum TKind { kInteger, kString, kException, kType };
    struct TDeclaration
    {
        TKind Kind;
        const char* TypeName;
        const char* Name;
        const char* Value;  // integer ($hex or decimal), string, or the type's text
    };
    // In registration order: each after what it names.
    static const std::vector<TDeclaration>& Declarations();
};
