#include "GUI/Config/Pages/Options/DefaultDirectoriesConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("defaultdirectories");
const QString cSection = QStringLiteral("DefaultDirectories");
constexpr int cButtonWidth = 24;

class TFolderDelegate : public QStyledItemDelegate
{
public:
    TFolderDelegate(TDefaultDirectoriesConfigPageForm* iPage) : QStyledItemDelegate(iPage), fPage(iPage) {}

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex& iIndex) const override
    {
        const QString title = iIndex.siblingAtColumn(0).data().toString();
        auto* link = new TFolderEditLink(iParent, title, iIndex.data().toString());
        link->Select = fPage->SelectFolder;
        return link;
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        iModel->setData(iIndex, static_cast<TFolderEditLink*>(iEditor)->Text());
    }
    void updateEditorGeometry(QWidget* iEditor, const QStyleOptionViewItem& iOption, const QModelIndex&) const override
    {
        iEditor->setGeometry(iOption.rect);
    }

private:
    TDefaultDirectoriesConfigPageForm* fPage;
};

} // namespace

TFolderEditLink::TFolderEditLink(QWidget* iTree, const QString& iTitle, const QString& iText)
    : QWidget(iTree), fTree(iTree)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fPanel = this;
    fEdit = new QLineEdit(iText, this);
    fEdit->setFrame(false);
    fButton = new QToolButton(this);
    fButton->setText(QStringLiteral("..."));
    fButton->setFixedWidth(cButtonWidth);
    layout->addWidget(fEdit, 1);
    layout->addWidget(fButton);
    setFocusProxy(fEdit);
    QObject::connect(fButton, &QToolButton::clicked, this, [this, iTitle] {
        const QString chosen = Select ? Select(iTitle, fEdit->text())
                                      : QFileDialog::getExistingDirectory(this, iTitle, fEdit->text());
        if (!chosen.isEmpty())
            fEdit->setText(chosen);
    });
}

QString TFolderEditLink::Text() const { return fEdit->text(); }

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
    fTree->setItemDelegateForColumn(1, new TFolderDelegate(this));
    fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < TEnum<TDefaultDirectory>::Table().Count(); ++i) {
        const QString key = DefaultDirectoryKey(TDefaultDirectory(i));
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
    for (int i = 0; i < fTree->topLevelItemCount(); ++i)
        config->WriteString(cCategory, cSection, fTree->topLevelItem(i)->text(0), fTree->topLevelItem(i)->text(1));
}
