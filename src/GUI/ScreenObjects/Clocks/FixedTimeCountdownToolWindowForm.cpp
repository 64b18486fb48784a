/*
 * Shows the time left until the nearest fixed time among the playout engine's playback controls.
 * NextFixedTimeOf finds that time, and the form's DoGetText turns it into text and sets the
 * window's visibility in the same call. The config object supplies the formats and names the form
 * class in its attributes.
 */
#include "GUI/ScreenObjects/Clocks/FixedTimeCountdownToolWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/PlayoutEngineIntf.h"

TDateTime NextFixedTimeOf(const IPlayoutEngine& iEngine)
{
    // A negative result means nothing found yet, and it is also what an engine without controls
    // returns.
    TDateTime result(-1.0);
    for (int i = 0; i < iEngine.GetPlaybackControlCount(); ++i) {
        const TRef<IPlaybackControl> control = iEngine.GetPlaybackControl(i);
        if (!control)
            continue;
        // The published value: the playlist's lock is not taken at display rate.
        const TDateTime next = control->GetControlSnapshot().NextFixedTime;
        // Negative times are skipped, and the first usable one is taken whatever its size. With
        // -1, 46000.5 and 46000.25 the result goes from -1 to 46000.5 to 46000.25.
        if (next.Value() >= 0 && (result.Value() < 0 || next.Value() < result.Value()))
            result = next;
    }
    return result;
}

KV_DEFINE_CLASS(TFixedTimeCountdownToolWindowConfigObject,
                [](TClassInfoBuilder<TFixedTimeCountdownToolWindowConfigObject>& b) {
                    b.Attribute(ClassIDAttribute(QStringLiteral("FixedTimeCountdown")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to next fixed time")));
                    b.Attribute(ToolWindowCapabilityAttribute(twcAutoHide));
                    b.Attribute(FormClassAttribute(ClassOf<TFixedTimeCountdownToolWindowForm>()));
                    b.Implements<IFixedTimeCountdownToolWindow>();
                })

TFixedTimeCountdownToolWindowConfigObject::TFixedTimeCountdownToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TFixedTimeCountdownToolWindowConfigObject::~TFixedTimeCountdownToolWindowConfigObject() = default;

void TFixedTimeCountdownToolWindowConfigObject::SetDefaults()
{
    // Base defaults come first, or they could overwrite the two formats.
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("nn:ss"));
    SetTextFormat(QStringLiteral("- %s"));
}

KV_DEFINE_CLASS(TFixedTimeCountdownToolWindowForm, [](TClassInfoBuilder<TFixedTimeCountdownToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to next fixed time")));
})

TFixedTimeCountdownToolWindowForm::TFixedTimeCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                                     IInterface* iContext, IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
}

TFixedTimeCountdownToolWindowForm::~TFixedTimeCountdownToolWindowForm() = default;

QString TFixedTimeCountdownToolWindowForm::DoGetText()
{
    TRef<IPlayoutEngine> engine;
    // The engine is dereferenced only after a successful lookup, and the same test covers the
    // later use of Instance() for the current time.
    if (Instance() && TryGetPlayoutEngine(Instance(), engine)) {
        const TDateTime next = NextFixedTimeOf(*engine);
        if (next.Value() >= 0) {
            ShowWhen(GetActive());
            return CountdownText(next, Instance()->FakeNow(), TimeFormat(), TextFormat());
        }
    }
    // Reached both without an engine and without a fixed time, so the two cases look the same to
    // the user.
    ShowWhen(GetActive() && !GetAutoHide());
    return QStringLiteral("----");
}
