/*
 * Adds a "MIDI" tab with the list of input devices in front of the tabs of the base form. The
 * constructor fills the list from the instance's MIDI module, and the field link registered for
 * the class ties the selection to the remote's "InputDevice" value.
 */
#include "modules/WindowsMidi/MidiInputRemoteConfigForm.h"

#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/FormControlBinding.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A missing instance, module list or MIDI module gives an empty list instead of an exception, so
// the form can still be built.
QStringList InputDeviceNames(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    const TRef<IMidiModule> module = modules ? modules->Find<IMidiModule>(false) : TRef<IMidiModule>();
    return module ? module->GetInputDevices()->ToStringArray() : QStringList();
}

} // namespace

KV_DEFINE_CLASS(TBaseMidiInputRemoteConfigForm, [](TClassInfoBuilder<TBaseMidiInputRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMidiInputRemote::InterfaceID()));
    b.Field("cbInputDevice", &TBaseMidiInputRemoteConfigForm::cbInputDevice,
            LinkToAttribute(QStringLiteral("InputDevice"), QString(), 0));
})

TBaseMidiInputRemoteConfigForm::TBaseMidiInputRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Input Device"), page);
    cbInputDevice = new QComboBox(group);
    // The row index is the stored device number, so the names must stay in the module's order,
    // without sorting or extra rows.
    cbInputDevice->addItems(InputDeviceNames(iInstance));
    (new QVBoxLayout(group))->addWidget(cbInputDevice);
    layout->addWidget(group);
    layout->addStretch();
    // Inserting the page gives it to the tab widget, which deletes it together with the box.
    MainTabs()->insertTab(0, page, Translated("MIDI"));
    MainTabs()->setCurrentIndex(0);
}

TBaseMidiInputRemoteConfigForm::~TBaseMidiInputRemoteConfigForm() = default;
