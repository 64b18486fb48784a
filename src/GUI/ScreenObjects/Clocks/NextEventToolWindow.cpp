/*
 * Shows when the event list next runs. The config object registers the class, its form and its
 * auto-hide capability, while the form looks up the next execution through its instance whenever
 * its text is built. That one lookup decides both the text and whether the window is visible, so
 * DoGetText also has an effect on the window.
 */
#include "GUI/ScreenObjects/Clocks/NextEventToolWindow.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/EventCountdownToolWindowForm.h"

KV_DEFINE_CLASS(TNextEventToolWindowConfigObject, [](TClassInfoBuilder<TNextEventToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NextEvent")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Time of next event")));
    b.Attribute(ToolWindowCapabilityAttribute(twcAutoHide));
    b.Attribute(FormClassAttribute(ClassOf<TNextEventToolWindowForm>()));
    b.Implements<INextEventToolWindow>();
})

TNextEventToolWindowConfigObject::TNextEventToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TNextEventToolWindowConfigObject::~TNextEventToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TNextEventToolWindowForm, [](TClassInfoBuilder<TNextEventToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Time of next event")));
})

TNextEventToolWindowForm::TNextEventToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // This runs after the base constructor, so it replaces whatever time format the base began
    // with.
    SetTimeFormat(SystemLongTimeFormat());
}

TNextEventToolWindowForm::~TNextEventToolWindowForm() = default;

QString TNextEventToolWindowForm::DoGetText()
{
    const TDateTime next = NextEventExecution(Instance());
    // A value of -1 means that no execution was found; dashes then stand in for the time, and with
    // auto-hide on the window is hidden too.
    if (next.Value() != -1) {
        ShowWhen(GetActive());
        return FormatTimeText(TextFormat(), FormatDateTimeEx(TimeFormat(), false, next));
    }
    ShowWhen(GetActive() && !GetAutoHide());
    return QStringLiteral("----");
}
