#pragma once

// The dynamic text screen object ("DynamicText", "Dynamic Text"): the static
// text with the program's variables expanded ("%h" the hour ...), every
// second. No item is given; "%B", the current title, is the title of the
// item on air that started last (empty while nothing plays). An expansion
// that fails shows its message.
//
// GUI thread only.

#include "GUI/ScreenObjects/StaticTextToolWindow.h"

class QTimer;

class IDynamicTextToolWindow : public virtual IStaticTextToolWindow
{
    KV_INTERFACE_ID("{C4A81E5D-9F27-4B63-8E0D-3A76F1B92C58}")
protected:
    ~IDynamicTextToolWindow() override = default;
};

class TDynamicTextToolWindowConfigObject : public TStaticTextToolWindowConfigObject,
                                           public virtual IDynamicTextToolWindow
{
    KV_CLASS(TDynamicTextToolWindowConfigObject, TStaticTextToolWindowConfigObject)

public:
    explicit TDynamicTextToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TDynamicTextToolWindowConfigObject() override;
};

class TDynamicTextToolWindowForm : public TStaticTextToolWindowForm
{
    KV_CLASS(TDynamicTextToolWindowForm, TStaticTextToolWindowForm)

public:
    TDynamicTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                               IInstanceData* iInstance);
    ~TDynamicTextToolWindowForm() override;

    QTimer* UpdateTimer() const { return fUpdateTimer; }

protected:
    QString DoGetText() override;

private:
    QTimer* fUpdateTimer = nullptr;
};
