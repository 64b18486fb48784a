/*
 * Builds the pages on which SAS actions are edited and moves values between the widgets and the
 * action object. The forms are layered: each constructor appends its rows to the shared parameters
 * page, and each DoLoad and DoSave runs its base version before handling its own field. A change
 * of the remote selector goes through ChooseRemote, which sets the current remote and then calls
 * the virtual RemoteChanged; the source form uses that to refill its list. Loading ends the base
 * step with the same call, so the lists match the remote before a derived form sets its value.
 */
#include "modules/SAS/Forms/SASActionConfigForms.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/SAS/SASActionsIntf.h"
#include "modules/SAS/SASRemoteIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A spin box with its unit after it, as one row of the form.
QSpinBox* UnitRow(QFormLayout* iForm, QWidget* iParent, const char* iCaption, int iMin, int iMax, const char* iUnit)
{
    // The form shows this wrapper widget as its field, while the caller gets the spin box inside
    // it to load and save. The stretch at the end keeps the unit next to the number instead of at
    // the far edge.
    auto* row = new QWidget(iParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QSpinBox(row);
    edit->setRange(iMin, iMax);
    layout->addWidget(edit);
    layout->addWidget(new QLabel(Translated(iUnit), row));
    layout->addStretch();
    iForm->addRow(Translated(iCaption), row);
    return edit;
}

QFormLayout* FormOf(QWidget* iPage)
{
    // The cast is unchecked. It relies on the base constructor having given the parameters page a
    // QFormLayout, so that layout must not be replaced by another kind.
    return static_cast<QFormLayout*>(iPage->layout());
}

} // namespace

// ---- TBaseSASActionConfigForm ----

KV_DEFINE_CLASS(TBaseSASActionConfigForm, [](TClassInfoBuilder<TBaseSASActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISASAction::InterfaceID()));
})

TBaseSASActionConfigForm::TBaseSASActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteActionConfigForm(iOwner, iContext, iInstance, RemotesOfKind<ISASRemote>())
{
    // Made here so that derived constructors can add their rows at once; these appear in order of
    // construction, such as source, level, fade time.
    fParametersPage = new QWidget(Tabs());
    new QFormLayout(fParametersPage);
    AddPage(fParametersPage, Translated("Parameters"));
    // The same remotes, in the same order, as the selector lists.
    if (IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr) {
        // The scope spans the whole walk, because the count and the items read by index must
        // belong to the same state of the list.
        const TReadScope scope(*controller);
        for (int index = 0; index < controller->GetCount(); ++index)
            if (const TRef<ISASRemote> remote = Query<ISASRemote>(controller->GetItem(index).Get()))
                fRemotes.append(remote);
    }
    // While constructors run, a derived RemoteChanged may not be reachable yet. DoLoad therefore
    // calls ChooseRemote itself and does not depend on a signal sent earlier.
    connect(RemoteCombo(), &QComboBox::currentIndexChanged, this, [this] { ChooseRemote(); });
}

TBaseSASActionConfigForm::~TBaseSASActionConfigForm() = default;

// Searches the dialog's children for the button box. The result is null when there is no box or it
// has no OK button, so callers have to test it.
QPushButton* TBaseSASActionConfigForm::OkButton() const
{
    const auto* buttons = findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

void TBaseSASActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteActionConfigForm::DoLoad(iObject);
    // A stored RemoteID below 0 or past the list shows the first entry.
    if (RemoteCombo()->currentIndex() < 0 && RemoteCombo()->count() > 0) {
        // Without the blocker, this correction would run ChooseRemote through the signal and then
        // once more at the end of the load.
        const QSignalBlocker blocker(RemoteCombo());
        const int id = QueryForced<IRemoteAction>(iObject)->GetRemoteID();
        // An ID below 0 selects entry 0, and one too large selects the last entry. An empty
        // selector never gets here and keeps index -1.
        RemoteCombo()->setCurrentIndex(id < 0 ? 0 : RemoteCombo()->count() - 1);
    }
    // Called directly because the selector sends no signal when the loaded index equals the one it
    // already had.
    ChooseRemote();
}

void TBaseSASActionConfigForm::ChooseRemote()
{
    // The selector's index is used directly as an index into fRemotes. With two remotes, 0 and 1
    // give a remote, while -1 or 2 give none. fCurrentRemote has to be set before RemoteChanged,
    // which reads it.
    const int index = RemoteCombo()->currentIndex();
    fCurrentRemote = index >= 0 && index < fRemotes.size() ? fRemotes[index] : TRef<ISASRemote>();
    RemoteChanged();
}

// ---- TBaseSASSourceActionConfigForm ----

KV_DEFINE_CLASS(TBaseSASSourceActionConfigForm, [](TClassInfoBuilder<TBaseSASSourceActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISASSourceAction::InterfaceID()));
})

TBaseSASSourceActionConfigForm::TBaseSASSourceActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseSASActionConfigForm(iOwner, iContext, iInstance)
{
    fSourceCombo = new QComboBox(ParametersPage());
    // Editable, so a source name that the chosen remote does not list can still be typed and kept.
    fSourceCombo->setEditable(true);
    FormOf(ParametersPage())->addRow(Translated("Source name:"), fSourceCombo);
    connect(fSourceCombo, &QComboBox::currentTextChanged, this, [this] { UpdateOk(); });
    // The new box is empty and has sent no signal yet, so the state of OK is set by hand.
    UpdateOk();
}

TBaseSASSourceActionConfigForm::~TBaseSASSourceActionConfigForm() = default;

void TBaseSASSourceActionConfigForm::UpdateOk()
{
    if (QPushButton* ok = OkButton())
        ok->setEnabled(!fSourceCombo->currentText().isEmpty());
}

void TBaseSASSourceActionConfigForm::RemoteChanged()
{
    // Clearing the list also clears the edit line, and adding items to an empty box selects the
    // first one. The text is saved first and put back last, so switching remotes does not lose the
    // name. Each change in between passes through UpdateOk, and the last one leaves OK matching
    // the final text.
    const QString text = fSourceCombo->currentText();
    fSourceCombo->clear();
    if (ISASRemote* remote = CurrentRemote())
        fSourceCombo->addItems(remote->GetAllSources()->ToStringArray());
    fSourceCombo->setCurrentText(text);
}

void TBaseSASSourceActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASActionConfigForm::DoLoad(iObject);
    // Runs after the base load, which has already filled the list for the action's remote.
    fSourceCombo->setCurrentText(QueryForced<ISASSourceAction>(iObject)->GetSourceName());
    // Setting a text equal to the current one sends no signal, for example an empty name in an
    // empty box, so OK is updated explicitly.
    UpdateOk();
}

void TBaseSASSourceActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASActionConfigForm::DoSave(iObject);
    QueryForced<ISASSourceAction>(iObject)->SetSourceName(fSourceCombo->currentText());
}

// ---- TBaseSASSourceLevelActionConfigForm ----

KV_DEFINE_CLASS(TBaseSASSourceLevelActionConfigForm, [](TClassInfoBuilder<TBaseSASSourceLevelActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISASSourceLevelAction::InterfaceID()));
})

TBaseSASSourceLevelActionConfigForm::TBaseSASSourceLevelActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseSASSourceActionConfigForm(iOwner, iContext, iInstance)
{
    fLevelEdit = UnitRow(FormOf(ParametersPage()), ParametersPage(), "Level:", -127, 127, "dB");
}

TBaseSASSourceLevelActionConfigForm::~TBaseSASSourceLevelActionConfigForm() = default;

void TBaseSASSourceLevelActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASSourceActionConfigForm::DoLoad(iObject);
    // The spin box limits what it is given: a level outside -127 to 127 would show as the nearer
    // end, and saving would store that end.
    fLevelEdit->setValue(QueryForced<ISASSourceLevelAction>(iObject)->GetLevel());
}

void TBaseSASSourceLevelActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASSourceActionConfigForm::DoSave(iObject);
    QueryForced<ISASSourceLevelAction>(iObject)->SetLevel(fLevelEdit->value());
}

// ---- TSASSetFaderLevelActionConfigForm ----

KV_DEFINE_CLASS(TSASSetFaderLevelActionConfigForm, [](TClassInfoBuilder<TSASSetFaderLevelActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISASSetFaderLevelAction::InterfaceID()));
})

TSASSetFaderLevelActionConfigForm::TSASSetFaderLevelActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseSASSourceLevelActionConfigForm(iOwner, iContext, iInstance)
{
    // The limit is 255 * 40 = 10200 ms. The box does not enforce the 40 ms steps: a value such as
    // 50 is accepted and saved as 50, and the note below tells the user about the steps.
    fFadeTimeEdit = UnitRow(FormOf(ParametersPage()), ParametersPage(), "Fade time:", 0, cMaxFadeTime, "ms");
    FormOf(ParametersPage())
        ->addRow(new QLabel(Translated("The console fades in steps of 40 ms, at most 10.2 seconds."), ParametersPage()));
}

TSASSetFaderLevelActionConfigForm::~TSASSetFaderLevelActionConfigForm() = default;

void TSASSetFaderLevelActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASSourceLevelActionConfigForm::DoLoad(iObject);
    fFadeTimeEdit->setValue(QueryForced<ISASSetFaderLevelAction>(iObject)->GetFadeTime());
}

void TSASSetFaderLevelActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASSourceLevelActionConfigForm::DoSave(iObject);
    QueryForced<ISASSetFaderLevelAction>(iObject)->SetFadeTime(fFadeTimeEdit->value());
}

// ---- TBaseSASSetGPIActionConfigForm ----

KV_DEFINE_CLASS(TBaseSASSetGPIActionConfigForm, [](TClassInfoBuilder<TBaseSASSetGPIActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISASSetGPIAction::InterfaceID()));
})

TBaseSASSetGPIActionConfigForm::TBaseSASSetGPIActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseSASActionConfigForm(iOwner, iContext, iInstance)
{
    fNumberEdit = new QSpinBox(ParametersPage());
    fNumberEdit->setRange(1, SAS_MAX_GPI);
    FormOf(ParametersPage())->addRow(Translated("GPI:"), fNumberEdit);
}

TBaseSASSetGPIActionConfigForm::~TBaseSASSetGPIActionConfigForm() = default;

void TBaseSASSetGPIActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASActionConfigForm::DoLoad(iObject);
    // A number outside the range is moved to the nearer end, so 0 shows as GPI 1, and saving then
    // stores 1.
    fNumberEdit->setValue(std::clamp(QueryForced<ISASSetGPIAction>(iObject)->GetNumber(), 1, SAS_MAX_GPI));
}

void TBaseSASSetGPIActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASActionConfigForm::DoSave(iObject);
    QueryForced<ISASSetGPIAction>(iObject)->SetNumber(fNumberEdit->value());
}
