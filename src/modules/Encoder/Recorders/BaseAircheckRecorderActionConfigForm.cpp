/*
 * Adds a "General" page with the remote ID to the common action dialog and opens the dialog on
 * that page. The edit field has no load or save code here; the class registration links it to the
 * action's "RemoteID" property.
 */
#include "modules/Encoder/Recorders/BaseAircheckRecorderActionConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Recorders/AircheckRecorderActions.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using RecorderForms::Translated;

KV_DEFINE_CLASS(TBaseAircheckRecorderActionConfigForm, [](TClassInfoBuilder<TBaseAircheckRecorderActionConfigForm>& b) {
    // Tied to the interface and not to one action class, so the actions that implement it can
    // share this dialog.
    b.Attribute(SupportsObjectAttribute(IAircheckRecorderAction::InterfaceID()));
    b.Field("edRemoteID", &TBaseAircheckRecorderActionConfigForm::edRemoteID,
            LinkToAttribute(QStringLiteral("RemoteID"), QString(), 0));
})

TBaseAircheckRecorderActionConfigForm::TBaseAircheckRecorderActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Remote Control"), page);
    auto* form = new QFormLayout(group);
    edRemoteID = new QLineEdit(group);
    form->addRow(Translated("Remote ID:"), edRemoteID);
    auto* note = new QLabel(Translated("Must match the Remote ID setting in the Aircheck Recorder configuration."), group);
    // Without wrapping, the long sentence would stay on one line and force the dialog to at least
    // that width.
    note->setWordWrap(true);
    form->addRow(note);
    layout->addWidget(group);
    layout->addStretch();
    AddPage(page, Translated("General"));
    Tabs()->setCurrentWidget(page);
}

TBaseAircheckRecorderActionConfigForm::~TBaseAircheckRecorderActionConfigForm() = default;
