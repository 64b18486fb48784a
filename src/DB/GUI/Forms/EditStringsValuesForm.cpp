/*
 * Shows a string list as an editable two-column table and turns the table back into a list.
 * SetStrings fills the rows and GetStrings reads them into a new list, so editing leaves the
 * caller's own list unchanged.
 */
#include "DB/GUI/Forms/EditStringsValuesForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QString CellText(const QTableWidget* iTable, int iRow, int iColumn)
{
    // item() is null for a cell that was never given an item; that counts as empty text here.
    const QTableWidgetItem* item = iTable->item(iRow, iColumn);
    return item ? item->text() : QString();
}

} // namespace

TEditStringsValuesForm::TEditStringsValuesForm(QWidget* iOwner)
    : QDialog(iOwner)
{
    auto* layout = new QVBoxLayout(this);
    vleValues = new QTableWidget(0, 2, this);
    vleValues->setObjectName(QStringLiteral("vleValues"));
    vleValues->setHorizontalHeaderLabels({Tr("Name"), Tr("Value")});
    vleValues->setColumnWidth(0, 150);
    vleValues->setColumnWidth(1, 186);
    vleValues->verticalHeader()->hide();
    layout->addWidget(vleValues, 1);
    AddOKCancelButtons(this, layout);
}

TEditStringsValuesForm::~TEditStringsValuesForm() = default;

void TEditStringsValuesForm::SetStrings(const IStrings* iStrings)
{
    // Old rows go first, so a null list leaves the table empty instead of showing earlier pairs.
    vleValues->setRowCount(0);
    if (!iStrings)
        return;
    const int count = iStrings->GetCount();
    vleValues->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const QString name = iStrings->GetName(row);
        vleValues->setItem(row, 0, new QTableWidgetItem(name));
        vleValues->setItem(row, 1, new QTableWidgetItem(iStrings->GetValueFromIndex(row)));
    }
}

TRef<IStrings> TEditStringsValuesForm::GetStrings() const
{
    const TRef<TStringsAdapter> strings = MakeRef<TStringsAdapter>();
    for (int row = 0; row < vleValues->rowCount(); ++row) {
        const QString name = CellText(vleValues, row, 0);
        // A row with "Rate" and "5" becomes "Rate=5"; with an empty value it becomes "Rate=".
        if (!name.isEmpty())
            strings->Add(name + u'=' + CellText(vleValues, row, 1));
    }
    return strings;
}
