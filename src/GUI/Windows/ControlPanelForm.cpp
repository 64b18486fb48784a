/*
 * Shows the registered configuration pages in one dialog, with a tree on the left that selects the
 * page on the right. CreatePages builds a page for each class, or a notice in its place, and files
 * it in the tree under its path. A page's index is the link between the parts: it is the same in
 * fPages, fPageNodes and the page stack, and the tree node carries it as data. The buttons run
 * through ApplyPages, which applies and optionally saves each page, and WriteConfiguration then
 * flushes the result. The last page shown is stored on destruction and reopened next time.
 */
#include "GUI/Windows/ControlPanelForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cCategory = QStringLiteral("preferences");
const QString cSection = QStringLiteral("ControlPanel");
const QString cActivePage = QStringLiteral("ActivePage");

// Gives -1 for no node and for a node that only groups others, so callers need just one test.
int PageIndexOf(const QTreeWidgetItem* iNode) { return iNode ? iNode->data(0, Qt::UserRole).toInt() : -1; }

QTreeWidgetItem* NewNode(QTreeWidget& ioTree, QTreeWidgetItem* iParent, const QString& iText)
{
    auto* node = iParent ? new QTreeWidgetItem(iParent) : new QTreeWidgetItem(&ioTree);
    node->setText(0, iText);
    // Without this the missing data would read as 0, which is the index of the first page, and
    // group nodes would open it.
    node->setData(0, Qt::UserRole, -1);
    return node;
}

} // namespace

// ---- TNotAvailableConfigPageForm ----

KV_DEFINE_CLASS(TNotAvailableConfigPageForm, [](TClassInfoBuilder<TNotAvailableConfigPageForm>&) {})

TNotAvailableConfigPageForm::TNotAvailableConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Translated("These settings cannot be changed while the program is running. "
                                        "Use the configuration program instead."),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    fReason = new QLabel(this);
    // The reason is an exception's message; as plain text, characters such as < are shown as they
    // are and not taken for markup.
    fReason->setTextFormat(Qt::PlainText);
    fReason->setWordWrap(true);
    fReason->hide();
    layout->addWidget(fReason);
    layout->addStretch(1);
}

void TNotAvailableConfigPageForm::SetReason(const QString& iReason)
{
    fReason->setText(iReason);
    fReason->setVisible(!iReason.isEmpty());
}

// ---- the tree ----

QTreeWidgetItem* InsertConfigPagePath(QTreeWidget& ioTree, const QStringList& iParts, int iPageIndex)
{
    // Walks down the path, reusing nodes by their text and creating the missing ones. Inserting
    // "A\B" as page 0 makes a group A with B below it; inserting "A" as page 1 then reuses that
    // group and gives it the index 1.
    QTreeWidgetItem* current = nullptr;
    for (qsizetype i = 0; i < iParts.size(); ++i) {
        const bool last = i == iParts.size() - 1;
        QTreeWidgetItem* found = nullptr;
        const int count = current ? current->childCount() : ioTree.topLevelItemCount();
        for (int c = 0; c < count && !found; ++c) {
            QTreeWidgetItem* candidate = current ? current->child(c) : ioTree.topLevelItem(c);
            // The last part never takes over a node that already has a page, so a second page with
            // the same path gets a node of its own. Earlier parts may match such a node, because a
            // page can have others below it.
            if (candidate->text(0) == iParts.at(i) && !(last && PageIndexOf(candidate) >= 0))
                found = candidate;
        }
        current = found ? found : NewNode(ioTree, current, iParts.at(i));
    }
    // An empty path still gets a node, with blank text, so the caller always receives one to
    // store.
    if (!current)
        current = NewNode(ioTree, nullptr, QString());
    current->setData(0, Qt::UserRole, iPageIndex);
    return current;
}

// ---- TControlPanelForm ----

KV_DEFINE_CLASS(TControlPanelForm, [](TClassInfoBuilder<TControlPanelForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("ControlPanel")));
})

TControlPanelForm::TControlPanelForm(QWidget* iOwner, TClass iDefaultPage, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fDefaultPage(iDefaultPage)
{
    // SaveClicked and reject ask through this member, so assigning another function replaces both
    // questions. The flag says whether Yes is the default answer.
    Confirm = [](const QString& iText, bool iYesIsDefault) { return ConfirmYesNo(iText, iYesIsDefault); };
    setWindowTitle(QStringLiteral("Kestrova ") + Translated("Control Panel"));
    fAutoSave = iInstance && iInstance->GetOptions().Contains(goControlPanelAutoSave);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    fMenu = new QTreeWidget(this);
    fMenu->setHeaderHidden(true);
    fMenu->setColumnCount(1);
    fMenu->setMaximumWidth(260);
    body->addWidget(fMenu);
    fPageControl = new QStackedWidget(this);
    body->addWidget(fPageControl, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(Translated("OK"), this);
    auto* cancel = new QPushButton(Translated("Cancel"), this);
    fSaveButton = new QPushButton(Translated("Save Configuration"), this);
    auto* apply = new QPushButton(Translated("Apply"), this);
    ok->setDefault(true);
    for (QPushButton* button : {ok, cancel, fSaveButton, apply})
        buttons->addWidget(button);
    // With automatic saving OK already saves and flushes, so the button would have nothing to add.
    fSaveButton->setVisible(!fAutoSave);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TControlPanelForm::OkClicked);
    connect(cancel, &QPushButton::clicked, this, &TControlPanelForm::CancelClicked);
    connect(fSaveButton, &QPushButton::clicked, this, &TControlPanelForm::SaveClicked);
    connect(apply, &QPushButton::clicked, this, &TControlPanelForm::ApplyClicked);
    connect(fMenu, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iNode) {
        const int index = PageIndexOf(iNode);
        // Group nodes leave the current page in place. The test also covers a null node, which Qt
        // passes when no item is current, before iNode is used below.
        if (index < 0)
            return;
        ShowPage(index);
        iNode->setExpanded(true);
    });
    resize(820, 560);
    // Comes last because it fills the tree and the page stack created above.
    CreatePages();
}

TControlPanelForm::~TControlPanelForm()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        // An exception must not leave a destructor, as that would end the program, so a failed
        // write is only logged.
        try {
            // ActivePageIndex is -1 without pages; 0 is stored then. The number is a position in
            // the list of registered pages and may mean another page once that list changes.
            config->WriteInteger(cCategory, cSection, cActivePage, std::max(ActivePageIndex(), 0));
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("Control Panel: %1").arg(e.Message()));
        }
    }
}

// Finds a page class by its class name or its full configuration path, compared exactly and
// untranslated. Null means that the name was empty or that nothing matched.
TClass FindConfigPageClass(const QString& iPage)
{
    if (iPage.isEmpty())
        return nullptr;
    const TClass base = ClassOf<TBaseConfigPageForm>();
    for (const TClass cls : TBaseInstanceForm::GetRegisteredClasses(base)) {
        if (cls == base)
            continue;
        const QString& path = TBaseConfigPageForm::GetClassConfig(cls).ConfigPath();
        if (cls->ClassName() == iPage || (!path.isEmpty() && path == iPage))
            return cls;
    }
    return nullptr;
}

void TControlPanelForm::CreatePages()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const int stored = config ? config->ReadInteger(cCategory, cSection, cActivePage, 0) : 0;
    const TClass base = ClassOf<TBaseConfigPageForm>();
    QList<TClass> classes;
    // The base class is not a page by itself, and a class listed twice gets one page only. The
    // order kept here fixes the page indexes.
    for (const TClass cls : GetRegisteredClasses(base))
        if (cls != base && !classes.contains(cls))
            classes.append(cls);
    // A stored page past the pages (fewer pages now) opens the first page.
    const int active = stored >= 0 && stored < classes.size() ? stored : 0;

    for (int i = 0; i < classes.size(); ++i) {
        const TClass cls = classes.at(i);
        auto* sheet = new QWidget(fPageControl);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        TBaseConfigPageForm* page = nullptr;
        QString failure;
        bool isDefault = false;
        // Pages that cannot be configured at run time are not constructed at all; page stays null
        // and the notice below takes their place.
        if (TBaseConfigPageForm::GetClassConfig(cls).RuntimeConfigPage()) {
            try {
                page = cls->NewInstance<TBaseConfigPageForm>(static_cast<QWidget*>(sheet), Instance());
            } catch (const Exception& e) {
                // One page that fails to construct does not stop the others. Its message becomes
                // the reason on the notice, while a page that was skipped on purpose leaves the
                // reason empty and its label hidden.
                failure = e.Message();
            }
            isDefault = fDefaultPage ? fDefaultPage == cls : i == active;
        }
        if (!page) {
            auto* notAvailable = new TNotAvailableConfigPageForm(sheet, Instance());
            notAvailable->SetReason(failure);
            page = notAvailable;
            // A notice can be the opening page too. A requested class that failed to construct
            // keeps the flag set above, but a requested class that is no run-time page does not
            // get it, and the stored page is opened instead.
            isDefault = isDefault || (!fDefaultPage && i == active);
        }
        // A page that restored or imported the whole configuration closes
        // the dialog without saving and without asking.
        page->SetOnRequestClose([this](TBaseConfigPageForm*) { TBaseInstanceForm::reject(); });
        sheetLayout->addWidget(page);
        page->show();
        fPageControl->addWidget(sheet);
        // Together with the sheet added above and the node added below, this keeps the three lists
        // in step. Skipping one of them for a class would shift all later indexes.
        fPages.append(page);

        QStringList parts;
        const QString& path = TBaseConfigPageForm::GetClassConfig(cls).ConfigPath();
        // Each part is translated by itself, so the tree groups pages by the translated texts. A
        // class without a path appears at the top level under its class name.
        for (const QString& part : (path.isEmpty() ? cls->ClassName() : path).split(u'\\', Qt::SkipEmptyParts))
            parts.append(QCoreApplication::translate("Kestrova", part.toUtf8().constData()));
        fPageNodes.append(InsertConfigPagePath(*fMenu, parts, i));
        if (isDefault && fDefaultPageIndex < 0)
            fDefaultPageIndex = i;
    }
    // A default page class that is not registered: the stored page.
    if (fDefaultPageIndex < 0 && !fPages.isEmpty())
        fDefaultPageIndex = std::min<int>(active, int(fPages.size()) - 1);
    // Sets the page even if the dialog is never shown, so the destructor stores a sensible index.
    // The tree follows in showEvent.
    if (fDefaultPageIndex >= 0)
        fPageControl->setCurrentIndex(fDefaultPageIndex);
}

int TControlPanelForm::ActivePageIndex() const { return fPages.isEmpty() ? -1 : fPageControl->currentIndex(); }

void TControlPanelForm::ShowPage(int iIndex)
{
    if (iIndex < 0 || iIndex >= fPages.size())
        return;
    fPageControl->setCurrentIndex(iIndex);
}

void TControlPanelForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // Only the first show selects the default page; showing the dialog again keeps the page the
    // user had open.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    if (fDefaultPageIndex < 0)
        return;
    QTreeWidgetItem* node = fPageNodes.at(fDefaultPageIndex);
    fMenu->scrollToItem(node);
    fMenu->setCurrentItem(node);
    fMenu->setFocus();
    // Setting the current item normally leads here through the tree's signal, but Qt sends none
    // when the node is already current.
    ShowPage(fDefaultPageIndex);
}

void TControlPanelForm::ApplyPages(bool iSave)
{
    // Each page is applied before it is saved. An exception ends the loop and goes to the button's
    // handler, so the pages before the failing one stay applied and the later ones are untouched.
    for (TBaseConfigPageForm* page : fPages) {
        page->ApplyConfig();
        if (iSave)
            page->SaveConfig();
    }
}

void TControlPanelForm::WriteConfiguration()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->Flush();
}

void TControlPanelForm::ApplyClicked()
{
    try {
        ApplyPages(false);
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
    }
}

void TControlPanelForm::OkClicked()
{
    try {
        // Without automatic saving OK only applies the settings, and storing them takes the Save
        // button.
        ApplyPages(fAutoSave);
        if (fAutoSave)
            WriteConfiguration();
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
        // Leaves the dialog open after an error, so the user can correct the page and try again.
        return;
    }
    accept();
}

void TControlPanelForm::SaveClicked()
{
    if (!Confirm(Translated("Permanently save the current configuration?"), true))
        return;
    try {
        ApplyPages(true);
        // Flushed once after all pages have saved, and not reached if one of them throws.
        WriteConfiguration();
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
    }
}

// Goes through the override below, so the question is asked in one place.
void TControlPanelForm::CancelClicked() { reject(); }

void TControlPanelForm::reject()
{
    // Escape and closing the window ask as Cancel does.
    if (Confirm(Translated("Discard all changes and close?"), false))
        TBaseInstanceForm::reject();
}
