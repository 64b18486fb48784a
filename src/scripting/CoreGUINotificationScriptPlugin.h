#pragma once

// The playout GUI's events for background scripts: the cartwall, the mix
// editor and the cue editor being shown or hidden call the script
// procedures OnCartwallShow, OnCartwallHide, OnMixEditorShow,
// OnMixEditorHide, OnCueEditorShow and OnCueEditorHide (no arguments) when
// the script has them. It adds no script functions. Provided to the
// factory by the scripting module, so every notification script gets one.

#include "scripting/BaseScriptPlugin.h"

#include <QStringList>

class TCoreGUINotificationScriptPlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TCoreGUINotificationScriptPlugin, TBaseNotificationScriptPlugin)

public:
    explicit TCoreGUINotificationScriptPlugin(IInstanceData* iInstance);

    // The script procedures in declaration order.
    static QStringList EventNames();

protected:
    ~TCoreGUINotificationScriptPlugin() override;

    void BindMethods(TScriptMethodBinder& ioBinder) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    TScriptRoutine fOnCartwallShow;
    TScriptRoutine fOnCartwallHide;
    TScriptRoutine fOnMixEditorShow;
    TScriptRoutine fOnMixEditorHide;
    TScriptRoutine fOnCueEditorShow;
    TScriptRoutine fOnCueEditorHide;
};
