/*
 * Edits the device, destination and source of a mixer action through three dependent combo boxes.
 * A change flows downwards: the device refills the destinations, and the destination refills the
 * sources. DoLoad and DoSave translate between the action's numbers and combo positions. fLoading
 * silences the change handlers while code, not the user, alters the boxes.
 */
#include "Actions/Forms/MixerActionConfigForm.h"

#include "Actions/MixerActions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>

#include <utility>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// The attribute names the interface that DoLoad and DoSave query for, which the mute and unmute
// actions share through their base class.
KV_DEFINE_CLASS(TMixerActionConfigForm, [](TClassInfoBuilder<TMixerActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseMixerAction::InterfaceID()));
})

TMixerActionConfigForm::TMixerActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
    , fDevices(MixerDevices().Devices())
{
    auto* page = new QWidget(Tabs());
    auto* form = new QFormLayout(page);
    fDeviceCombo = new QComboBox(page);
    for (const TMixerDevice& device : fDevices)
        fDeviceCombo->addItem(device.Name);
    // Qt selects the first entry added to an empty combo box, so the selection is cleared again
    // explicitly.
    fDeviceCombo->setCurrentIndex(-1);
    fDestinationCombo = new QComboBox(page);
    fSourceCombo = new QComboBox(page);
    form->addRow(Translated("Device:"), fDeviceCombo);
    form->addRow(Translated("Destination:"), fDestinationCombo);
    form->addRow(Translated("Source:"), fSourceCombo);
    AddPage(page, Translated("Mixer"));
    FillDestinations();
    FillSources();
    connect(fDeviceCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fLoading)
            return;
        FillDestinations();
        // Selecting entry 0 already runs the handler below. The explicit FillSources covers a
        // device without destinations, where the index stays -1 and no signal comes.
        fDestinationCombo->setCurrentIndex(fDestinationCombo->count() > 0 ? 0 : -1);
        FillSources();
    });
    connect(fDestinationCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fLoading)
            return;
        FillSources();
    });
}

TMixerActionConfigForm::~TMixerActionConfigForm() = default;

void TMixerActionConfigForm::FillDestinations()
{
    // The former value is put back at the end instead of false, so a call from within DoLoad does
    // not switch the handlers on too early.
    const bool loading = std::exchange(fLoading, true);
    fDestinationCombo->clear();
    fDestinations.clear();
    const int device = fDeviceCombo->currentIndex();
    if (device >= 0 && device < fDevices.size()) {
        // An exception leaves fDestinations empty, and the form stays usable with an empty box.
        try {
            fDestinations = MixerDevices().Destinations(fDevices.at(device).Number);
        } catch (const Exception&) {
        }
    }
    for (const TMixerDestination& destination : fDestinations)
        fDestinationCombo->addItem(destination.Name);
    fDestinationCombo->setCurrentIndex(-1);
    fLoading = loading;
}

void TMixerActionConfigForm::FillSources()
{
    const bool loading = std::exchange(fLoading, true);
    fSourceCombo->clear();
    // This entry is added even without a destination, so the box is never empty and source numbers
    // sit one below their combo index.
    fSourceCombo->addItem(Translated("(All channels)"));
    const int destination = fDestinationCombo->currentIndex();
    if (destination >= 0 && destination < fDestinations.size())
        fSourceCombo->addItems(fDestinations.at(destination).Sources);
    fSourceCombo->setCurrentIndex(0);
    fLoading = loading;
}

void TMixerActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const TRef<IBaseMixerAction> action = QueryForced<IBaseMixerAction>(iObject);
    const bool loading = std::exchange(fLoading, true);
    // Devices are matched by number, not by list position; -1 remains when no listed device has
    // the number, and nothing is selected.
    int device = -1;
    for (int index = 0; index < fDevices.size(); ++index) {
        if (fDevices.at(index).Number == action->GetDevice())
            device = index;
    }
    fDeviceCombo->setCurrentIndex(device);
    FillDestinations();
    // The stored line is limited to what the device offers now: with two destinations a stored 5
    // selects index 1, with none the result is -1. This needs the box already filled for the
    // selected device.
    fDestinationCombo->setCurrentIndex(qBound(-1, action->GetDestination(), fDestinationCombo->count() - 1));
    FillSources();
    fSourceCombo->setCurrentIndex(qBound(0, action->GetSource() + 1, fSourceCombo->count() - 1));
    fLoading = loading;
}

void TMixerActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    const TRef<IBaseMixerAction> action = QueryForced<IBaseMixerAction>(iObject);
    const int device = fDeviceCombo->currentIndex();
    action->SetDevice(device >= 0 && device < fDevices.size() ? fDevices.at(device).Number : -1);
    action->SetDestination(fDestinationCombo->currentIndex());
    // Reverses the shift made in DoLoad: "(All channels)" at index 0 is saved as -1, index 3 as
    // source 2.
    action->SetSource(fSourceCombo->currentIndex() - 1);
}
