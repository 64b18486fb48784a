#pragma once

// MIDI input for background scripts: every message a MIDI input in use
// receives calls the script's
//   OnMidiMessage(Device: Integer; Status, Data1, Data2: Byte)
// and every system-exclusive message its
//   OnMidiSysex(Device: Integer; Data: string)
// (the bytes as text, one character per byte). Each is called only when the
// script declares it. It adds no script functions.

#include "scripting/BaseScriptPlugin.h"

class TMidiNotificationScriptPlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TMidiNotificationScriptPlugin, TBaseNotificationScriptPlugin)

public:
    explicit TMidiNotificationScriptPlugin(IInstanceData* iInstance);

protected:
    ~TMidiNotificationScriptPlugin() override;

    void BindMethods(TScriptMethodBinder& ioBinder) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    TScriptRoutine fOnMidiMessage;
    TScriptRoutine fOnMidiSysex;
};
