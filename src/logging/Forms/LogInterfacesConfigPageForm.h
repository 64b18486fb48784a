#pragma once

// TLogInterfacesConfigPageForm: the configuration page "Logging" (also
// offered while the program runs). It lists the item log outputs of the
// instance's logger; Add offers every class registered for ILogInterface.
// SaveConfig writes the list into category "logging" as one section per
// output, "LogInterface0", "LogInterface1", ...; every numbered section of
// that prefix is erased first, so a removed output leaves no stale section.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class TLogInterfacesConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TLogInterfacesConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TLogInterfacesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TLogInterfacesConfigPageForm() override;

    void SaveConfig() override;

private:
    // Keeps the shown list alive while the page shows it.
    TRef<IConfigObjectList> fOutputs;
};
