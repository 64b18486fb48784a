#pragma once

// The MIDI script plug-in (one object per script): declares the MIDI output
// functions of the MIDI module (modules/WindowsMidi/MidiScriptFunctions.h).
// The module's errors ("MIDI device not open", "Invalid device", ...) reach
// the script as they are; without a MIDI module every call raises.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

class TMidiScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TMidiScriptPlugin, TInstanceObject)

public:
    explicit TMidiScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    void OnCreate(IScript*) override {}
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TMidiScriptPlugin() override;
};

// The MIDI module's script plug-ins (the output functions and the received
// messages for background scripts); the MIDI library builds without the
// interpreter. A hidden module that the program registers after the MIDI one.
class TWindowsMidiBindingsModule : public TModule
{
    KV_CLASS(TWindowsMidiBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TWindowsMidiBindingsModule() override = default;
};
