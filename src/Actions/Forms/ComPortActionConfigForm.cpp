/*
 * Builds the serial action's "General" tab, with an editable port box and a data field. Both
 * controls are linked to attributes by name, so the form has no load or save code of its own.
 */
#include "Actions/Forms/ComPortActionConfigForm.h"

#include "Actions/ComPortAction.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"

#include <QCoreApplication>
#include <QFormLayout>

KV_DEFINE_CLASS(TComPortActionConfigForm, [](TClassInfoBuilder<TComPortActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IComPortAction::InterfaceID()));
    // The names "Port" and "Data" are the link to the action; renaming an attribute there means
    // changing its string here.
    b.Field("fPortCombo", &TComPortActionConfigForm::fPortCombo, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("fDataEdit", &TComPortActionConfigForm::fDataEdit, LinkToAttribute(QStringLiteral("Data"), QString(), 0));
})

TComPortActionConfigForm::TComPortActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* form = new QFormLayout(page);
    fPortCombo = new QComboBox(page);
    // Allows a port that is not in the list, and keeps the form usable when the list is empty.
    fPortCombo->setEditable(true);
    // Without an instance or a port manager the box simply starts with no suggestions. The ports
    // are read once, when the form is built.
    if (ISerialPortManager* manager = iInstance ? iInstance->GetSerialPortManager() : nullptr)
        fPortCombo->addItems(manager->GetPortList()->ToStringArray());
    fDataEdit = new QLineEdit(page);
    form->addRow(QCoreApplication::translate("Kestrova", "Port:"), fPortCombo);
    form->addRow(QCoreApplication::translate("Kestrova", "Data:"), fDataEdit);
    AddPage(page, QCoreApplication::translate("Kestrova", "General"));
}

TComPortActionConfigForm::~TComPortActionConfigForm() = default;
