/*
 * Provides the LED clock as a configurable tool window. The config object holds the two colours
 * and reads and writes them as strings in the stored configuration. The form fills its panel with
 * a TLEDClock, and ApplyConfig carries the colours from the object to the clock; from then on the
 * clock runs by its own timer.
 */
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/LEDClock.h"

#include <QVBoxLayout>

namespace {

// Writing and reading share these keys. A changed key would leave colours already stored under the
// old one unread.
const QString cDotColorKey = QStringLiteral("DotColor");
const QString cBackgroundColorKey = QStringLiteral("BackgroundColor");

} // namespace

KV_DEFINE_CLASS(TLEDClockToolWindowConfigObject, [](TClassInfoBuilder<TLEDClockToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LEDClock")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("LED Clock")));
    // Names the form that displays this config object.
    b.Attribute(FormClassAttribute(ClassOf<TLEDClockToolWindowForm>()));
    b.Implements<ILEDClockToolWindow>();
})

TLEDClockToolWindowConfigObject::TLEDClockToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
    , fDotColor(TColor(255))
    , fBackgroundColor(TColor(0))
{
}

TLEDClockToolWindowConfigObject::~TLEDClockToolWindowConfigObject() = default;

TColorConfig TLEDClockToolWindowConfigObject::GetDotColor() const { return LockedRead(fDotColor); }

void TLEDClockToolWindowConfigObject::SetDotColor(const TColorConfig& iValue)
{
    RunInUpdate([&] { fDotColor = iValue; });
}

TColorConfig TLEDClockToolWindowConfigObject::GetBackgroundColor() const { return LockedRead(fBackgroundColor); }

void TLEDClockToolWindowConfigObject::SetBackgroundColor(const TColorConfig& iValue)
{
    RunInUpdate([&] { fBackgroundColor = iValue; });
}

TRef<IConfigValues> TLEDClockToolWindowConfigObject::DoGetConfig() const
{
    // The base creates the value set and the colours are added to that same object, so its own
    // settings are kept.
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    config->WriteString(cDotColorKey, fDotColor.ToString());
    config->WriteString(cBackgroundColorKey, fBackgroundColor.ToString());
    return config;
}

void TLEDClockToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    // Parses the text that DoGetConfig wrote with ToString, so the two conversions must stay a
    // matching pair.
    fDotColor.FromString(iConfig->ReadString(cDotColorKey, QString()));
    fBackgroundColor.FromString(iConfig->ReadString(cBackgroundColorKey, QString()));
}

KV_DEFINE_CLASS(TLEDClockToolWindowForm, [](TClassInfoBuilder<TLEDClockToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("LED Clock")));
})

TLEDClockToolWindowForm::TLEDClockToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    // No margins, so that the clock covers the panel up to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    fLEDClock = new TLEDClock(MainPanel(), iInstance);
    layout->addWidget(fLEDClock);
}

TLEDClockToolWindowForm::~TLEDClockToolWindowForm() = default;

void TLEDClockToolWindowForm::ApplyConfig()
{
    // The base applies the common settings before the clock's colours are set.
    TBaseToolWindowForm::ApplyConfig();
    // If the config object does not offer this interface, the clock keeps its present colours.
    if (const TRef<ILEDClockToolWindow> object = Query<ILEDClockToolWindow>(ConfigObject())) {
        fLEDClock->SetDotColor(object->GetDotColor());
        fLEDClock->SetBackgroundColor(object->GetBackgroundColor());
    }
}

// At 150 x 150 the clock has a ring radius of 65 and a dot size of 3, well above the size at which
// the dots vanish. The dialog's preview uses the same minimum.
int TLEDClockToolWindowForm::GetPreferredHeight() const { return 150; }
