#pragma once

// Voice tracking's events for background scripts: OnVTOn when the first
// recorder opens, OnVTOff when the last one closes, and
// OnVTVolume(Player: string; Volume: single; Source: string) when a
// recorder's fader moves ("A"/"B", the level in dB, "GUI"/"REMOTE"). Each
// is called only when the script defines it. It adds no script functions.

#include "scripting/BaseScriptPlugin.h"

class TVTNotificationScriptPlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TVTNotificationScriptPlugin, TBaseNotificationScriptPlugin)

public:
    explicit TVTNotificationScriptPlugin(IInstanceData* iInstance);

protected:
    ~TVTNotificationScriptPlugin() override;

    void BindMethods(TScriptMethodBinder& ioBinder) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    TScriptRoutine fOnVTOn;
    TScriptRoutine fOnVTOff;
    TScriptRoutine fOnVTVolume;
};
