#pragma once

// The script declarations of the audio engine's types ("BassTypes"): the
// file callback constants, the native driver's name, the engine's option
// and mode enumerations with their sets (written from the program's own
// member lists), the level and record-channel records, the exception class
// EBassAudio (bound to the program's), the set constants of the defaults
// and the change detail of DSP parameters.

#include "scripting/ScriptBinding.h"

#include <QString>

#include <vector>

class TPSImport_BassTypes : public TPSPlugin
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

// The change detail a parameterized DSP plug-in sets when a parameter changes.
inline constexpr quint32 cdDSPParameter = 0x1000;

// Registers "BassInterfaces" and "BassTypes" with the binding registry (once).
void RegisterBassAudioScriptBindings();
