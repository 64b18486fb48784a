/*
 * Shows one tree row for each TDefaultDirectory value and saves the folder typed or picked for it.
 * The constructor reads the stored folders into the tree, whose items hold the working values
 * until SaveConfig writes them back. Making a row current opens a TFolderEditLink over its folder
 * cell through the column's delegate. The button changes only the text of that edit, which reaches
 * the tree when the delegate commits it.
 */
#include "GUI/Config/Pages/Options/DefaultDirectoriesConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("defaultdirectories");
const QString cSection = QStringLiteral("DefaultDirectories");

} // namespace

TFolderEditLink::TFolderEditLink(QWidget* iTree, const QString& iTitle, const QString& iText)
    : TInputAndButtonEditLink(iTree, iText)
    , fTitle(iTitle)
{
}

void TFolderEditLink::ButtonClick()
{
    // Select replaces the standard dialog when it is set; both start from the text now in the
    // edit, not from the saved folder.
    const QString chosen =
        Select ? Select(fTitle, Edit()->text()) : QFileDialog::getExistingDirectory(this, fTitle, Edit()->text());
    if (!chosen.isEmpty())
        Edit()->setText(chosen);
}

KV_DEFINE_CLASS(TDefaultDirectoriesConfigPageForm, [](TClassInfoBuilder<TDefaultDirectoriesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Default Directories")));
})

TDefaultDirectoriesConfigPageForm::TDefaultDirectoriesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    auto* layout = new QVBoxLayout(this);
    fTree = new QTreeWidget(this);
    fTree->setColumnCount(2);
    fTree->setHeaderLabels({PageText("Action"), PageText("Directory")});
    fTree->setRootIsDecorated(false);
    fTree->setItemDelegateForColumn(1, new TInputAndButtonEditDelegate(
                                           [this](QWidget* iParent, const QModelIndex& iIndex) {
                                               auto* link = new TFolderEditLink(
                                                   iParent, iIndex.siblingAtColumn(0).data().toString(), QString());
                                               // SelectFolder is read when an editor is created, so
                                               // a function assigned after the page was built still
                                               // reaches editors opened later.
                                               link->Select = SelectFolder;
                                               return link;
                                           },
                                           this));
    // Editing starts only through editItem below; a double-click could otherwise open the key
    // column, as the editable flag covers the whole row.
    fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < TEnum<TDefaultDirectory>::Table().Count(); ++i) {
        const QString key = DefaultDirectoryKey(TDefaultDirectory(i));
        // Column 0 shows the key itself, not a PageText caption, because SaveConfig uses the cell
        // text as the key to write.
        auto* row = new QTreeWidgetItem(fTree, {key, config ? config->ReadString(cCategory, cSection, key, {}) : QString()});
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    fTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(fTree);
    // A click goes straight into editing the folder of the row, once the
    // selection has settled.
    connect(fTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iItem) {
        if (!iItem)
            return;
        // The current row may have changed again by the time this runs, so the item is compared
        // before it is used.
        QTimer::singleShot(0, this, [this, iItem] {
            if (fTree->currentItem() == iItem)
                fTree->editItem(iItem, 1);
        });
    });
}

void TDefaultDirectoriesConfigPageForm::SaveConfig()
{
    // An edit in progress counts.
    if (QWidget* editor = fTree->indexWidget(fTree->currentIndex().siblingAtColumn(1)))
        Q_EMIT fTree->itemDelegateForColumn(1)->commitData(editor);
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Rows with an empty folder are written as well, so clearing a cell replaces the stored
    // folder.
    for (int i = 0; i < fTree->topLevelItemCount(); ++i)
        config->WriteString(cCategory, cSection, fTree->topLevelItem(i)->text(0), fTree->topLevelItem(i)->text(1));
}
