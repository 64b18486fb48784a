/*
 * Builds the stop action's settings page and ties its two controls to the action's persistent
 * values. The class registration names the link for each control, so this form has no loading or
 * saving code of its own.
 */
#include "modules/Encoder/Recorders/FileRecorderStopActionConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Recorders/FileRecorderStopAction.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace RecorderForms;

KV_DEFINE_CLASS(TFileRecorderStopActionConfigForm, [](TClassInfoBuilder<TFileRecorderStopActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IFileRecorderStopAction::InterfaceID()));
    // The link key is the persistent name that TFileRecorderStopAction registers, not its C++
    // field name, so a rename has to be made in both places.
    b.Field("edRecordingID", &TFileRecorderStopActionConfigForm::edRecordingID,
            LinkToAttribute(QStringLiteral("RecordingID"), QString(), 0));
    // By position: "(any)" is input 0.
    b.Field("cbInput", &TFileRecorderStopActionConfigForm::cbInput,
            LinkToAttribute(QStringLiteral("InputNumber"), QString(), 0));
})

TFileRecorderStopActionConfigForm::TFileRecorderStopActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Settings"), page);
    auto* form = new QFormLayout(group);
    edRecordingID = new QLineEdit(group);
    form->addRow(Translated("Recording ID:"), edRecordingID);
    auto* note = new QLabel(Translated("All recordings with the specified ID and/or input will be stopped."), group);
    note->setWordWrap(true);
    form->addRow(note);
    cbInput = new QComboBox(group);
    // This entry has to stay first and the inputs in ascending order, because the position is what
    // gets stored: "File Recorder Input 3" sits at index 3 and is saved as 3.
    cbInput->addItem(Translated("(any)"));
    for (int n = 1; n <= 8; ++n)
        cbInput->addItem(Translated("File Recorder Input %1").arg(n));
    form->addRow(Translated("Filter by input:"), cbInput);
    layout->addWidget(group);
    layout->addStretch();
    AddPage(page, Translated("General"));
    Tabs()->setCurrentWidget(page);
}

TFileRecorderStopActionConfigForm::~TFileRecorderStopActionConfigForm() = default;
