/*
 * Runs a stopwatch driven by remote commands and by clicks on the display. While running, the
 * elapsed time is worked out from fStartTime at each text request; while stopped, fShown holds the
 * frozen value. Start and Stop only change this state, and their callers refresh the text
 * afterwards.
 */
#include "GUI/ScreenObjects/Clocks/TalkTimerToolWindowForm.h"

#include "Foundation/DurationTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"

#include <QEvent>
#include <QLabel>

KV_DEFINE_CLASS(TTalkTimerToolWindowConfigObject, [](TClassInfoBuilder<TTalkTimerToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TalkTimer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Talk timer")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(FormClassAttribute(ClassOf<TTalkTimerToolWindowForm>()));
})

TTalkTimerToolWindowConfigObject::TTalkTimerToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TTalkTimerToolWindowConfigObject::~TTalkTimerToolWindowConfigObject() = default;

void TTalkTimerToolWindowConfigObject::SetDefaults()
{
    // The base goes first, so that the format and remote ID set here are the ones that remain.
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("hh:n!n:ss"));
    SetRemoteID(QStringLiteral("TALKTIMER"));
}

KV_DEFINE_CLASS(TTalkTimerToolWindowForm, [](TClassInfoBuilder<TTalkTimerToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Talk timer")));
})

TTalkTimerToolWindowForm::TTalkTimerToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                   IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // The tick source must be set before its first use below, since calling an empty std::function
    // throws.
    TickCount = [] { return qint64(TickCount64()); };
    TextPanel()->installEventFilter(this);
    TextPanel()->setCursor(Qt::PointingHandCursor);
    fStartTime = TickCount();
}

void TTalkTimerToolWindowForm::Start()
{
    // Starting again while running also restarts from zero, because the start time is simply
    // replaced.
    fActive = true;
    fStartTime = TickCount();
}

// Started at tick 10000 and stopped at 12500, the timer freezes at 2.5 seconds. The fActive test
// makes a second stop harmless: without it, the frozen time would grow.
void TTalkTimerToolWindowForm::Stop()
{
    // The time up to now stays on the display.
    if (fActive)
        fShown = double(TickCount() - fStartTime) / 1000.0;
    fActive = false;
}

void TTalkTimerToolWindowForm::ToggleClicked()
{
    if (fActive)
        Stop();
    else
        Start();
    UpdateText();
}

void TTalkTimerToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("START")) {
        Start();
    } else if (iCommand == QLatin1String("STOP")) {
        Stop();
    } else if (iCommand == QLatin1String("START/STOP")) {
        ToggleClicked();
        // The toggle has already refreshed the text.
        return;
    } else if (iCommand == QLatin1String("RESET")) {
        // Both values are needed: a running timer counts from fStartTime, a stopped one shows
        // fShown.
        fStartTime = TickCount();
        fShown = 0;
    } else {
        return;
    }
    UpdateText();
}

QString TTalkTimerToolWindowForm::DoGetText()
{
    // While stopped the display keeps its last value.
    if (fActive)
        fShown = double(TickCount() - fStartTime) / 1000.0;
    return FormatTimeText(TextFormat(), FormatDurationEx(TimeFormat(), false, false, fShown));
}

bool TTalkTimerToolWindowForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    // The button is not checked, so releasing any mouse button toggles. A double click brings two
    // releases and so toggles twice.
    if (iObject == TextPanel() && iEvent->type() == QEvent::MouseButtonRelease) {
        ToggleClicked();
        return true;
    }
    return TBaseTimeToolWindowForm::eventFilter(iObject, iEvent);
}
