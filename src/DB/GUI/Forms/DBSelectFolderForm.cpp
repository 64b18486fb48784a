/*
 * Lets the user pick one folder from a tree that is filled once, in the constructor. Each change
 * of the current item or of the rows leads to UpdateOKState, and the OK button's enabled state is
 * then the single answer to whether the choice is valid. Both ways of accepting go through
 * TryAccept, which refreshes that state first. The caller reads SelectedFolder afterwards, and the
 * folder nodes must outlive the form.
 */
#include "DB/GUI/Forms/DBSelectFolderForm.h"

#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBSelectFolderForm, [](TClassInfoBuilder<TDBSelectFolderForm>&) {})

namespace {

const QString cPositionSection = QStringLiteral("DBSelectFolder");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDBSelectFolderForm::TDBSelectFolderForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                         IDBAccess* iDBAccess, const TDBFolderTreeNode* iFolders,
                                         const QString& iSelectedFolder, bool iDisableSmartFolders)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fFolders(iFolders)
    , fSelectedFolderID(iSelectedFolder)
    , fDisableSmartFolders(iDisableSmartFolders)
{
    setWindowTitle(Tr("Select Folder"));
    resize(350, 450);
    auto* layout = new QVBoxLayout(this);
    fFolderTree = new QTreeWidget(this);
    fFolderTree->setObjectName(QStringLiteral("vstFolders"));
    fFolderTree->setHeaderHidden(true);
    layout->addWidget(fFolderTree);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlBottom"));
    fOK = buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole);
    fOK->setObjectName(QStringLiteral("btnOk"));
    fOK->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    // Connected to TryAccept and not to accept(), so the button and the double click below pass
    // the same check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TDBSelectFolderForm::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fFolderTree, &QTreeWidget::itemDoubleClicked, this, [this] { TryAccept(); });
    connect(fFolderTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateOKState(); });
    // Filling the tree already fires these signals, so fOK has to exist before FillFolderTree
    // runs.
    connect(fFolderTree->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateOKState(); });
    connect(fFolderTree->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateOKState(); });

    // Without folders the tree stays empty, and the update below disables OK.
    if (fFolders)
        FillFolderTree(fFolderTree, *fFolders, fSelectedFolderID, fDisableSmartFolders);
    UpdateOKState();
}

TDBSelectFolderForm::~TDBSelectFolderForm()
{
    // Saved on destruction, so the place is kept after OK and Cancel alike.
    SaveFormPosition(Instance(), cPositionSection, *this);
}

void TDBSelectFolderForm::showEvent(QShowEvent* iEvent)
{
    RestoreFormPosition(Instance(), cPositionSection, *this, false);
    TBaseDBAccessForm::showEvent(iEvent);
}

QString TDBSelectFolderForm::SelectedFolder() const
{
    const QTreeWidgetItem* item = fFolderTree->currentItem();
    // The folder ID is read from the user data of column 0, not from the visible text.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TDBSelectFolderForm::UpdateOKState()
{
    bool enabled = fFolderTree->currentItem() != nullptr;
    // The tree item gives only an ID, so the node is looked up to learn whether it is a smart
    // folder. An ID that is not found disables OK as well.
    if (enabled && fDisableSmartFolders && fFolders) {
        const TDBFolderTreeNode* node = nullptr;
        enabled = fFolders->FindByID(SelectedFolder(), node) && node && !node->IsSmartFolder;
    }
    fOK->setEnabled(enabled);
}

void TDBSelectFolderForm::TryAccept()
{
    UpdateOKState();
    if (fOK->isEnabled())
        accept();
}
