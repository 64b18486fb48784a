/*
 * Lets the user pick a logic number from a filterable list with one row per logic. The row index
 * is the logic number, and SetDescriptions, SetValue, GetValue and the filter all rely on it, so
 * rows must not be sorted or removed; the filter merely hides them. PickInto runs the whole
 * sequence for a line edit.
 */
#include "modules/DHD/Forms/DHDSelectLogicForm.h"

#include "modules/DHD/DHDTypes.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// Returns the descriptions indexed by logic number, with empty strings for logics not named in
// iLines. Lines without "=" or without a valid hexadecimal number are skipped, and a later line
// for the same logic replaces an earlier one.
std::vector<QString> DHDLogicDescriptions(const QStringList& iLines)
{
    std::vector<QString> descriptions(static_cast<std::size_t>(cDHDLogicCount));
    descriptions[0] = Translated("(None)");
    for (const QString& line : iLines) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator < 0)
            continue;
        bool ok = false;
        // Skips two characters and reads the rest before "=" as hexadecimal: "0x001F=Mic On" gives
        // "001F", thus logic 31 with the text "Mic On". Only the low 16 bits count, so "0x1001F"
        // also means 31. Number 0 is refused below, which keeps "(None)" in place.
        const quint32 number = line.left(separator).mid(2).trimmed().toUInt(&ok, 16);
        const int logic = int(number & 0xFFFF);
        if (ok && logic >= 1 && logic <= MAX_DHD_LOGIC)
            descriptions[std::size_t(logic)] = line.mid(separator + 1);
    }
    return descriptions;
}

// Each word of the filter must occur somewhere in the number or the description, in any order and
// case. "mic 3" finds logic 31 "Mic On", whose text is "31 mic on". An empty filter has no words
// and matches every row.
bool DHDLogicRowMatches(int iLogic, const QString& iDescription, const QString& iFilter)
{
    const QString text = (QString::number(iLogic) + QLatin1Char(' ') + iDescription).toLower();
    const QStringList words = iFilter.toLower().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (!text.contains(word))
            return false;
    return true;
}

TDHDSelectLogicForm::TDHDSelectLogicForm(QWidget* iParent)
    : QDialog(iParent)
{
    setWindowTitle(Translated("Select Logic"));
    auto* layout = new QVBoxLayout(this);
    fFilter = new QLineEdit(this);
    fFilter->setPlaceholderText(Translated("Filter..."));
    layout->addWidget(fFilter);
    fList = new QTreeWidget(this);
    fList->setColumnCount(2);
    fList->setHeaderLabels({Translated("Logic"), Translated("Description")});
    fList->setRootIsDecorated(false);
    fList->setSelectionMode(QAbstractItemView::SingleSelection);
    fList->header()->setStretchLastSection(true);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(cDHDLogicCount);
    // Created in ascending order from 0, which makes the row index equal the logic number.
    for (int logic = 0; logic <= MAX_DHD_LOGIC; ++logic)
        rows.append(new QTreeWidgetItem(QStringList{QString::number(logic), QString()}));
    fList->addTopLevelItems(rows);
    layout->addWidget(fList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(fList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    connect(fList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* iItem) {
        if (iItem && iItem->isSelected())
            accept();
    });
    // Puts "(None)" into row 0 even if the caller never supplies descriptions; UpdateOk then
    // disables OK, as nothing is selected yet.
    SetDescriptions({});
    UpdateOk();
}

void TDHDSelectLogicForm::SetDescriptions(const QStringList& iLines)
{
    const std::vector<QString> descriptions = DHDLogicDescriptions(iLines);
    for (int logic = 0; logic <= MAX_DHD_LOGIC; ++logic)
        fList->topLevelItem(logic)->setText(1, descriptions[std::size_t(logic)]);
    // The filter also looks at the descriptions, so new texts can change which rows match.
    ApplyFilter();
}

// A number out of range leaves nothing selected, which disables OK through the selection signal.
void TDHDSelectLogicForm::SetValue(int iLogic)
{
    fList->clearSelection();
    if (iLogic < 0 || iLogic > MAX_DHD_LOGIC)
        return;
    QTreeWidgetItem* item = fList->topLevelItem(iLogic);
    item->setSelected(true);
    fList->setCurrentItem(item);
    fList->scrollToItem(item);
}

// 0 stands for logic 0 as well as for no selection; OK is enabled only with a selected row, so an
// accepted dialog means a real choice.
int TDHDSelectLogicForm::GetValue() const
{
    const QList<QTreeWidgetItem*> selected = fList->selectedItems();
    return selected.size() == 1 ? fList->indexOfTopLevelItem(selected.first()) : 0;
}

int TDHDSelectLogicForm::VisibleCount() const
{
    int count = 0;
    for (int logic = 0; logic <= MAX_DHD_LOGIC; ++logic)
        count += fList->topLevelItem(logic)->isHidden() ? 0 : 1;
    return count;
}

void TDHDSelectLogicForm::ApplyFilter()
{
    const QString filter = fFilter->text();
    for (int logic = 0; logic <= MAX_DHD_LOGIC; ++logic) {
        QTreeWidgetItem* item = fList->topLevelItem(logic);
        item->setHidden(!DHDLogicRowMatches(logic, item->text(1), filter));
    }
}

void TDHDSelectLogicForm::UpdateOk()
{
    fOk->setEnabled(fList->selectedItems().size() == 1);
}

// Text that is not a number converts to 0 and preselects "(None)". Cancelling leaves iEdit
// untouched; accepting writes the number in decimal.
void TDHDSelectLogicForm::PickInto(QLineEdit* iEdit, const QStringList& iDescriptions, QWidget* iParent)
{
    TDHDSelectLogicForm form(iParent);
    form.SetDescriptions(iDescriptions);
    form.SetValue(iEdit->text().toInt());
    if (form.exec() == QDialog::Accepted)
        iEdit->setText(QString::number(form.GetValue()));
}
