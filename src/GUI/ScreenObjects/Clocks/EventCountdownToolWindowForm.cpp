/*
 * Shows the time left until the next scheduled event as the text of a tool window. The config
 * object carries the formats and names the form class in its attributes, which links the two. The
 * form's DoGetText asks NextEventExecution for the time, then sets the window's visibility and
 * returns the countdown or dashes.
 */
#include "GUI/ScreenObjects/Clocks/EventCountdownToolWindowForm.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/PlayoutEngineIntf.h"

KV_DEFINE_CLASS(TEventCountdownToolWindowConfigObject,
                [](TClassInfoBuilder<TEventCountdownToolWindowConfigObject>& b) {
                    b.Attribute(ClassIDAttribute(QStringLiteral("EventCountdown")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to next event")));
                    b.Attribute(ToolWindowCapabilityAttribute(twcAutoHide));
                    b.Attribute(FormClassAttribute(ClassOf<TEventCountdownToolWindowForm>()));
                    b.Implements<IEventCountdownToolWindow>();
                })

TEventCountdownToolWindowConfigObject::TEventCountdownToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TEventCountdownToolWindowConfigObject::~TEventCountdownToolWindowConfigObject() = default;

void TEventCountdownToolWindowConfigObject::SetDefaults()
{
    // The base runs first, so that the two formats set here replace its own.
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("nn:ss"));
    SetTextFormat(QStringLiteral("- %s"));
}

KV_DEFINE_CLASS(TEventCountdownToolWindowForm, [](TClassInfoBuilder<TEventCountdownToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to next event")));
})

TEventCountdownToolWindowForm::TEventCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                             IInterface* iContext, IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
}

TEventCountdownToolWindowForm::~TEventCountdownToolWindowForm() = default;

TDateTime NextEventExecution(IInstanceData* iInstance)
{
    TRef<IPlayoutEngine> engine;
    // A null instance, a failed lookup or a null event list falls through to -1.
    if (iInstance && TryGetPlayoutEngine(iInstance, engine))
        if (const TRef<IEventList> events = engine->GetEventList())
            return events->GetNextExecution();
    return TDateTime(-1.0);
}

QString TEventCountdownToolWindowForm::DoGetText()
{
    const TDateTime next = NextEventExecution(Instance());
    // Any value other than -1 counts as a scheduled time. It also proves that Instance() is not
    // null, since a null one yields -1, so FakeNow needs no check of its own.
    if (next.Value() != -1) {
        ShowWhen(GetActive());
        return CountdownText(next, Instance()->FakeNow(), TimeFormat(), TextFormat());
    }
    // With auto-hide on, the dashes are not seen.
    ShowWhen(GetActive() && !GetAutoHide());
    return QStringLiteral("----");
}
