#pragma once

// What script plug-ins see of a script (the scripting module implements
// it): a plug-in adds engine import units and declares functions while the
// script compiles, and afterwards looks up the script's own procedures to
// call them on events.
//
// Values cross as variants: numbers and texts as themselves, 8-bit strings
// as QByteArray, interfaces as TRef<IInterface>. A routine raises to stop
// the script with its message (the script may catch it).

#include "Foundation/Interface.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

using TScriptRoutine = std::function<QVariant(const QVariantList& iArguments)>;

class IScript : public virtual IInterface
{
    KV_INTERFACE_ID("{62E14A86-ACFD-47B6-A4A7-203C2867E603}")
public:
    // Makes the types and interfaces of a binding unit known to the script,
    // by the unit's name (units register with TScriptBindingRegistry); a
    // name no unit has is skipped.
    virtual void AddPSPlugin(const QString& iName) = 0;
    // Declares a function with its Pascal header ("function F(i: integer): T;");
    // only while the script compiles (OnCompile). Types the header names that
    // no unit declares are taken as Variant.
    virtual void AddFunction(const QString& iHeader, TScriptRoutine iRoutine) = 0;
    // The compiled script's procedure of that name (compared without case);
    // empty when the script has none. Calling it runs the procedure on the
    // caller's thread, which must be the script's; it is valid until the
    // script compiles again or goes.
    virtual TScriptRoutine FindProcedure(const QString& iName) const = 0;
    // Compiles the script text; raises with the compiler's messages.
    virtual void Compile() = 0;
    // Runs the main block; raises "Runtime error: (row,col) text".
    virtual void Execute() = 0;

protected:
    ~IScript() override = default;
};

// One object per script.
class IScriptPlugin : public virtual IInterface
{
    KV_INTERFACE_ID("{3E7D1010-5A3B-420D-87B4-AE41B911ECCF}")
public:
    virtual void OnCreate(IScript* iScript) = 0;
    virtual void OnCompile(IScript* iScript) = 0;
    // After compiling: binds the event procedures the script defines.
    virtual void AfterCompile(IScript* iScript) = 0;
    virtual void Finalize() = 0;

protected:
    ~IScriptPlugin() override = default;
};
