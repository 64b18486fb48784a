/*
 * Edits the threshold, the duration and the two action lists of a silence detector. DoLoad fills
 * the spin boxes and clones both lists, the embedded editors work on the clones, and DoSave writes
 * everything back inside one update of the plug-in. The clones belong to the form and must outlive
 * the editors, which hold them by plain pointer.
 */
#include "modules/SilenceDetector/SilenceDetectorDSPPluginConfigForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The list must not be null; the plug-in's constructor guarantees that for both of its lists.
TRef<IActionList> CopyOf(const TRef<IActionList>& iList)
{
    return QueryForced<IActionList>(iList->Clone().Get());
}

} // namespace

KV_DEFINE_CLASS(TSilenceDetectorDSPPluginConfigForm, [](TClassInfoBuilder<TSilenceDetectorDSPPluginConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISilenceDetectorDSPPlugin::InterfaceID()));
})

TSilenceDetectorDSPPluginConfigForm::TSilenceDetectorDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* detection = new QGroupBox(Tr("Detection Parameters"), this);
    auto* form = new QFormLayout(detection);
    udThreshold = new QSpinBox(detection);
    udThreshold->setRange(-200, 0);
    udThreshold->setValue(-20);
    form->addRow(Tr("Threshold (dBFS):"), udThreshold);
    udDuration = new QDoubleSpinBox(detection);
    udDuration->setRange(0.0, 9999.0);
    udDuration->setDecimals(1);
    udDuration->setValue(10.0);
    form->addRow(Tr("Duration (seconds):"), udDuration);
    layout->addWidget(detection);
    // Takes the editor pointer by reference so that one lambda can set either member. The stretch
    // of 1 lets the two list groups share the spare height equally.
    const auto editorGroup = [&](const QString& iTitle, TEditActionListForm*& oEditor) {
        auto* group = new QGroupBox(iTitle, this);
        auto* groupLayout = new QVBoxLayout(group);
        oEditor = new TEditActionListForm(group, iInstance);
        groupLayout->addWidget(oEditor);
        layout->addWidget(group, 1);
    };
    editorGroup(Tr("Actions on Silence"), fSilenceEditor);
    editorGroup(Tr("Actions on Recovery"), fRecoveryEditor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

// Left to Qt, the child editors would be deleted in the QWidget destructor, after the members
// holding the copies are gone. Deleting a child here also removes it from its parent, so it is not
// deleted twice.
TSilenceDetectorDSPPluginConfigForm::~TSilenceDetectorDSPPluginConfigForm()
{
    // The editors borrow the copies: they go first.
    delete fSilenceEditor;
    delete fRecoveryEditor;
}

void TSilenceDetectorDSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<ISilenceDetectorDSPPlugin> plugin = QueryForced<ISilenceDetectorDSPPlugin>(iObject);
    // A stored threshold of -250 appears as -200 and is saved as -200, which still means no
    // alarms.
    udThreshold->setValue(qBound(-200, plugin->GetThreshold(), 0));
    // The spin box rounds to its one decimal and clamps to its range, so 12.34 is shown, and later
    // saved, as 12.3.
    udDuration->setValue(plugin->GetDuration());
    fSilenceCopy = CopyOf(plugin->GetSilenceActions());
    fRecoveryCopy = CopyOf(plugin->GetRecoveryActions());
    fSilenceEditor->SetActionList(fSilenceCopy.Get());
    fRecoveryEditor->SetActionList(fRecoveryCopy.Get());
}

void TSilenceDetectorDSPPluginConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<ISilenceDetectorDSPPlugin> plugin = QueryForced<ISilenceDetectorDSPPlugin>(iObject);
    plugin->BeginUpdate();
    try {
        plugin->SetThreshold(udThreshold->value());
        plugin->SetDuration(udDuration->value());
        // A copy is null until DoLoad has run; the plug-in then keeps its own list.
        if (fSilenceCopy)
            plugin->GetSilenceActions()->Assign(fSilenceCopy.Get());
        if (fRecoveryCopy)
            plugin->GetRecoveryActions()->Assign(fRecoveryCopy.Get());
    } catch (...) {
        // Every BeginUpdate needs its EndUpdate, also on failure. Nothing here rolls back the
        // values already set.
        plugin->EndUpdate();
        throw;
    }
    plugin->EndUpdate();
}
