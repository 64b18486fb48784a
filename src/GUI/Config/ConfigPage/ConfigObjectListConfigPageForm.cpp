/*
 * Shows a list of configuration objects in the base page's tree and adds Import and Export buttons
 * to it. SetList keeps the list as its configuration-object interface in fList, which the other
 * methods test for null before they act. The button handlers ask for a file name and go on to
 * ImportFrom or ExportTo, which leave the INI format to the functions of ConfigObjectListFile.h.
 * UpdateActions derives the state of both buttons from fList, the read-only state and the tree's
 * selection.
 */
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Config/ConfigPage/ConfigObjectListFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// Tree() casts the base's TreeView() with a static_cast, so the tree class named here and the one
// in that cast must stay the same.
KV_DEFINE_CLASS(TConfigObjectListConfigPageForm, [](TClassInfoBuilder<TConfigObjectListConfigPageForm>& b) {
    b.Attribute(TreeViewClassAttribute(&NewListTreeView<TConfigObjectListTreeView>));
})

TConfigObjectListConfigPageForm::TConfigObjectListConfigPageForm(QWidget* iParent, IInstanceData* iInstance,
                                                                 IInterface* iContext)
    : TBaseListConfigPageForm(iParent, iInstance, iContext)
{
    fImportButton = new QPushButton(Translated("Import"), this);
    fExportButton = new QPushButton(Translated("Export"), this);
    AddPageButton(fImportButton);
    AddPageButton(fExportButton);
    connect(fExportButton, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getSaveFileName(this, Translated("Export"), {}, Translated("Configuration files (*.ini)"));
        if (file.isEmpty())
            return;
        // ExportTo lets its errors pass to the caller, so they are caught here. ImportFrom shows
        // its own.
        try {
            ExportTo(file);
        } catch (const Exception& error) {
            QMessageBox::warning(this, Translated("Export"), error.Message());
        }
    });
    connect(fImportButton, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, Translated("Import"), {}, Translated("Configuration files (*.ini)"));
        if (!file.isEmpty())
            ImportFrom(file);
    });
    // Repeated here because the base's call came too early to reach the two buttons.
    UpdateActions();
}

TConfigObjectListConfigPageForm::~TConfigObjectListConfigPageForm() = default;

void TConfigObjectListConfigPageForm::SetList(IBaseList* iList)
{
    // Set before the base's SetList, so that an override called from there already works with the
    // new list. The query gives null for a list of another kind, and Import and Export then stay
    // disabled.
    fList = Query<IConfigObjectList>(iList).Get();
    TBaseListConfigPageForm::SetList(iList);
}

QList<TRef<IFactoryClass>> TConfigObjectListConfigPageForm::LoadAddClasses()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    // Without a configuration-object list there is no item interface to look up, so the base's
    // choice of classes stands.
    if (!fList || !factory)
        return TBaseListConfigPageForm::LoadAddClasses();
    return factory->GetClasses(fList->GetItemGUID());
}

void TConfigObjectListConfigPageForm::UpdateActions()
{
    TBaseListConfigPageForm::UpdateActions();
    // Called by the base's constructor, before the buttons exist.
    if (!fImportButton)
        return;
    fImportButton->setEnabled(fList && !ReadOnly());
    // Export changes nothing in the list, so it stays available on a read-only page. It needs a
    // selection because only selected objects are written.
    fExportButton->setEnabled(fList && Tree()->selectionModel()->hasSelection());
}

int TConfigObjectListConfigPageForm::CurrentIndex() { return Tree()->FocusedListIndex(); }

void TConfigObjectListConfigPageForm::SetCurrentIndex(int iIndex)
{
    TConfigObjectListTreeView* tree = Tree();
    // A line's row in the tree and its index in the list can differ, so the index is translated
    // first. An index without a line leaves focus and selection as they were.
    const int row = tree->RowOfListIndex(iIndex);
    if (row < 0)
        return;
    tree->selectionModel()->setCurrentIndex(tree->Model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TConfigObjectListConfigPageForm::SetColumns(const QList<TListColumn>& iColumns, TListCellTexts iCellTexts)
{
    TConfigObjectListTreeView* tree = Tree();
    // The cell texts and the columns are both in place before Refresh at the end, which fills the
    // lines from them.
    tree->SetCellTexts(std::move(iCellTexts));
    QStringList captions;
    for (const TListColumn& column : iColumns)
        captions.append(column.Caption);
    tree->SetColumns(captions);
    // With widths 120 and 0, the first column becomes 120 pixels wide and the second is left to
    // the stretching of the last section.
    for (int column = 0; column < iColumns.size(); ++column)
        if (iColumns.at(column).Width > 0)
            tree->setColumnWidth(column, iColumns.at(column).Width);
    tree->header()->setStretchLastSection(true);
    Refresh();
}

void TConfigObjectListConfigPageForm::ExportTo(const QString& iFilename)
{
    if (!fList)
        return;
    ExportConfigObjectList(QueryForced<IConfigObjectList>(Tree()->GetSelection().Get()).Get(), iFilename);
}

void TConfigObjectListConfigPageForm::ImportFrom(const QString& iFilename)
{
    if (!fList || ReadOnly())
        return;
    // A failed import is reported here and does not reach the caller. Refresh runs in either case,
    // so the tree shows whatever the list holds afterwards.
    try {
        ImportConfigObjectList(fList, iFilename);
    } catch (const Exception& error) {
        QMessageBox::warning(this, Translated("Import"), error.Message());
    }
    Refresh();
}
