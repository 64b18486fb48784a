#pragma once

// The binding of the library database's vocabulary ("DBTypes"): its
// constants, enumerations with their set types, the records its
// interfaces pass and the exception classes its requests raise, member for
// member as the program declares them. Registered before "DBInterfaces",
// whose methods name these types.
//
// The set constants reach scripts as integers: the mask of the program's
// own set (bit n for member n), so a script testing a member of
// NetworkSQLServerTypes sees what the program's code sees.

#include "scripting/ScriptBinding.h"
#include "scripting/bindings/KestrovaTypesBinding.h"

#include <QString>

#include <vector>

class TPSImport_DBTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    using TDeclaration = TPSImport_KestrovaTypes::TDeclaration;
    // The literal declarations, in registration order: each after what it names.
    static const std::vector<TDeclaration>& Declarations();
    // The set constants, by name, as the integers scripts see.
    static const std::vector<std::pair<QString, qint64>>& SetConstants();
};
