#pragma once

// The script declarations of the SAS remotes' types ("SASTypes"): the
// player and cartwall options with their sets, every command code under
// its SAS_ name, SAS_MAX_GPI and the two default option sets.

#include "scripting/ScriptBinding.h"

#include <QString>

#include <utility>
#include <vector>

class TPSImport_SASTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    struct TConstant
    {
        QString Name;
        QString TypeName;
        qint64 Value;
    };
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
    static std::vector<TConstant> Constants();
};

// Registers "SASTypes" and "SASInterfaces" with the binding registry (once).
void RegisterSASScriptBindings();
