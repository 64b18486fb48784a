#pragma once

// The script declarations of the streaming encoder's interfaces
// ("EncoderInterfaces"): the connections, their list, the encoder, the
// module and the switch-input action, each method in the interface's own
// order and bound to the program's object a script calls it on. Methods
// scripts cannot call (they take arrays of audio sinks) keep their places
// as parameterless placeholders. A parent interface no other unit declares
// is taken as IUnknown.

#include "scripting/ScriptBinding.h"

#include <QString>
#include <QStringList>

class TPSImport_EncoderInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    // The interfaces declared, in order.
    static QStringList InterfaceNames();
};
