/*
 * Builds the input rows of the DHD action dialogs and moves their values between the widgets and
 * the action being edited. The base constructor creates the page and its form layout, and each
 * derived constructor then appends its rows, so the order of constructor calls is the order of
 * rows on screen. DoLoad copies the action into the widgets and DoSave copies them back, both
 * running the inherited step first. Nothing is written to the action while the user types; the
 * widgets hold the pending state until DoSave.
 */
#include "modules/DHD/Forms/DHDActionConfigForms.h"

#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/DHDActionsIntf.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/DHDTypes.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The unchecked cast holds because the base form's constructor gives the page a QFormLayout.
// Giving that page another layout class would make the cast undefined behaviour.
QFormLayout* FormOf(QWidget* iPage)
{
    return static_cast<QFormLayout*>(iPage->layout());
}

// Text that does not parse is 0.
int NumberOf(const QLineEdit* iEdit)
{
    return iEdit->text().trimmed().toInt();
}

// The validator restricts typing to 0..99999 and is owned by the edit. It does not filter setText,
// so a stored number outside that range is still displayed as it is when a form loads.
QLineEdit* NumberEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), iParent);
    edit->setValidator(new QIntValidator(0, 99999, edit));
    return edit;
}

} // namespace

// ---- TBaseDHDActionConfigForm ----

KV_DEFINE_CLASS(TBaseDHDActionConfigForm, [](TClassInfoBuilder<TBaseDHDActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDAction::InterfaceID()));
})

TBaseDHDActionConfigForm::TBaseDHDActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteActionConfigForm(iOwner, iContext, iInstance, RemotesOfKind<IDHDRemote>())
{
    fParametersPage = new QWidget(Tabs());
    // Passing the page to the constructor installs the layout on it. This has to happen before a
    // row is added, since FormOf reads the layout back from the page.
    new QFormLayout(fParametersPage);
    AddPage(fParametersPage, Translated("Parameters"));
}

TBaseDHDActionConfigForm::~TBaseDHDActionConfigForm() = default;

// The caller receives the two buttons through the reference parameters and keeps them as its
// fields. The row lands at the current end of the form: the channel forms call this before adding
// their numbers, the logic form after its address.
void TBaseDHDActionConfigForm::AddValueRow(QRadioButton*& oOn, QRadioButton*& oOff)
{
    auto* row = new QWidget(fParametersPage);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    oOn = new QRadioButton(Translated("On"), row);
    oOff = new QRadioButton(Translated("Off"), row);
    // The group makes the two buttons exclusive and is owned by the row, so it is destroyed along
    // with them.
    auto* group = new QButtonGroup(row);
    group->addButton(oOn);
    group->addButton(oOff);
    // Starting with Off checked means one button of the pair is set from the beginning, which lets
    // DoSave look at the On button alone.
    oOff->setChecked(true);
    layout->addWidget(oOn);
    layout->addWidget(oOff);
    layout->addStretch();
    FormOf(fParametersPage)->addRow(Translated("Value:"), row);
}

// ---- TBaseDHDChannelValueActionConfigForm ----

KV_DEFINE_CLASS(TBaseDHDChannelValueActionConfigForm, [](TClassInfoBuilder<TBaseDHDChannelValueActionConfigForm>& b) {
    // DoLoad and DoSave fetch this same interface from the object with QueryForced, so the
    // registration and those calls have to change together.
    b.Attribute(SupportsObjectAttribute(IDHDChannelValueAction::InterfaceID()));
})

TBaseDHDChannelValueActionConfigForm::TBaseDHDChannelValueActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseDHDActionConfigForm(iOwner, iContext, iInstance)
{
    AddValueRow(fOn, fOff);
    QFormLayout* form = FormOf(ParametersPage());
    form->addRow(Translated("Fader channel number:"), fFaderChannelEdit = NumberEdit(ParametersPage()));
    // The "or" is a label and no more: the form does not clear or disable one number when the
    // other is filled in, and both are loaded and saved as they stand.
    form->addRow(new QLabel(Translated("or"), ParametersPage()));
    auto* row = new QWidget(ParametersPage());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fFaderEdit = NumberEdit(row));
    layout->addWidget(new QLabel(Translated("(Firmware 06.xx.xx and up)"), row));
    form->addRow(Translated("Fixed fader number:"), row);
}

TBaseDHDChannelValueActionConfigForm::~TBaseDHDChannelValueActionConfigForm() = default;

void TBaseDHDChannelValueActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDHDActionConfigForm::DoLoad(iObject);
    const bool value = QueryForced<IDHDChannelValueAction>(iObject)->GetValue();
    (value ? fOn : fOff)->setChecked(true);
    // The two numbers are reached by field name and not through the action interface. The names
    // here must match those in DoSave and those of the action's serialized fields.
    const TRef<ISerializable> fields = QueryForced<ISerializable>(iObject);
    fFaderChannelEdit->setText(QString::number(fields->GetField(QStringLiteral("FaderChannel")).toInt()));
    fFaderEdit->setText(QString::number(fields->GetField(QStringLiteral("Fader")).toInt()));
}

void TBaseDHDChannelValueActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseDHDActionConfigForm::DoSave(iObject);
    QueryForced<IDHDChannelValueAction>(iObject)->SetValue(fOn->isChecked());
    const TRef<ISerializable> fields = QueryForced<ISerializable>(iObject);
    // An emptied edit is stored as 0, and "12" as 12, because NumberOf turns text that is not a
    // number into 0.
    fields->SetField(QStringLiteral("FaderChannel"), NumberOf(fFaderChannelEdit));
    fields->SetField(QStringLiteral("Fader"), NumberOf(fFaderEdit));
}

// ---- TDHDSetPFLActionConfigForm ----

KV_DEFINE_CLASS(TDHDSetPFLActionConfigForm, [](TClassInfoBuilder<TDHDSetPFLActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDSetPFLAction::InterfaceID()));
})

TDHDSetPFLActionConfigForm::TDHDSetPFLActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDHDChannelValueActionConfigForm(iOwner, iContext, iInstance)
{
    // The inherited constructor has already added the value and both fader rows, so this box
    // becomes the last row.
    fAutoMute = new QCheckBox(Translated("Auto Mute (switch off PFL for all other channels)"), ParametersPage());
    FormOf(ParametersPage())->addRow(fAutoMute);
}

TDHDSetPFLActionConfigForm::~TDHDSetPFLActionConfigForm() = default;

void TDHDSetPFLActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDHDChannelValueActionConfigForm::DoLoad(iObject);
    fAutoMute->setChecked(QueryForced<IDHDSetPFLAction>(iObject)->GetAutoMute());
}

void TDHDSetPFLActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseDHDChannelValueActionConfigForm::DoSave(iObject);
    QueryForced<IDHDSetPFLAction>(iObject)->SetAutoMute(fAutoMute->isChecked());
}

// ---- TDHDSetLogicActionConfigForm ----

KV_DEFINE_CLASS(TDHDSetLogicActionConfigForm, [](TClassInfoBuilder<TDHDSetLogicActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDSetLogicAction::InterfaceID()));
})

TDHDSetLogicActionConfigForm::TDHDSetLogicActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseDHDActionConfigForm(iOwner, iContext, iInstance)
{
    // A spin box keeps its position when typed text does not parse.
    fAddress = new QSpinBox(ParametersPage());
    // A new QSpinBox covers 0..99, so the range must be widened before DoLoad sets a value;
    // otherwise address 4095 would be cut to 99.
    fAddress->setRange(MIN_DHD_LOGIC, MAX_DHD_LOGIC);
    FormOf(ParametersPage())->addRow(Translated("Address:"), fAddress);
    AddValueRow(fOn, fOff);
}

TDHDSetLogicActionConfigForm::~TDHDSetLogicActionConfigForm() = default;

void TDHDSetLogicActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDHDActionConfigForm::DoLoad(iObject);
    const TRef<IDHDSetLogicAction> action = QueryForced<IDHDSetLogicAction>(iObject);
    // An address outside the range is shown as the nearest limit, for example 5000 as 4095 and -1
    // as 0. Saving then writes that limit back, even if the user did not touch the field.
    fAddress->setValue(std::clamp(action->GetAddress(), MIN_DHD_LOGIC, MAX_DHD_LOGIC));
    (action->GetValue() ? fOn : fOff)->setChecked(true);
}

void TDHDSetLogicActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseDHDActionConfigForm::DoSave(iObject);
    const TRef<IDHDSetLogicAction> action = QueryForced<IDHDSetLogicAction>(iObject);
    action->SetAddress(fAddress->value());
    action->SetValue(fOn->isChecked());
}
