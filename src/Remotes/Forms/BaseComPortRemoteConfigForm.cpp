/*
 * Adds a serial port page in front of the tabs of the base remote form and moves the port name
 * between its combo box and the remote. The constructor fills the list once, so ports that appear
 * later are not offered until a new form is made. Loading and saving run the base class's part
 * first.
 */
#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "Remotes/Serial/SerialRemote.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// All texts share the "Kestrova" context; Qt returns the source text when no translation is found.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBaseComPortRemoteConfigForm, [](TClassInfoBuilder<TBaseComPortRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseComPortRemote::InterfaceID()));
})

TBaseComPortRemoteConfigForm::TBaseComPortRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Serial Port Configuration"));
    auto* page = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(page);
    auto* settings = new QGroupBox(Translated("Settings"), page);
    auto* form = new QFormLayout(settings);
    fPortCombo = new QComboBox(settings);
    // Without an instance or a port manager the list stays empty.
    if (ISerialPortManager* manager = iInstance ? iInstance->GetSerialPortManager() : nullptr)
        fPortCombo->addItems(manager->GetPortList()->ToStringArray());
    form->addRow(Translated("COM Port:"), fPortCombo);
    layout->addWidget(settings);
    layout->addStretch();
    MainTabs()->insertTab(0, page, Translated("Serial Port Setup"));
    // Inserting a page in front of others leaves the old one current, so the new one is selected
    // explicitly.
    MainTabs()->setCurrentIndex(0);
}

TBaseComPortRemoteConfigForm::~TBaseComPortRemoteConfigForm() = default;

void TBaseComPortRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const int index = fPortCombo->findText(QueryForced<IBaseComPortRemote>(iObject)->GetPort());
    // An empty list has no first entry to fall back on, so nothing is selected.
    fPortCombo->setCurrentIndex(index >= 0 ? index : (fPortCombo->count() > 0 ? 0 : -1));
}

void TBaseComPortRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    QueryForced<IBaseComPortRemote>(iObject)->SetPort(fPortCombo->currentText());
}
