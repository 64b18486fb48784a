#pragma once

// The tools window ("Tools") that holds the main window's screen objects
// placed in it. Its position is kept under "MainTools"; closing only hides it.

#include "GUI/Windows/BaseInstanceForm.h"

class TMainToolsForm : public TBaseInstanceForm
{
    KV_CLASS(TMainToolsForm, TBaseInstanceForm)

public:
    TMainToolsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

protected:
    void closeEvent(QCloseEvent* iEvent) override;
};
