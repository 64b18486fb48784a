#pragma once

// The script declarations of the DHD remotes' types ("DHDTypes"): the
// ranges of logics, labels, objects, mixers, channels and faders, the
// enumerations with their sets, the channel records, the RM2200D command
// codes and the default option sets as plain numbers.

#include "scripting/ScriptBinding.h"

#include <QString>

#include <utility>
#include <vector>

class TPSImport_DHDTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    struct TConstant
    {
        QString Name;
        qint64 Value;
    };
    // The ranges (declared before the types, which use them), then the rest.
    static std::vector<TConstant> RangeConstants();
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
    static std::vector<TConstant> Constants();
};

// Registers "DHDTypes" and "DHDInterfaces" with the binding registry (once).
void RegisterDHDScriptBindings();
