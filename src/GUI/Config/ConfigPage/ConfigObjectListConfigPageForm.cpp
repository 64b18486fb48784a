#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Config/ConfigPage/ConfigObjectListFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TConfigObjectListConfigPageForm, [](TClassInfoBuilder<TConfigObjectListConfigPageForm>&) {})

TConfigObjectListConfigPageForm::TConfigObjectListConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QHBoxLayout(this);
    fTree = new QTreeWidget(this);
    fTree->setHeaderHidden(true);
    fTree->setRootIsDecorated(false);
    fTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(fTree, 1);
    auto* buttons = new QVBoxLayout();
    fAddButton = new QPushButton(Translated("Add"), this);
    fAddMenu = new QMenu(fAddButton);
    fAddButton->setMenu(fAddMenu);
    connect(fAddMenu, &QMenu::aboutToShow, this, [this] { FillAddMenu(); });
    fConfigureButton = new QPushButton(Translated("Configure"), this);
    fRemoveButton = new QPushButton(Translated("Remove"), this);
    fImportButton = new QPushButton(Translated("Import"), this);
    fExportButton = new QPushButton(Translated("Export"), this);
    for (QPushButton* button : {fAddButton, fConfigureButton, fRemoveButton, fImportButton, fExportButton})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(fConfigureButton, &QPushButton::clicked, this, [this] { ConfigureSelected(); });
    connect(fTree, &QTreeWidget::itemDoubleClicked, this, [this] { ConfigureSelected(); });
    connect(fRemoveButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(fExportButton, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getSaveFileName(this, Translated("Export"), {}, Translated("Configuration files (*.ini)"));
        if (!file.isEmpty())
            ExportTo(file);
    });
    connect(fImportButton, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, Translated("Import"), {}, Translated("Configuration files (*.ini)"));
        if (!file.isEmpty())
            ImportFrom(file);
    });
}

TConfigObjectListConfigPageForm::~TConfigObjectListConfigPageForm() = default;

void TConfigObjectListConfigPageForm::SetList(IConfigObjectList* iList)
{
    fList = iList;
    Refresh();
}

void TConfigObjectListConfigPageForm::Refresh()
{
    const int selected = SelectedIndex();
    fTree->clear();
    if (!fList)
        return;
    for (int index = 0; index < fList->GetCount(); ++index) {
        const TRef<IConfigObject> object = Query<IConfigObject>(fList->GetListItem(index).Get());
        auto* line = new QTreeWidgetItem(fTree);
        if (fCellTexts) {
            const QStringList texts = fCellTexts(fList->GetListItem(index).Get());
            for (int column = 0; column < texts.size() && column < fTree->columnCount(); ++column)
                line->setText(column, texts.at(column));
        } else {
            line->setText(0, object ? object->GetCaption() : QString());
        }
        line->setCheckState(0, object && object->GetEnabled() ? Qt::Checked : Qt::Unchecked);
    }
    if (selected >= 0 && selected < fTree->topLevelItemCount())
        fTree->setCurrentItem(fTree->topLevelItem(selected));
}

void TConfigObjectListConfigPageForm::SetColumns(const QList<TListColumn>& iColumns, TListCellTexts iCellTexts)
{
    fCellTexts = std::move(iCellTexts);
    fTree->setColumnCount(int(iColumns.size()));
    QStringList captions;
    for (int column = 0; column < iColumns.size(); ++column) {
        captions.append(iColumns.at(column).Caption);
        if (iColumns.at(column).Width > 0)
            fTree->setColumnWidth(column, iColumns.at(column).Width);
    }
    fTree->setHeaderLabels(captions);
    fTree->header()->setStretchLastSection(true);
    fTree->setHeaderHidden(false);
    Refresh();
}

QList<TRef<IFactoryClass>> TConfigObjectListConfigPageForm::AddableClasses() const
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!fList || !factory)
        return {};
    return factory->GetClasses(fList->GetItemGUID());
}

bool TConfigObjectListConfigPageForm::AddObject(IFactoryClass* iClass, bool iConfigure)
{
    if (!fList || !iClass)
        return false;
    const TRef<IInterface> object = iClass->CreateInstance(Instance());
    if (!object)
        return false;
    if (iConfigure && TBaseConfigForm::FindFormClass(object.Get()) &&
        !TBaseConfigForm::AutoRunForNewObject(this, Instance(), object.Get(), nullptr))
        return false;
    fList->Add(object.Get());
    Refresh();
    fTree->setCurrentItem(fTree->topLevelItem(fTree->topLevelItemCount() - 1));
    return true;
}

int TConfigObjectListConfigPageForm::SelectedIndex() const
{
    QTreeWidgetItem* item = fTree->currentItem();
    return item ? fTree->indexOfTopLevelItem(item) : -1;
}

void TConfigObjectListConfigPageForm::ConfigureSelected()
{
    const int index = SelectedIndex();
    if (!fList || index < 0 || index >= fList->GetCount())
        return;
    const TRef<IInterface> object = fList->GetListItem(index);
    if (TBaseConfigForm::AutoRunForExistingObject(this, Instance(), object.Get(), nullptr))
        Refresh();
}

void TConfigObjectListConfigPageForm::RemoveSelected()
{
    const int index = SelectedIndex();
    if (!fList || index < 0 || index >= fList->GetCount())
        return;
    fList->Delete(index);
    Refresh();
}

void TConfigObjectListConfigPageForm::ExportTo(const QString& iFilename) const
{
    if (!fList)
        return;
    // The selected lines, in the list's order.
    const TRef<IConfigObjectList> selection = QueryForced<IConfigObjectList>(fList->CreateEmpty().Get());
    for (int index = 0; index < fTree->topLevelItemCount() && index < fList->GetCount(); ++index)
        if (fTree->topLevelItem(index)->isSelected())
            selection->Add(fList->GetListItem(index).Get());
    ExportConfigObjectList(selection.Get(), iFilename);
}

void TConfigObjectListConfigPageForm::ImportFrom(const QString& iFilename)
{
    if (!fList)
        return;
    try {
        ImportConfigObjectList(fList, iFilename);
    } catch (const Exception& error) {
        QMessageBox::warning(this, Translated("Import"), error.Message());
    }
    Refresh();
}

void TConfigObjectListConfigPageForm::FillAddMenu()
{
    fAddMenu->clear();
    for (const TRef<IFactoryClass>& cls : AddableClasses()) {
        QAction* action = fAddMenu->addAction(cls->GetClassDescription());
        connect(action, &QAction::triggered, this, [this, cls] { AddObject(cls.Get()); });
    }
}
