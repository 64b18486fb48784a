#include "GUI/EditAttributesForm.h"

#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TEditAttributesForm::TEditAttributesForm(QWidget* iParent, IStandardAttributeList* iStandardAttributes)
    : QDialog(iParent)
{
    setWindowTitle(Translated("Edit Attributes"));
    if (iStandardAttributes)
        fStandardNames = iStandardAttributes->GetNames()->ToStringArray();
    auto* layout = new QVBoxLayout(this);
    fTable = new QTableWidget(0, 2, this);
    fTable->setHorizontalHeaderLabels({Translated("Name"), Translated("Value")});
    fTable->horizontalHeader()->setStretchLastSection(true);
    fTable->verticalHeader()->hide();
    layout->addWidget(fTable);
    fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(fButtons);
    SetValues(nullptr);
}

TEditAttributesForm::~TEditAttributesForm() = default;

void TEditAttributesForm::SetEmbedded(bool iValue)
{
    setWindowFlags(iValue ? Qt::Widget : Qt::Dialog);
    fButtons->setVisible(!iValue);
    layout()->setContentsMargins(iValue ? QMargins() : QMargins(9, 9, 9, 9));
}

int TEditAttributesForm::AddRow(const QString& iName, const QString& iValue)
{
    const int row = fTable->rowCount();
    fTable->insertRow(row);
    fTable->setItem(row, 0, new QTableWidgetItem(iName));
    fTable->setItem(row, 1, new QTableWidgetItem(iValue));
    return row;
}

void TEditAttributesForm::SetValues(const IStrings* iValues)
{
    fTable->setRowCount(0);
    for (const QString& name : fStandardNames) {
        const int row = AddRow(name, iValues ? iValues->GetValue(name) : QString());
        // A standard attribute keeps its name.
        fTable->item(row, 0)->setFlags(fTable->item(row, 0)->flags() & ~Qt::ItemIsEditable);
    }
    if (!iValues)
        return;
    for (int index = 0; index < iValues->GetCount(); ++index) {
        const QString name = iValues->GetName(index);
        if (!name.isEmpty() && !fStandardNames.contains(name))
            AddRow(name, iValues->GetValueFromIndex(index));
    }
}

TRef<IStrings> TEditAttributesForm::GetValues() const
{
    const TRef<IStrings> values = MakeRef<TStringsAdapter>();
    for (int row = 0; row < fTable->rowCount(); ++row) {
        const QString name = fTable->item(row, 0) ? fTable->item(row, 0)->text().trimmed() : QString();
        const QString value = fTable->item(row, 1) ? fTable->item(row, 1)->text() : QString();
        if (!name.isEmpty() && !value.isEmpty())
            values->AddValue(name, value);
    }
    return values;
}
