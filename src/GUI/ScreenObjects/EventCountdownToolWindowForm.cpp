/*
 * Displays the time left until the next scheduled event, or dashes when there is none. DoGetText
 * has two results: the text it returns and, through ShowWhen, whether the window is visible. The
 * configuration class supplies the formats and the auto-hide setting that this depends on.
 */
#include "GUI/ScreenObjects/EventCountdownToolWindowForm.h"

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
    // Runs first, so that the two formats below replace those of the base.
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("nn:ss"));
    // The formatted time takes the place of %s: "01:30" becomes "- 01:30".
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

QString TEventCountdownToolWindowForm::DoGetText()
{
    TRef<IPlayoutEngine> engine;
    // The instance is tested first because both the engine lookup and the current time below need
    // it.
    if (Instance() && TryGetPlayoutEngine(Instance(), engine))
        if (const TRef<IEventList> events = engine->GetEventList()) {
            const TDateTime next = events->GetNextExecution();
            // A value of -1 means that no execution is due.
            if (next.Value() != -1) {
                // With an event ahead, auto-hide plays no part.
                ShowWhen(GetActive());
                return CountdownText(next, Instance()->FakeNow(), TimeFormat(), TextFormat());
            }
        }
    // Reached without an engine, without an event list or without a next event. An active window
    // with auto-hide on disappears; with it off, it stays and shows the dashes.
    ShowWhen(GetActive() && !GetAutoHide());
    return QStringLiteral("----");
}
