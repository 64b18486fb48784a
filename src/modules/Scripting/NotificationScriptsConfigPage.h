#pragma once

// The configuration page "Background Scripts" (usable while the program
// runs): the scripting module's list of background scripts. SaveConfig
// writes it into category "scripting", one section per script,
// "NotificationScript0", "NotificationScript1", ...

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class INotificationScriptList;

class TNotificationScriptsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TNotificationScriptsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    // Raises EMessage "Module not found" without the scripting module.
    TNotificationScriptsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TNotificationScriptsConfigPageForm() override;

    void SaveConfig() override;

private:
    TRef<INotificationScriptList> fScripts;
};
