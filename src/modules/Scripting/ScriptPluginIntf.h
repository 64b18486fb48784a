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
    KV_INTERFACE_ID("{0C6E2B79-3A51-4F8D-9E27-5B14D8A6C3F0}")
public:
    // Makes the types and interfaces of an import unit known to the script.
    virtual void AddPSPlugin(const QString& iName) = 0;
    // Declares a function with its Pascal header ("function F(i: integer): T;").
    virtual void AddFunction(const QString& iHeader, TScriptRoutine iRoutine) = 0;
    // The compiled script's procedure of that name (compared without case);
    // empty when the script has none.
    virtual TScriptRoutine FindProcedure(const QString& iName) const = 0;

protected:
    ~IScript() override = default;
};

// One object per script.
class IScriptPlugin : public virtual IInterface
{
    KV_INTERFACE_ID("{8F47D1A2-6C3B-4E95-A0D8-2E7B9C5F1A64}")
public:
    virtual void OnCreate(IScript* iScript) = 0;
    virtual void OnCompile(IScript* iScript) = 0;
    // After compiling: binds the event procedures the script defines.
    virtual void AfterCompile(IScript* iScript) = 0;
    virtual void Finalize() = 0;

protected:
    ~IScriptPlugin() override = default;
};
