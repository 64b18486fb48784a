#pragma once

// The streaming encoder's script plug-ins (one object of each per script):
//
// - TEncoderScriptPlugin makes the encoder's types and interfaces known to
//   the script ("EncoderTypes", then "EncoderInterfaces") and declares
//   "function Encoder: IBassStreamingEncoder;", the encoder of the
//   instance's encoder module (nil while there is none).
// - TEncoderNotificationScriptPlugin calls the script's procedures
//   OnEncoderInputToggle(Input: TEncoderInput; NewState: Boolean) when an
//   input is switched and OnEncoderConnectionStateChange(Connection:
//   IEncoderConnection; OldState, NewState: TEncoderConnectionState) when a
//   connection changes state, on its queue's thread (the shared "Default"
//   one), one at a time. A procedure the script does not define is skipped.

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <mutex>

class TEncoderScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TEncoderScriptPlugin, TInstanceObject)

public:
    explicit TEncoderScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TEncoderScriptPlugin() override;
};

class TEncoderNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TEncoderNotificationScriptPlugin, TInstanceObject)

public:
    explicit TEncoderNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    // Binds each event procedure the script defines.
    void AfterCompile(IScript* iScript) override;
    // Unbinds both: nothing runs afterwards.
    void Finalize() override;

protected:
    ~TEncoderNotificationScriptPlugin() override;

    // Subscribes to the input toggles and the connections' state changes.
    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine fOnEncoderInputToggle;
        TScriptRoutine fOnEncoderConnectionStateChange;
    };
    TProcedures Procedures() const;

    // Bound on the script's thread, called on the queue's.
    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
