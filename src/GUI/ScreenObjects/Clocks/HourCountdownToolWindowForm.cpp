/*
 * Counts down to the next full hour. The form overrides GetTimeValue, not DoGetText, so it
 * supplies a duration and leaves formatting to the base class. SecondsToFullHour does the
 * arithmetic on a plain time value, apart from any window.
 */
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"

#include <cmath>

double SecondsToFullHour(TDateTime iNow)
{
    // A TDateTime counts days, so the fraction of this product is the part of the hour already
    // gone. At 10:59:30 it is about 0.9917, which leaves 30 seconds; at 11:00:00 it is 0, which
    // gives 3600 and not 0.
    const double hours = iNow.Value() * 24.0;
    return CeilSeconds((1.0 - (hours - std::floor(hours))) * 3600.0);
}

KV_DEFINE_CLASS(THourCountdownToolWindowConfigObject, [](TClassInfoBuilder<THourCountdownToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("HourCountdown")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to top of the hour")));
    b.Attribute(FormClassAttribute(ClassOf<THourCountdownToolWindowForm>()));
    b.Implements<IHourCountdownToolWindow>();
})

THourCountdownToolWindowConfigObject::THourCountdownToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

THourCountdownToolWindowConfigObject::~THourCountdownToolWindowConfigObject() = default;

void THourCountdownToolWindowConfigObject::SetDefaults()
{
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("nn:ss"));
    SetTextFormat(QStringLiteral("- %s"));
}

KV_DEFINE_CLASS(THourCountdownToolWindowForm, [](TClassInfoBuilder<THourCountdownToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Countdown to top of the hour")));
})

THourCountdownToolWindowForm::THourCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
}

THourCountdownToolWindowForm::~THourCountdownToolWindowForm() = default;

TDateTime THourCountdownToolWindowForm::GetTimeValue()
{
    const TDateTime now = Instance() ? Instance()->FakeNow() : TDateTime::Now();
    // Seconds go back to days, the unit of TDateTime: 1800 seconds become about 0.0208.
    return TDateTime(SecondsToFullHour(now) / 86400.0);
}
