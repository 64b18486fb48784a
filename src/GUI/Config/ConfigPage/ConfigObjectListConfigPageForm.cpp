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
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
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
    fTree = new TConfigObjectListTreeView(this, iInstance);
    fTree->SetDeleteConfirmation(true);
    layout->addWidget(fTree, 1);
    auto* buttons = new QVBoxLayout();
    fAddButton = new QPushButton(Translated("Add..."), this);
    fAddMenu = new QMenu(fAddButton);
    connect(fAddButton, &QPushButton::clicked, this, [this] {
        // With one class the button makes it; with several it opens the menu.
        const QList<TRef<IFactoryClass>> classes = AddableClasses();
        if (classes.size() == 1)
            AddObject(classes.first().Get());
    });
    fConfigureButton = new QPushButton(Translated("Configure"), this);
    fRemoveButton = new QPushButton(Translated("Remove"), this);
    fImportButton = new QPushButton(Translated("Import"), this);
    fExportButton = new QPushButton(Translated("Export"), this);
    for (QPushButton* button : {fAddButton, fConfigureButton, fRemoveButton, fImportButton, fExportButton})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(fConfigureButton, &QPushButton::clicked, this, [this] { ConfigureSelected(); });
    connect(fTree, &QAbstractItemView::doubleClicked, this, [this] { ConfigureSelected(); });
    connect(fRemoveButton, &QPushButton::clicked, this, [this] {
        if (QMessageBox::question(this, QString(), Translated("Remove selected items?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            RemoveSelected();
    });
    connect(fTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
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

// The view's rows go while its children are destroyed, after this object
// is no page any more: its selection must not reach the page then.
TConfigObjectListConfigPageForm::~TConfigObjectListConfigPageForm()
{
    if (fTree && fTree->selectionModel())
        disconnect(fTree->selectionModel(), nullptr, this, nullptr);
}

void TConfigObjectListConfigPageForm::SetList(IConfigObjectList* iList)
{
    fList = iList;
    fTree->SetList(iList);
    FillAddMenu();
    Refresh();
}

void TConfigObjectListConfigPageForm::SetReadOnly(bool iValue)
{
    fReadOnly = iValue;
    UpdateActions();
}

void TConfigObjectListConfigPageForm::UpdateActions()
{
    const bool editable = fList && !fReadOnly;
    fAddButton->setEnabled(editable && !AddableClasses().isEmpty());
    const bool anyLine = CurrentIndex() >= 0;
    fConfigureButton->setEnabled(editable && anyLine);
    fRemoveButton->setEnabled(editable && anyLine);
    fImportButton->setEnabled(editable);
    fExportButton->setEnabled(fList && fTree->selectionModel()->hasSelection());
}

void TConfigObjectListConfigPageForm::Refresh()
{
    // The list's messages bring the view in step too, later; a caller that
    // changed the list wants to see it now.
    fTree->SyncNodes();
    fTree->RepaintRows();
    UpdateActions();
}

int TConfigObjectListConfigPageForm::CurrentIndex() const
{
    return fTree->FocusedListIndex();
}

void TConfigObjectListConfigPageForm::SetCurrentIndex(int iIndex)
{
    const int row = fTree->RowOfListIndex(iIndex);
    if (row < 0)
        return;
    fTree->selectionModel()->setCurrentIndex(fTree->Model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TConfigObjectListConfigPageForm::SetColumns(const QList<TListColumn>& iColumns, TListCellTexts iCellTexts)
{
    fTree->SetCellTexts(std::move(iCellTexts));
    QStringList captions;
    for (const TListColumn& column : iColumns)
        captions.append(column.Caption);
    fTree->SetColumns(captions);
    for (int column = 0; column < iColumns.size(); ++column)
        if (iColumns.at(column).Width > 0)
            fTree->setColumnWidth(column, iColumns.at(column).Width);
    fTree->header()->setStretchLastSection(true);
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
    if (!fList || !iClass || fReadOnly)
        return false;
    const TRef<IInterface> object = iClass->CreateInstance(Instance());
    if (!object)
        return false;
    if (fAddBeforeConfigure) {
        // In the list (and shown) while its dialog is open.
        fList->Add(object.Get());
        Refresh();
        SetCurrentIndex(fList->GetCount() - 1);
        if (iConfigure && !TBaseConfigForm::AutoRunForNewObject(this, Instance(), object.Get(), nullptr)) {
            fList->Remove(object.Get());
            Refresh();
            return false;
        }
        Refresh();
        return true;
    }
    if (iConfigure && !TBaseConfigForm::AutoRunForNewObject(this, Instance(), object.Get(), nullptr))
        return false;
    fList->Add(object.Get());
    Refresh();
    SetCurrentIndex(fList->GetCount() - 1);
    return true;
}

void TConfigObjectListConfigPageForm::ConfigureSelected()
{
    const int index = CurrentIndex();
    if (!fList || index < 0 || index >= fList->GetCount())
        return;
    const TRef<IInterface> object = fList->GetListItem(index);
    if (TBaseConfigForm::AutoRunForExistingObject(this, Instance(), object.Get(), nullptr))
        Refresh();
}

void TConfigObjectListConfigPageForm::RemoveSelected()
{
    if (!fList || fReadOnly)
        return;
    fTree->DeleteSelected();
    Refresh();
}

void TConfigObjectListConfigPageForm::ExportTo(const QString& iFilename) const
{
    if (!fList)
        return;
    ExportConfigObjectList(QueryForced<IConfigObjectList>(fTree->GetSelection().Get()).Get(), iFilename);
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

namespace {

// Menu captions show an ampersand as it is.
QString MenuText(QString iText)
{
    return iText.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void TConfigObjectListConfigPageForm::FillAddMenu()
{
    fAddMenu->clear();
    const QList<TRef<IFactoryClass>> classes = AddableClasses();
    fAddButton->setMenu(classes.size() > 1 ? fAddMenu : nullptr);
    if (classes.size() < 2)
        return;
    // One sub-menu per category, in the order first seen, then the classes.
    QHash<QString, QMenu*> categories;
    for (const TRef<IFactoryClass>& cls : classes) {
        const QString category = cls->GetClassCategory();
        if (!category.isEmpty() && !categories.contains(category))
            categories.insert(category, fAddMenu->addMenu(MenuText(category)));
    }
    for (const TRef<IFactoryClass>& cls : classes) {
        const QString category = cls->GetClassCategory();
        QMenu* menu = category.isEmpty() ? fAddMenu : categories.value(category);
        QAction* action = menu->addAction(MenuText(cls->GetClassDescription()));
        connect(action, &QAction::triggered, this, [this, cls] { AddObject(cls.Get()); });
    }
}
