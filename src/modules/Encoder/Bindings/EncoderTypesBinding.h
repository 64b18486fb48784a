#pragma once

// The script declarations of the streaming encoder's types ("EncoderTypes"):
// its enumerations with their sets, the stereo-mix record, the set
// constants and the connections' change details. Enumerations are written
// from the program's own member lists and every set constant is the mask
// of its members, so scripts and the program cannot disagree.
//
// Constants of set types reach scripts as integers (bit n for the member
// of ordinal n), as the core types binding does.

#include "scripting/ScriptBinding.h"

#include <QString>

#include <vector>

class TPSImport_EncoderTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    struct TConstant
    {
        QString Name;
        QString TypeName;
        qint64 Value;
    };
    // In registration order.
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
    static std::vector<TConstant> Constants();
};

// Registers "EncoderTypes" and "EncoderInterfaces" with the binding registry (once).
void RegisterEncoderScriptBindings();
