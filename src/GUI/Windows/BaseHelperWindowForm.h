#pragma once

// TBaseHelperWindowForm: the base of the program's small helper windows (a
// tool bar above a main panel). UserTaskAttribute names the user task a
// window needs, when it needs one.
//
// GUI thread only.

#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Windows/BaseInstanceForm.h"

class QToolBar;
class QWidget;

class UserTaskAttribute : public TSingleAttribute<TUserTask>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseHelperWindowForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseHelperWindowForm, TBaseInstanceForm)

public:
    TBaseHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseHelperWindowForm() override;

    QToolBar* ToolBar() const { return fToolBar; }
    QWidget* MainPanel() const { return fMainPanel; }

private:
    QToolBar* fToolBar = nullptr;
    QWidget* fMainPanel = nullptr;
};
