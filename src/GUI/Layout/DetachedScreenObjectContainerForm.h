#pragma once

// TDetachedScreenObjectContainerForm: the top-level window that holds a
// control of the free-layout main window that its layout detaches. It has
// its own task-bar entry, the caption "Kestrova", and the user cannot close
// it (the window manager's close request, Escape and Alt+F4 are ignored;
// the application's own close on quitting is not); it goes with the window
// that made it.
//
// GUI thread only.

#include "GUI/Windows/BaseInstanceForm.h"

class QCloseEvent;
class QKeyEvent;

class TDetachedScreenObjectContainerForm : public TBaseInstanceForm
{
    KV_CLASS(TDetachedScreenObjectContainerForm, TBaseInstanceForm)

public:
    TDetachedScreenObjectContainerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDetachedScreenObjectContainerForm() override;

protected:
    void closeEvent(QCloseEvent* iEvent) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
};
