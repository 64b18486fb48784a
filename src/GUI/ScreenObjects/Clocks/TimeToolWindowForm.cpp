/*
 * Shows the instance's clock and lets a double click open the dialog that adjusts it. The form
 * supplies only the time value, the caption and the double click; the base class turns the value
 * into text.
 */
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Windows/AdjustTimeForm.h"

#include <QEvent>
#include <QLabel>

KV_DEFINE_CLASS(TTimeToolWindowConfigObject, [](TClassInfoBuilder<TTimeToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Time")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Date or time")));
    b.Attribute(FormClassAttribute(ClassOf<TTimeToolWindowForm>()));
    b.Implements<ITimeToolWindow>();
})

TTimeToolWindowConfigObject::TTimeToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TTimeToolWindowConfigObject::~TTimeToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TTimeToolWindowForm, [](TClassInfoBuilder<TTimeToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Date or time")));
})

TTimeToolWindowForm::TTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                         IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // The default runs the dialog modally. A replacement has to be callable, since AdjustTime
    // calls it without a check.
    ExecDialog = [](QDialog& iDialog) { return iDialog.exec(); };
    SetTimeFormat(SystemLongTimeFormat());
    // The text panel covers the display and receives the mouse events itself, so the form watches
    // them through a filter.
    TextPanel()->installEventFilter(this);
}

TTimeToolWindowForm::~TTimeToolWindowForm() = default;

QString TTimeToolWindowForm::GetDefaultCaption() const
{
    // The time format goes in together with the caption, so percent signs in either are not taken
    // for markers.
    return QStringLiteral("%1 (%2)").arg(TBaseTimeToolWindowForm::GetDefaultCaption(), TimeFormat());
}

void TTimeToolWindowForm::AdjustTime()
{
    // The dialog lives on the stack, so ExecDialog must be finished with it on return. Its result
    // is not used.
    TAdjustTimeForm dialog(this, Instance());
    ExecDialog(dialog);
}

TDateTime TTimeToolWindowForm::GetTimeValue() { return Instance() ? Instance()->FakeNow() : TDateTime::Now(); }

bool TTimeToolWindowForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    if (iObject == TextPanel() && iEvent->type() == QEvent::MouseButtonDblClick) {
        AdjustTime();
        // Returning true ends the handling here; other events go on to the base filter.
        return true;
    }
    return TBaseTimeToolWindowForm::eventFilter(iObject, iEvent);
}
