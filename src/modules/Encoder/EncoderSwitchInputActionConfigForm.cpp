/*
 * Edits a switch-input action: the constructor builds the widgets, DoLoad fills them from the
 * action and DoSave writes back. The input travels through the field link declared in the class
 * registration, while the new state is copied by hand through IEncoderSwitchInputAction.
 */
#include "modules/Encoder/EncoderSwitchInputActionConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Interface.h"
#include "modules/Encoder/EncoderActions.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TEncoderSwitchInputActionConfigForm, [](TClassInfoBuilder<TEncoderSwitchInputActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IEncoderSwitchInputAction::InterfaceID()));
    b.Field("cbInput", &TEncoderSwitchInputActionConfigForm::cbInput,
            LinkToAttribute(QStringLiteral("Input"), QString(), 0));
})

TEncoderSwitchInputActionConfigForm::TEncoderSwitchInputActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Switch"), page);
    auto* form = new QFormLayout(group);
    cbInput = new QComboBox(group);
    // Items follow the enumeration's order, so an item's index equals its input's value; sorting
    // the list would break that.
    for (int input = 0; input < TEnum<TEncoderInput>::Table().Count(); ++input)
        cbInput->addItem(TEnum<TEncoderInput>::ToCaption(static_cast<TEncoderInput>(input)));
    form->addRow(Translated("Input:"), cbInput);
    // The two buttons share this parent, which makes Qt treat them as one exclusive pair.
    auto* states = new QWidget(group);
    auto* statesLayout = new QHBoxLayout(states);
    statesLayout->setContentsMargins(0, 0, 0, 0);
    rbNewStateOn = new QRadioButton(Translated("on"), states);
    rbNewStateOff = new QRadioButton(Translated("off"), states);
    statesLayout->addWidget(rbNewStateOn);
    statesLayout->addWidget(rbNewStateOff);
    statesLayout->addStretch();
    form->addRow(Translated("New State:"), states);
    layout->addWidget(group);
    layout->addStretch();
    AddPage(page, Translated("Settings"));
    rbNewStateOn->setChecked(true);
}

TEncoderSwitchInputActionConfigForm::~TEncoderSwitchInputActionConfigForm() = default;

void TEncoderSwitchInputActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const bool on = QueryForced<IEncoderSwitchInputAction>(iObject)->GetNewState();
    // Both calls are needed. Qt ignores unchecking the checked button of an exclusive pair, so for
    // off the first call changes nothing and checking the other button clears this one.
    rbNewStateOn->setChecked(on);
    rbNewStateOff->setChecked(!on);
}

void TEncoderSwitchInputActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    // One button is enough to read, since the pair is exclusive and starts with "on" checked.
    QueryForced<IEncoderSwitchInputAction>(iObject)->SetNewState(rbNewStateOn->isChecked());
}
