/*
 * Runs a settings page around one list: a tree on the left shows its objects, and a column of
 * buttons adds, configures and removes them. SetList gives the list to the tree, loads the classes
 * that can be added and rebuilds the Add menu. User actions run inside Guarded, change the list or
 * an object, and then call Refresh, which brings the tree in step and ends in UpdateActions to set
 * the buttons. The tree class and the interface of the addable classes come from the page class's
 * attributes, collected in its class configuration.
 */
#include "GUI/Config/BaseListConfigPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// What a button or menu entry runs: a failure is shown, not thrown into the
// event loop; a cancelled choice (EAbort) is silent.
template <class F>
void Guarded(QWidget* iParent, F&& iAction)
{
    // EAbort is caught first, since the more general handler placed above it could turn a cancel
    // into a message box. Exceptions of other types still leave this function.
    try {
        iAction();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::warning(iParent, QString(), error.Message());
    }
}

// Menu captions show an ampersand as it is.
QString MenuText(QString iText)
{
    // Qt takes a single ampersand in a menu caption as the mark of a shortcut letter. "R&D"
    // becomes "R&&D" and is shown as "R&D".
    return iText.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// ---- TBaseListConfigPageFormClassConfig ----

KV_DEFINE_CLASS(TBaseListConfigPageFormClassConfig, [](TClassInfoBuilder<TBaseListConfigPageFormClassConfig>&) {})

TBaseListConfigPageFormClassConfig::TBaseListConfigPageFormClassConfig(TClass iClass)
    : TBaseConfigPageFormClassConfig(iClass)
    , fTreeViewClass(&NewListTreeView<TBaseListTreeView>)
{
}

// The inherited handler sees every attribute first. A later attribute of the same kind overwrites
// the value of an earlier one.
void TBaseListConfigPageFormClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* treeView = AttributeAs<TreeViewClassAttribute>(iAttribute))
        fTreeViewClass = treeView->Value();
    else if (const auto* addClasses = AttributeAs<AddClassesGUIDAttribute>(iAttribute))
        fAddClassesGUID = addClasses->Value();
}

// ---- TBaseListConfigPageForm ----

KV_DEFINE_CLASS(TBaseListConfigPageForm, [](TClassInfoBuilder<TBaseListConfigPageForm>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseListConfigPageFormClassConfig>()));
})

TBaseListConfigPageForm::TBaseListConfigPageForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext)
    : TBaseConfigPageForm(iParent, iInstance)
    , fContext(iContext)
{
    auto* layout = new QHBoxLayout(this);
    fButtons = new QVBoxLayout();
    fAddButton = new QPushButton(Translated("Add..."), this);
    fAddMenu = new QMenu(fAddButton);
    fConfigureButton = new QPushButton(Translated("Configure"), this);
    fRemoveButton = new QPushButton(Translated("Remove"), this);
    for (QPushButton* button : {fAddButton, fConfigureButton, fRemoveButton})
        fButtons->addWidget(button);
    // The stretch must stay the last item of the column, because AddPageButton inserts just before
    // it.
    fButtons->addStretch();
    layout->addLayout(fButtons);
    connect(fAddButton, &QPushButton::clicked, this, [this] {
        // With one class the button makes it; with several it opens the menu.
        if (fAddClasses.size() == 1 && !fAddButton->menu())
            Guarded(this, [this] { AddObject(fAddClasses.first().Get()); });
    });
    connect(fConfigureButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { ConfigureSelected(); }); });
    connect(fRemoveButton, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { RemoveSelectedInteractive(); }); });
    // No tree exists yet, so this disables all three buttons. Called from a constructor, it runs
    // this class's version and not a descendant's override.
    UpdateActions();
}

// The view's rows go while its children are destroyed, after this object
// is no page any more: its selection must not reach the page then.
TBaseListConfigPageForm::~TBaseListConfigPageForm()
{
    if (fTreeView && fTreeView->selectionModel())
        disconnect(fTreeView->selectionModel(), nullptr, this, nullptr);
}

const TBaseListConfigPageFormClassConfig& TBaseListConfigPageForm::GetListClassConfig(TClass iClass)
{
    return ::GetClassConfig<TBaseListConfigPageFormClassConfig>(iClass);
}

TBaseListTreeView* TBaseListConfigPageForm::TreeView()
{
    if (fTreeView)
        return fTreeView;
    // CreateTreeView is virtual, and a call from the constructor would miss a descendant's
    // override; hence the creation on first use. A read-only state set earlier is applied to the
    // new tree below.
    fTreeView = CreateTreeView();
    fTreeView->SetDeleteConfirmation(true);
    fTreeView->SetReadOnly(fReadOnly);
    // Position 0 puts the tree left of the button column, and stretch 1 gives it the spare width.
    // The cast relies on the QHBoxLayout made in the constructor, so a descendant must not replace
    // the page's layout.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, fTreeView, 1);
    connect(fTreeView, &QAbstractItemView::doubleClicked, this, [this] { Guarded(this, [this] { TreeViewDblClick(); }); });
    // Selection and current line can change independently, so both signals are needed. They belong
    // to the selection model the tree has now; setting another model on the view would bring a new
    // one without these connections.
    connect(fTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    connect(fTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    return fTreeView;
}

TBaseListTreeView* TBaseListConfigPageForm::CreateTreeView()
{
    return GetListClassConfig(&ClassInfo()).TreeViewClass()(this, Instance(), fContext.Get());
}

void TBaseListConfigPageForm::SetList(IBaseList* iList)
{
    // The order matters: FillAddMenu reads fAddClasses, and the UpdateActions in Refresh needs
    // both the list and the classes.
    TreeView()->SetList(iList);
    fAddClasses = LoadAddClasses();
    FillAddMenu();
    Refresh();
}

// Asking for the list makes the tree if there is none yet, which is why UpdateActions looks at
// fTreeView directly instead.
IBaseList* TBaseListConfigPageForm::GetList() { return TreeView()->List(); }

void TBaseListConfigPageForm::Refresh()
{
    TBaseListTreeView* tree = TreeView();
    tree->SyncNodes();
    // The objects' texts may have changed (a dialog saved them).
    for (const auto& row : tree->Model()->Root()->Children)
        tree->Model()->NodeChanged(row.get());
    UpdateActions();
}

void TBaseListConfigPageForm::SetReadOnly(bool iValue)
{
    // Kept in the field as well, so the call also works before the tree exists; TreeView passes
    // the value on later.
    fReadOnly = iValue;
    if (fTreeView)
        fTreeView->SetReadOnly(iValue);
    UpdateActions();
}

QList<TRef<IFactoryClass>> TBaseListConfigPageForm::LoadAddClasses()
{
    // Without an interface, an instance or a factory the result is empty, which leaves Add
    // disabled.
    const QUuid& guid = GetListClassConfig(&ClassInfo()).AddClassesGUID();
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (guid.isNull() || !factory)
        return {};
    return factory->GetClasses(guid);
}

void TBaseListConfigPageForm::UpdateActions()
{
    // Before the tree exists there is no list either.
    const bool editable = !fReadOnly && fTreeView && fTreeView->List();
    fAddButton->setEnabled(editable && !fAddClasses.isEmpty());
    const bool focused = editable && fTreeView->FocusedListItem();
    fConfigureButton->setEnabled(focused);
    fRemoveButton->setEnabled(focused);
}

void TBaseListConfigPageForm::AddPageButton(QAbstractButton* iButton)
{
    // With the three standard buttons and the stretch the count is 4, so the new button goes in at
    // 3, below Remove and above the stretch.
    fButtons->insertWidget(fButtons->count() - 1, iButton);
}

bool TBaseListConfigPageForm::AddObject(IFactoryClass* iClass, bool iConfigure)
{
    if (!iClass || fReadOnly || !GetList())
        return false;
    // The reference holds the new object for the length of this call. If the dialog is cancelled
    // and nobody else holds it, the object goes when the method returns.
    const TRef<IInterface> object = iClass->CreateInstance(Instance());
    if (!object)
        return false;
    if (iConfigure)
        return AddObject(object.Get());
    // This path adds directly and does not pass through the virtual AddObject, so an override of
    // that does not see the object.
    GetList()->Add(object.Get());
    Refresh();
    TreeView()->SetFocusedListItem(object.Get());
    return true;
}

bool TBaseListConfigPageForm::AddObject(IInterface* iObject)
{
    IBaseList* list = GetList();
    if (!list || !iObject || fReadOnly)
        return false;
    if (fAddBeforeConfigure) {
        // In the list (and shown) while its dialog is open.
        list->Add(iObject);
        // The tree needs a line for the object before it can be focused, so Refresh comes first.
        // The Refresh after the dialog picks up the texts it changed.
        Refresh();
        TreeView()->SetFocusedListItem(iObject);
        if (!TBaseConfigForm::AutoRunForNewObject(this, Instance(), iObject, fContext.Get())) {
            list->Remove(iObject);
            Refresh();
            return false;
        }
        Refresh();
        return true;
    }
    // The list is not touched until the dialog is confirmed, so a cancel has nothing to undo.
    if (!TBaseConfigForm::AutoRunForNewObject(this, Instance(), iObject, fContext.Get()))
        return false;
    list->Add(iObject);
    Refresh();
    TreeView()->SetFocusedListItem(iObject);
    return true;
}

void TBaseListConfigPageForm::ConfigureSelected()
{
    TBaseListTreeView* tree = TreeView();
    // The focus can stay on a line that is no longer selected, for example after a Ctrl+click, and
    // such a line is not configured.
    if (fReadOnly || !tree->List() || !tree->IsFocusedNodeSelected())
        return;
    // Held by reference while the dialog is open, so the object outlasts its removal from the list
    // in the meantime.
    const TRef<IInterface> object = tree->FocusedListItem();
    if (object && TBaseConfigForm::AutoRunForExistingObject(this, Instance(), object.Get(), fContext.Get()))
        Refresh();
}

void TBaseListConfigPageForm::TreeViewDblClick() { ConfigureSelected(); }

void TBaseListConfigPageForm::RemoveSelectedInteractive()
{
    if (fReadOnly || !GetList())
        return;
    // No is the default button, so a stray Enter removes nothing. The page can change while the
    // question is open, and RemoveSelected therefore checks the read-only state and the list
    // again.
    if (QMessageBox::question(this, QString(), Translated("Remove selected items?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    RemoveSelected();
}

void TBaseListConfigPageForm::RemoveSelected()
{
    if (fReadOnly || !GetList())
        return;
    TreeView()->DeleteSelected();
    Refresh();
}

void TBaseListConfigPageForm::FillAddMenu()
{
    fAddMenu->clear();
    // A page's own entries come first and always need the menu.
    AddMenuEntries(fAddMenu);
    // The menu was just cleared, so whatever it holds now came from AddMenuEntries.
    const bool ownEntries = !fAddMenu->isEmpty();
    // One class and no own entries give no menu, and the click handler then adds that class
    // directly. Two classes, or one class beside an own entry, give the menu, and that handler
    // does nothing.
    fAddButton->setMenu(fAddClasses.size() > 1 || ownEntries ? fAddMenu : nullptr);
    if (fAddClasses.size() < 2 && !ownEntries)
        return;
    // One sub-menu per category, in the order first seen, then the classes.
    QHash<QString, QMenu*> categories;
    // The sub-menus are made in a pass of their own so that they stand above the classes without a
    // category. X in "Audio", Y without a category and Z in "Audio" give the sub-menu "Audio" with
    // X and Z, then Y.
    for (const TRef<IFactoryClass>& cls : fAddClasses) {
        const QString category = cls->GetClassCategory();
        if (!category.isEmpty() && !categories.contains(category))
            categories.insert(category, fAddMenu->addMenu(MenuText(category)));
    }
    for (const TRef<IFactoryClass>& cls : fAddClasses) {
        const QString category = cls->GetClassCategory();
        QMenu* menu = category.isEmpty() ? fAddMenu : categories.value(category);
        QAction* action = menu->addAction(MenuText(cls->GetClassDescription()));
        // The class reference is captured by value, so the entry does not depend on the loop
        // variable or on fAddClasses staying as it is.
        connect(action, &QAction::triggered, this, [this, cls] { Guarded(this, [this, cls] { AddObject(cls.Get()); }); });
    }
}
