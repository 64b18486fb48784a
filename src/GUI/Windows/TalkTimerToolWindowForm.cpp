/*
 * Runs a stopwatch in a tool window: it stores a tick count at the start and formats the elapsed
 * seconds onto the display label. Clicks on the label and remote commands both lead to Start and
 * Stop, which change only the state; Refresh then works out the seconds and draws them. While the
 * timer is stopped, fShown holds the frozen value, so Refresh can be called in either state.
 */
#include "GUI/Windows/TalkTimerToolWindowForm.h"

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
    // The base defaults go first, so the format and remote ID set below replace them and not the
    // reverse.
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
    // Has to be assigned before the constructor calls it below for fStartTime.
    TickCount = [] { return qint64(TickCount64()); };
    Display()->installEventFilter(this);
    Display()->setCursor(Qt::PointingHandCursor);
    fStartTime = TickCount();
}

QString TTalkTimerToolWindowForm::DisplayText() const { return Display()->text(); }

void TTalkTimerToolWindowForm::Start()
{
    fActive = true;
    // Each Start counts from zero again, even on a running timer; time from an earlier run is not
    // added.
    fStartTime = TickCount();
}

// Takes the elapsed time before clearing the flag: a start at tick 10000 and a stop at 12500 leave
// 2.5 in fShown. A second Stop leaves that value alone.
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
    Refresh();
}

void TTalkTimerToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("START")) {
        Start();
    } else if (iCommand == QLatin1String("STOP")) {
        Stop();
    } else if (iCommand == QLatin1String("START/STOP")) {
        ToggleClicked();
        return;
    } else if (iCommand == QLatin1String("RESET")) {
        // fActive is untouched, so a running timer goes on from zero and a stopped one stays
        // there.
        fStartTime = TickCount();
        fShown = 0;
        ShowTime(FormatDurationEx(TimeFormat(), false, false, 0));
        return;
    } else {
        return;
    }
    Refresh();
}

void TTalkTimerToolWindowForm::Refresh()
{
    if (fActive)
        fShown = double(TickCount() - fStartTime) / 1000.0;
    ShowTime(FormatDurationEx(TimeFormat(), false, false, fShown));
}

void TTalkTimerToolWindowForm::UpdateDisplay()
{
    // While stopped the display keeps its last value.
    if (fActive || Display()->text().isEmpty())
        Refresh();
}

bool TTalkTimerToolWindowForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    if (iObject == Display() && iEvent->type() == QEvent::MouseButtonRelease) {
        ToggleClicked();
        // True ends the event here, so the label never handles the release itself. The button is
        // not checked: a release of any mouse button toggles.
        return true;
    }
    return TBaseTimeToolWindowForm::eventFilter(iObject, iEvent);
}
