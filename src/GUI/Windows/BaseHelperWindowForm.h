#pragma once

// TBaseHelperWindowForm: the base of the program's small helper windows (a
// tool bar above a main panel): top-level windows with a task-bar button of
// their own and no owner window, which keep their position under their
// class ID (ClassIDAttribute, else the class name) unless a
// PreferencesSectionAttribute names another section. UserTaskAttribute
// names the user task a window needs, when it needs one;
// HelperWindowAvailabilityAttribute hides a window while what it shows
// is missing from the instance.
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

// Whether the window has anything to show for the instance.
using THelperWindowAvailability = bool (*)(IInstanceData* iInstance);
class HelperWindowAvailabilityAttribute : public TSingleAttribute<THelperWindowAvailability>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseHelperWindowFormClassConfig : public TBaseInstanceFormClassConfig
{
    KV_CLASS(TBaseHelperWindowFormClassConfig, TBaseInstanceFormClassConfig)

public:
    explicit TBaseHelperWindowFormClassConfig(TClass iClass);

    // From UserTaskAttribute; utNone without one.
    TUserTask UserTask() const { return fUserTask; }
    // From HelperWindowAvailabilityAttribute; null without one.
    THelperWindowAvailability Availability() const { return fAvailability; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TUserTask fUserTask = utNone;
    THelperWindowAvailability fAvailability = nullptr;
};

class TBaseHelperWindowForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseHelperWindowForm, TBaseInstanceForm)

public:
    TBaseHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseHelperWindowForm() override;

    // The class's user task; utNone without one.
    static TUserTask GetUserTask(TClass iClass);
    TUserTask GetUserTask() const { return GetUserTask(&ClassInfo()); }
    // Whether the window may be offered for the instance: the class's user
    // task is allowed (always without one) and its availability, if it
    // names one, holds.
    static bool IsAvailable(TClass iClass, IInstanceData* iInstance);
    QString GetPreferencesSection() const override;

    QToolBar* ToolBar() const { return fToolBar; }
    QWidget* MainPanel() const { return fMainPanel; }

private:
    QToolBar* fToolBar = nullptr;
    QWidget* fMainPanel = nullptr;
};
