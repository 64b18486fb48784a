/*
 * Implements a page that edits an action list and three forms that embed it. The page changes the
 * list it was given at once, and it borrows that list through its tree view. Each form therefore
 * creates a separate working list, fills it with Assign in DoLoad and assigns it back in DoSave,
 * so additions and removals stay out of the object's list until then. The tree does not watch the
 * list, so code that changes the list has to call Refresh afterwards.
 */
#include "Actions/Forms/ActionListEditForms.h"

#include "Actions/ActionCommandIntf.h"
#include "Actions/ActionListAction.h"
#include "Actions/ActionListIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Qt looks a translation up by context and source text, so rewording a literal passed here
// detaches it from its existing translation.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Called from the forms' member initializers, so a missing instance or factory ends construction
// with EAssertionFailed before any of the form's own widgets are built.
TRef<IActionList> NewActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action list editors need the instance's factory"));
    return factory->CreateActionList();
}

} // namespace

// ---- TEditActionListForm ----

KV_DEFINE_CLASS(TEditActionListForm, [](TClassInfoBuilder<TEditActionListForm>&) {})

TEditActionListForm::TEditActionListForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    // Created without a parent; addLayout below hands it to the page's layout.
    auto* toolbar = new QHBoxLayout;
    fAddButton = new QPushButton(Translated("Add"), this);
    fAddMenu = new QMenu(fAddButton);
    // A button with a menu opens it when pressed, so Add needs no clicked handler.
    fAddButton->setMenu(fAddMenu);
    auto* configure = new QPushButton(Translated("Configure"), this);
    auto* remove = new QPushButton(Translated("Remove"), this);
    fLoadButton = new QPushButton(Translated("Load"), this);
    fSaveButton = new QPushButton(Translated("Save"), this);
    for (QPushButton* button : {fAddButton, configure, remove, fLoadButton, fSaveButton})
        toolbar->addWidget(button);
    toolbar->addStretch();
    layout->addLayout(toolbar);
    fTree = new TActionListTreeView(this);
    layout->addWidget(fTree);
    // The menu is rebuilt each time it opens, so it offers the classes the factory knows at that
    // moment.
    connect(fAddMenu, &QMenu::aboutToShow, this, [this] { FillAddMenu(); });
    connect(configure, &QPushButton::clicked, this, [this] { ConfigureSelected(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(fLoadButton, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, Translated("Load Action List"), QString(),
                                                          GetActionListFileFilter());
        // An empty name means the dialog was cancelled.
        if (!name.isEmpty())
            LoadFrom(name);
    });
    connect(fSaveButton, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, Translated("Save Action List"), QString(),
                                                          GetActionListFileFilter());
        if (!name.isEmpty())
            SaveTo(name);
    });
    // No list is set yet, so this leaves Load and Save disabled until SetActionList supplies one.
    Refresh();
}

TEditActionListForm::~TEditActionListForm() = default;

// The tree has to receive the list first, because ActionList() reads it back from the tree. The
// tree refills itself there; the Refresh that follows is needed for the buttons. A null list
// empties the page and disables Load and Save.
void TEditActionListForm::SetActionList(IActionList* iList)
{
    fTree->SetActionList(iList);
    Refresh();
}

void TEditActionListForm::Refresh()
{
    fTree->Refresh();
    fLoadButton->setEnabled(ActionList() != nullptr);
    fSaveButton->setEnabled(ActionList() != nullptr);
}

// Without an instance or factory the result is empty and the Add menu has no entries, whereas
// NewActionList throws in the same situation.
QList<TRef<IFactoryClass>> TEditActionListForm::AddableClasses() const
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    return factory ? factory->GetClasses(IAction::InterfaceID()) : QList<TRef<IFactoryClass>>();
}

void TEditActionListForm::FillAddMenu()
{
    // Without this, each opening would append the whole set of classes again.
    fAddMenu->clear();
    for (const TRef<IFactoryClass>& cls : AddableClasses()) {
        QAction* action = fAddMenu->addAction(cls->GetClassDescription());
        // The lambda holds its own reference to the class, which keeps it alive as long as the
        // menu entry exists.
        connect(action, &QAction::triggered, this, [this, cls] { AddAction(cls.Get()); });
    }
}

// Returns true only when the action has entered the list. No list, no class, a failed creation or
// a rejected dialog gives false and leaves the list as it was.
bool TEditActionListForm::AddAction(IFactoryClass* iClass, bool iConfigure)
{
    IActionList* list = ActionList();
    if (!list || !iClass)
        return false;
    const TRef<IInterface> action = iClass->CreateInstance(Instance());
    if (!action)
        return false;
    // The form lookup comes before the dialog, so an action class without a form is added
    // unconfigured instead of being refused. Passing false for iConfigure skips both.
    if (iConfigure && TBaseConfigForm::FindFormClass(action.Get()) &&
        !TBaseConfigForm::AutoRunForNewObject(this, Instance(), action.Get(), nullptr))
        return false;
    // Adding comes after the dialog, so a cancelled action never has to be taken out again.
    list->Add(action.Get());
    Refresh();
    return true;
}

void TEditActionListForm::ConfigureSelected()
{
    // The focused line, only while it is selected.
    const int index = fTree->SelectedIndex();
    // The index test must come first: an index of 0 or more guarantees a current item, and also a
    // list for the call below.
    if (index < 0 || !fTree->currentItem()->isSelected())
        return;
    // An entry that is no action gives a null reference here and opens no dialog.
    if (const TRef<IAction> action = Query<IAction>(ActionList()->GetListItem(index)))
        TBaseConfigForm::AutoRunForExistingObject(this, Instance(), action.Get(), nullptr);
    // The dialog may have changed the title, and the tree shows the new one only after a refill.
    Refresh();
}

void TEditActionListForm::RemoveSelected()
{
    const int index = fTree->SelectedIndex();
    if (index < 0)
        return;
    ActionList()->Delete(index);
    Refresh();
}

void TEditActionListForm::LoadFrom(const QString& iFilename)
{
    if (!ActionList())
        return;
    // Loads into the list already shown, so the pointers held by the tree and the embedding form
    // stay valid. Inside the forms below this is the working list, not the object's own.
    ActionList()->LoadFromFile(iFilename);
    Refresh();
}

// Writes the list as it stands on the page, including changes that a surrounding form has not
// saved to its object yet.
void TEditActionListForm::SaveTo(const QString& iFilename) const
{
    if (ActionList())
        ActionList()->SaveToFile(iFilename);
}

// ---- TActionCommandConfigForm ----

KV_DEFINE_CLASS(TActionCommandConfigForm, [](TClassInfoBuilder<TActionCommandConfigForm>& b) {
    // Names the interface of the objects this form edits; DoLoad and DoSave demand the same one
    // through QueryForced.
    b.Attribute(SupportsObjectAttribute(IActionCommand::InterfaceID()));
    // Ties the edit to the attribute "Command", which is why DoLoad and DoSave below have no code
    // for the text.
    b.Field("fCommandEdit", &TActionCommandConfigForm::fCommandEdit,
            LinkToAttribute(QStringLiteral("Command"), QString(), 0));
})

TActionCommandConfigForm::TActionCommandConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fActions(NewActionList(iInstance))
{
    setWindowTitle(Translated("Edit Action Command"));
    auto* layout = new QVBoxLayout(this);
    auto* command = new QGroupBox(Translated("Command"), this);
    fCommandEdit = new QLineEdit(command);
    (new QVBoxLayout(command))->addWidget(fCommandEdit);
    layout->addWidget(command);
    auto* actions = new QGroupBox(Translated("Actions"), this);
    fEditor = new TEditActionListForm(actions, iInstance);
    // The editor only borrows the list and fActions keeps it alive. Member references are released
    // before QWidget deletes the child widgets, so the destructors of the editor and its tree must
    // not use the list.
    fEditor->SetActionList(fActions.Get());
    (new QVBoxLayout(actions))->addWidget(fEditor);
    layout->addWidget(actions);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TActionCommandConfigForm::~TActionCommandConfigForm() = default;

void TActionCommandConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    // Assign fills the existing working list instead of replacing it; pointing fActions at another
    // list would leave the editor showing the old one.
    fActions->Assign(QueryForced<IActionCommand>(iObject)->GetActions().Get());
    fEditor->Refresh();
}

void TActionCommandConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // The object keeps its own list and takes over the contents, so the form's working list stays
    // separate from it after saving.
    QueryForced<IActionCommand>(iObject)->GetActions()->Assign(fActions.Get());
}

// ---- TActionListActionConfigForm ----

KV_DEFINE_CLASS(TActionListActionConfigForm, [](TClassInfoBuilder<TActionListActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IActionListAction::InterfaceID()));
})

TActionListActionConfigForm::TActionListActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
    , fActions(NewActionList(iInstance))
{
    // The editor is itself the tab page, so no wrapper widget or extra layout is needed.
    fEditor = new TEditActionListForm(Tabs(), iInstance);
    fEditor->SetActionList(fActions.Get());
    AddPage(fEditor, Translated("Action List"));
}

TActionListActionConfigForm::~TActionListActionConfigForm() = default;

void TActionListActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    fActions->Assign(QueryForced<IActionListAction>(iObject)->GetActionList().Get());
    // The tree was last filled while the working list was still empty, or from an earlier load, so
    // it has to be refilled here.
    fEditor->Refresh();
}

void TActionListActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    QueryForced<IActionListAction>(iObject)->GetActionList()->Assign(fActions.Get());
}

// ---- TActionsCueDataItemConfigForm ----

KV_DEFINE_CLASS(TActionsCueDataItemConfigForm, [](TClassInfoBuilder<TActionsCueDataItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IActionsCueDataItem::InterfaceID()));
})

TActionsCueDataItemConfigForm::TActionsCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseCueDataItemConfigForm(iOwner, iContext, iInstance)
    , fActions(NewActionList(iInstance))
{
    fEditor = new TEditActionListForm(Tabs(), iInstance);
    fEditor->SetActionList(fActions.Get());
    // Added with addTab, which appends the page after the tabs that the cue item base form has
    // already created.
    Tabs()->addTab(fEditor, Translated("Actions"));
}

TActionsCueDataItemConfigForm::~TActionsCueDataItemConfigForm() = default;

void TActionsCueDataItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseCueDataItemConfigForm::DoLoad(iObject);
    // Same working copy scheme as in the two forms above, with the marker's own actions as the
    // source.
    fActions->Assign(QueryForced<IActionsCueDataItem>(iObject)->GetActions().Get());
    fEditor->Refresh();
}

void TActionsCueDataItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseCueDataItemConfigForm::DoSave(iObject);
    QueryForced<IActionsCueDataItem>(iObject)->GetActions()->Assign(fActions.Get());
}
