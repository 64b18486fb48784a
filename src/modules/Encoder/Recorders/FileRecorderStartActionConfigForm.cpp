/*
 * Places the task settings form inside the start action's dialog as its "Recording" page. DoLoad
 * clones the action's settings and builds the inner form on the clone; DoSave writes the inner
 * form into the clone and then copies the clone back. Until that last step the action keeps its
 * old settings, so a dialog that is never saved changes nothing in them.
 */
#include "modules/Encoder/Recorders/FileRecorderStartActionConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Recorders/FileRecorderStartAction.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QVBoxLayout>

KV_DEFINE_CLASS(TFileRecorderStartActionConfigForm, [](TClassInfoBuilder<TFileRecorderStartActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IFileRecorderStartAction::InterfaceID()));
})

TFileRecorderStartActionConfigForm::TFileRecorderStartActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    // The page stays empty until DoLoad, because the inner form needs a configuration to be
    // created for.
    fRecordingPage = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(fRecordingPage);
    layout->setContentsMargins(0, 0, 0, 0);
    AddPage(fRecordingPage, RecorderForms::Translated("Recording"));
    Tabs()->setCurrentWidget(fRecordingPage);
}

TFileRecorderStartActionConfigForm::~TFileRecorderStartActionConfigForm()
{
    // The embedded form is a child widget: it goes before the page does.
    fTaskForm.reset();
}

void TFileRecorderStartActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const TRef<IFileRecorderStartAction> action = QueryForced<IFileRecorderStartAction>(iObject);
    fTaskConfig = QueryForced<IFileRecorderTaskConfig>(action->GetTaskConfig()->Clone().Get());
    // A repeated load would otherwise put a second form beside the old one, so the old one is
    // destroyed before its successor is created.
    fTaskForm.reset();
    fTaskForm = AutoCreate(fRecordingPage, Instance(), Context(), fTaskConfig.Get(), true);
    fRecordingPage->layout()->addWidget(fTaskForm.get());
    // Qt does not show a child that is added to an already visible parent, so it has to be shown
    // explicitly.
    fTaskForm->show();
}

void TFileRecorderStartActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    // Without an earlier DoLoad there is no inner form and nothing to copy.
    if (!fTaskForm || !fTaskConfig)
        return;
    // The order matters: copying back first would store the values from before the edit. Assign
    // fills the action's existing object instead of replacing it, so that object stays the one
    // that shares the action's lock.
    fTaskForm->Save(fTaskConfig.Get());
    QueryForced<IFileRecorderStartAction>(iObject)->GetTaskConfig()->Assign(fTaskConfig.Get());
}
