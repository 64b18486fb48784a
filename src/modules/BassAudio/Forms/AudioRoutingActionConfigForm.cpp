/*
 * Edits the node, device and save flag of an audio routing action on an extra tab of the action
 * form. DoLoad copies the action's values into fNodeID and fDeviceID, the buttons change those two
 * fields, and DoSave writes them back; UpdateLabels derives the texts and button states from them
 * after a change. The base form does the work and asks its subclasses for the routing, the device
 * list and the device chooser, so the playback and record forms differ only in those sources.
 */
#include "modules/BassAudio/Forms/AudioRoutingActionConfigForm.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRoutingActions.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Forms/SelectAudioDeviceForm.h"
#include "modules/BassAudio/Forms/SelectAudioRoutingNodeForm.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Qt returns the source text itself when no translation is found, so the texts stay readable
// without a translator.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TBaseAudioRoutingActionConfigForm ----

KV_DEFINE_CLASS(TBaseAudioRoutingActionConfigForm, [](TClassInfoBuilder<TBaseAudioRoutingActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseAudioRoutingAction::InterfaceID()));
})

TBaseAudioRoutingActionConfigForm::TBaseAudioRoutingActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    // The Qt parents own everything created here, so the raw widget pointers in the fields are
    // never deleted by hand.
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* node = new QGroupBox(Translated("Audio Routing Node"), page);
    auto* nodeLayout = new QHBoxLayout(node);
    fNodeLabel = new QLabel(node);
    fSelectNodeButton = new QPushButton(Translated("Select..."), node);
    nodeLayout->addWidget(fNodeLabel, 1);
    nodeLayout->addWidget(fSelectNodeButton);
    layout->addWidget(node);
    auto* device = new QGroupBox(Translated("Device"), page);
    auto* deviceLayout = new QHBoxLayout(device);
    fDeviceLabel = new QLabel(device);
    fSelectDeviceButton = new QPushButton(Translated("Select..."), device);
    fResetDeviceButton = new QPushButton(Translated("Reset to Default"), device);
    deviceLayout->addWidget(fDeviceLabel, 1);
    deviceLayout->addWidget(fSelectDeviceButton);
    deviceLayout->addWidget(fResetDeviceButton);
    layout->addWidget(device);
    fSaveToConfigCheck = new QCheckBox(Translated("Save new assignment to configuration"), page);
    layout->addWidget(fSaveToConfigCheck);
    layout->addStretch();
    AddPage(page, Translated("Audio Routing"));
    connect(fSelectNodeButton, &QPushButton::clicked, this, [this] { SelectNode(); });
    connect(fSelectDeviceButton, &QPushButton::clicked, this, [this] { SelectDevice(); });
    connect(fResetDeviceButton, &QPushButton::clicked, this, [this] { ResetDevice(); });
    // The routing comes from the subclass: the labels wait for DoLoad.
    fNodeLabel->setText(Translated("(none)"));
    // Both device buttons need a node the routing knows; UpdateLabels enables them once there is
    // one. The node button stays usable so that a first node can be picked.
    fSelectDeviceButton->setEnabled(false);
    fResetDeviceButton->setEnabled(false);
}

TBaseAudioRoutingActionConfigForm::~TBaseAudioRoutingActionConfigForm() = default;

// Asks the subclass on first use and caches the answer. This cannot happen in the constructor,
// where GetRouting is still pure virtual.
IAudioRouting* TBaseAudioRoutingActionConfigForm::Routing() const
{
    if (!fRoutingTaken) {
        // Set before the call, so a null result or an exception counts as an answer too and is not
        // tried again for the life of the form.
        fRoutingTaken = true;
        // A form opened where the audio engine is not running shows the IDs.
        try {
            fRouting = GetRouting();
        } catch (const Exception&) {
            fRouting = nullptr;
        }
    }
    return fRouting.Get();
}

void TBaseAudioRoutingActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const TRef<IBaseAudioRoutingAction> action = QueryForced<IBaseAudioRoutingAction>(iObject);
    fNodeID = action->GetNodeID();
    fDeviceID = action->GetDeviceID();
    fSaveToConfigCheck->setChecked(action->GetSaveToConfig());
    // Must come last: the labels are built from the two IDs read above.
    UpdateLabels();
}

void TBaseAudioRoutingActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    const TRef<IBaseAudioRoutingAction> action = QueryForced<IBaseAudioRoutingAction>(iObject);
    // The stored IDs are written, not the label texts, so a node or device that could not be
    // resolved here keeps its ID through load and save.
    action->SetNodeID(fNodeID);
    action->SetDeviceID(fDeviceID);
    action->SetSaveToConfig(fSaveToConfigCheck->isChecked());
}

// Rebuilds both labels and the button states from the two IDs. Node "X" gives its readable path if
// the routing has it, otherwise "X (unknown)"; an empty node ID gives "(none)" and a blank device
// label.
void TBaseAudioRoutingActionConfigForm::UpdateLabels()
{
    TAudioRoutingNode node;
    // The checks run left to right, so the routing is not fetched for an empty ID, and node is
    // only read below when the lookup succeeded.
    const bool known = !fNodeID.isEmpty() && Routing() && Routing()->TryGetNode(fNodeID, node);
    if (fNodeID.isEmpty())
        fNodeLabel->setText(Translated("(none)"));
    else if (known)
        fNodeLabel->setText(node.ReadablePath.replace(u'\\', QStringLiteral(" → ")));
    else
        fNodeLabel->setText(Translated("%1 (unknown)").arg(fNodeID));

    if (fNodeID.isEmpty()) {
        fDeviceLabel->clear();
    } else if (fDeviceID.isEmpty()) {
        fDeviceLabel->setText(Translated("(Default)"));
    } else {
        TAudioDeviceLookupResult found;
        // A failing device list must not keep the form from opening; the label then falls back to
        // the raw device ID.
        try {
            if (const TRef<IAudioDeviceList> devices = GetDeviceList())
                found = devices->Lookup(fDeviceID);
        } catch (const Exception&) {
            found = {};
        }
        fDeviceLabel->setText(found.Found ? found.DeviceCaption : Translated("%1 (not found)").arg(fDeviceID));
    }
    fSelectDeviceButton->setEnabled(known);
    fResetDeviceButton->setEnabled(known);
}

// With node A and device X set, choosing A again keeps X, while choosing B clears it to the
// default. An empty ID changes nothing.
void TBaseAudioRoutingActionConfigForm::NodeSelected(const QString& iNodeID)
{
    if (iNodeID.isEmpty() || iNodeID == fNodeID)
        return;
    fNodeID = iNodeID;
    fDeviceID.clear();
    UpdateLabels();
}

// An empty ID is accepted and means the default device, the same state ResetDevice produces.
void TBaseAudioRoutingActionConfigForm::DeviceSelected(const QString& iDeviceID)
{
    fDeviceID = iDeviceID;
    UpdateLabels();
}

void TBaseAudioRoutingActionConfigForm::ResetDevice()
{
    fDeviceID.clear();
    UpdateLabels();
}

void TBaseAudioRoutingActionConfigForm::SelectNode()
{
    if (!Routing())
        return;
    TSelectAudioRoutingNodeForm form(this, fNodeID, Routing(), Context(), Instance());
    if (form.exec() == QDialog::Accepted)
        NodeSelected(form.GetSelectedNodeID());
}

void TBaseAudioRoutingActionConfigForm::SelectDevice()
{
    TAudioRoutingNode node;
    // The node is looked up again because the chooser needs its BlockClasses, which the form does
    // not store.
    if (fNodeID.isEmpty() || !Routing() || !Routing()->TryGetNode(fNodeID, node))
        return;
    // This reference holds the list while the dialog runs, since the chooser is handed only a
    // plain pointer.
    const TRef<IAudioDeviceList> devices = GetDeviceList();
    const std::unique_ptr<TBaseSelectAudioDeviceForm> form =
        CreateSelectDeviceForm(node.BlockClasses, fDeviceID, devices.Get());
    if (form && form->exec() == QDialog::Accepted)
        DeviceSelected(form->GetSelectedID());
}

// Only a missing node blocks saving. An unknown node passes, and so does an empty device, which
// stands for the default.
QString TBaseAudioRoutingActionConfigForm::Validate(QWidget*& oFocus) const
{
    oFocus = nullptr;
    if (!fNodeID.isEmpty())
        return {};
    oFocus = fSelectNodeButton;
    return Translated("Please select an audio routing node.");
}

void TBaseAudioRoutingActionConfigForm::accept()
{
    QWidget* focus = nullptr;
    const QString error = Validate(focus);
    if (error.isEmpty()) {
        TBaseActionConfigForm::accept();
        return;
    }
    QMessageBox::warning(this, windowTitle(), error);
    if (focus) {
        // The page is switched first because a change of page can move the focus by itself.
        Tabs()->setCurrentIndex(0);
        focus->setFocus();
    }
}

// ---- TPlaybackAudioRoutingActionConfigForm ----

KV_DEFINE_CLASS(TPlaybackAudioRoutingActionConfigForm,
                [](TClassInfoBuilder<TPlaybackAudioRoutingActionConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IPlaybackAudioRoutingAction::InterfaceID()));
                })

TRef<IAudioRouting> TPlaybackAudioRoutingActionConfigForm::GetRouting() const
{
    // An exception from here ends in Routing(), which treats it as having no routing.
    return GetBassAudioModule(Instance())->GetPlaybackRouting();
}

TRef<IAudioDeviceList> TPlaybackAudioRoutingActionConfigForm::GetDeviceList() const
{
    // Not cached, unlike the routing: each label refresh with a device set and each opening of the
    // chooser asks the module again.
    return GetBassAudioModule(Instance())->GetPlaybackDevices();
}

std::unique_ptr<TBaseSelectAudioDeviceForm> TPlaybackAudioRoutingActionConfigForm::CreateSelectDeviceForm(
    const QStringList& iBlockClasses, const QString& iDeviceID, IAudioDeviceList* iDevices)
{
    return std::make_unique<TSelectPlaybackDeviceForm>(this, iBlockClasses, iDeviceID, iDevices, Context(),
                                                       Instance());
}

// ---- TRecordAudioRoutingActionConfigForm ----

KV_DEFINE_CLASS(TRecordAudioRoutingActionConfigForm, [](TClassInfoBuilder<TRecordAudioRoutingActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRecordAudioRoutingAction::InterfaceID()));
})

TRef<IAudioRouting> TRecordAudioRoutingActionConfigForm::GetRouting() const
{
    // Cached by Routing() in the same way as the playback routing.
    return GetBassAudioModule(Instance())->GetRecordRouting();
}

TRef<IAudioDeviceList> TRecordAudioRoutingActionConfigForm::GetDeviceList() const
{
    return GetBassAudioModule(Instance())->GetRecordDevices();
}

std::unique_ptr<TBaseSelectAudioDeviceForm> TRecordAudioRoutingActionConfigForm::CreateSelectDeviceForm(
    const QStringList& iBlockClasses, const QString& iDeviceID, IAudioDeviceList* iDevices)
{
    return std::make_unique<TSelectRecordDeviceForm>(this, iBlockClasses, iDeviceID, iDevices, Context(), Instance());
}
