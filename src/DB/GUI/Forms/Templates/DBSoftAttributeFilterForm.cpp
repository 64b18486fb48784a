/*
 * Edits one soft attribute filter in a modal dialog: attribute name, priority, penalty and a grid
 * of values with modifier, count limit and weight. SetFilter loads a filter into the widgets and
 * the row list fValues, and GetFilter builds a new one from them. The row list is the master and
 * the grid its picture: a cell edit goes through SetCellText into the list, then FillGrid redraws
 * the rows. Suggestions for the value column come from the library and are cached until the
 * attribute name changes.
 */
#include "DB/GUI/Forms/Templates/DBSoftAttributeFilterForm.h"

#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBTools.h"
#include "DB/DBTypes.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

KV_DEFINE_CLASS(TDBEditSoftAttributeFilterForm, [](TClassInfoBuilder<TDBEditSoftAttributeFilterForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The enumerators double as grid column indexes, and the itemChanged handler casts an index back.
// Their values must therefore match the order of the header labels and of the texts in FillGrid.
constexpr int col(TSoftFilterValueColumn iColumn) { return int(iColumn); }

} // namespace

TAttributeValueDelegate::TAttributeValueDelegate(QObject* iParent, TValues iValues)
    : QStyledItemDelegate(iParent)
    , fValues(std::move(iValues))
{
}

QWidget* TAttributeValueDelegate::createEditor(QWidget* iParent, const QStyleOptionViewItem&,
                                               const QModelIndex& iIndex) const
{
    // The list is fetched anew for each editor, so it follows the attribute name at that moment.
    // Being editable, the box also takes a value the list lacks.
    auto* box = new QComboBox(iParent);
    box->setEditable(true);
    box->addItems(fValues(iIndex.row()));
    return box;
}

void TAttributeValueDelegate::setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const
{
    // Filling the box has made its first entry current; this puts the cell's own text back,
    // whether or not it is in the list.
    static_cast<QComboBox*>(iEditor)->setEditText(iIndex.data(Qt::EditRole).toString());
}

void TAttributeValueDelegate::setModelData(QWidget* iEditor, QAbstractItemModel* iModel,
                                           const QModelIndex& iIndex) const
{
    // Writing to the model raises the table's itemChanged, which is how the text reaches the
    // form's row list.
    iModel->setData(iIndex, static_cast<QComboBox*>(iEditor)->currentText(), Qt::EditRole);
}

// Parses in 64 bits, so a number too large for the result is refused instead of wrapped:
// "3000000000" parses, but exceeds a 32-bit maximum and yields nothing. Blanks around the number
// are accepted; empty text, "1.5" and words are not. The bounds must themselves fit in qint32,
// since the final cast relies on them.
std::optional<qint32> ParseBoundedNumber(const QString& iText, qint64 iMin, qint64 iMax)
{
    bool ok = false;
    const qint64 value = iText.trimmed().toLongLong(&ok);
    if (!ok || value < iMin || value > iMax)
        return std::nullopt;
    return qint32(value);
}

// Asks the station's library for the values in use under an attribute name. Without a database or
// a name no request is sent. A reply that is not an array gives an empty list.
QStringList LibraryAttributeValues(IDBAccess* iDatabase, const QString& iStation, const QString& iName)
{
    if (!iDatabase || iName.isEmpty())
        return {};
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->SetValue(QStringLiteral("attributevalues"), QStringLiteral("1"));
    parameters->SetValue(QStringLiteral("name"), iName);
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/items"), iStation, parameters.Get(), nullptr, nullptr);
    QStringList values;
    if (const TRef<IPersistentArray> array = Query<IPersistentArray>(reply.Get()))
        for (int index = 0; index < array->GetCount(); ++index)
            values << array->GetItem(index)->AsString()->GetValue();
    return values;
}

TDBEditSoftAttributeFilterForm::TDBEditSoftAttributeFilterForm(QWidget* iOwner, IDBAccess* iDatabase,
                                                               IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
{
    setWindowTitle(Tr("Edit Soft Attribute Filter"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* general = new QGroupBox(Tr("General"), this);
    auto* form = new QFormLayout(general);
    cbAttribute = new QComboBox(general);
    cbAttribute->setObjectName(QStringLiteral("cbAttribute"));
    cbAttribute->setEditable(true);
    if (fDBAccess)
        if (const TRef<IStandardAttributeList> attributes = GetCombinedStandardAttributes(Instance(), fDBAccess.Get()))
            cbAttribute->addItems(attributes->GetNames()->ToStringArray());
    // Adding items to an empty box selects the first one; clearing the text makes a new filter
    // start without a name, which btnOkClick refuses.
    cbAttribute->setEditText(QString());
    edPriority = new QLineEdit(QStringLiteral("0"), general);
    edPriority->setObjectName(QStringLiteral("edPriority"));
    udPriority = new QSpinBox(general);
    udPriority->setObjectName(QStringLiteral("udPriority"));
    udPriority->setRange(0, cMaxSoftFilterPriority);
    auto* priorityRow = new QHBoxLayout;
    priorityRow->addWidget(edPriority, 1);
    priorityRow->addWidget(udPriority);
    edPenalty = new QLineEdit(general);
    edPenalty->setObjectName(QStringLiteral("edPenalty"));
    // Limits typing to digits but not their number, so GetFilter still has to handle a value that
    // is too large.
    edPenalty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edPenalty));
    form->addRow(Tr("Attribute:"), cbAttribute);
    form->addRow(Tr("Priority:"), priorityRow);
    form->addRow(Tr("Penalty"), edPenalty);
    layout->addWidget(general);

    auto* values = new QGroupBox(Tr("Values"), this);
    auto* valuesLayout = new QVBoxLayout(values);
    auto* toolbar = new QHBoxLayout;
    btnAdd = new QPushButton(Tr("Add..."), values);
    btnAdd->setObjectName(QStringLiteral("acAdd"));
    btnRemove = new QPushButton(Tr("Remove"), values);
    btnRemove->setObjectName(QStringLiteral("acRemove"));
    toolbar->addWidget(btnAdd);
    toolbar->addWidget(btnRemove);
    toolbar->addStretch();
    valuesLayout->addLayout(toolbar);
    vstValues = new QTableWidget(0, 4, values);
    vstValues->setObjectName(QStringLiteral("vstValues"));
    vstValues->setHorizontalHeaderLabels({Tr("Value"), Tr("Modifier"), Tr("Max #"), Tr("Weight")});
    vstValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vstValues->horizontalHeader()->setSectionResizeMode(col(TSoftFilterValueColumn::colValue), QHeaderView::Stretch);
    // The view does not own its delegate; the parent passed here deletes it. The row is ignored
    // because all rows belong to the same attribute.
    vstValues->setItemDelegateForColumn(col(TSoftFilterValueColumn::colValue),
                                        new TAttributeValueDelegate(vstValues, [this](int) { return KnownValues(); }));
    valuesLayout->addWidget(vstValues, 1);
    layout->addWidget(values, 1);
    // OK checks the name before it accepts.
    AddOKCancelButtons(this, layout, [this] { btnOkClick(); });

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddValue(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(vstValues->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    connect(vstValues, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* iItem) {
        if (!fFilling)
            SetCellText(iItem->row(), TSoftFilterValueColumn(iItem->column()), iItem->text());
    });
    connect(cbAttribute, &QComboBox::editTextChanged, this, [this] { fValueCache.reset(); });
    connect(edPriority, &QLineEdit::textEdited, this, [this] { PriorityTextChanged(); });
    // The penalty shares the handler: typing there re-reads the priority.
    connect(edPenalty, &QLineEdit::textEdited, this, [this] { PriorityTextChanged(); });
    // Carries spin box steps into the edit field. The comparison leaves matching text alone while
    // the user types; typing "07" sets the spin box to 7 and the field is rewritten as "7".
    // setText does not raise textEdited, so there is no loop.
    connect(udPriority, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (edPriority->text() != QString::number(iValue))
            edPriority->setText(QString::number(iValue));
    });
    fShowMessage = [this](const QString& iMessage) { QMessageBox::warning(this, QString(), iMessage); };
    UpdateActions();
}

TDBEditSoftAttributeFilterForm::~TDBEditSoftAttributeFilterForm() = default;

void TDBEditSoftAttributeFilterForm::SetFilter(const TSoftAttributeFilter& iFilter)
{
    cbAttribute->setEditText(iFilter.Name);
    // Needed besides the editTextChanged handler, which stays silent when the new name equals the
    // old one.
    fValueCache.reset();
    udPriority->setValue(std::clamp<qint32>(iFilter.Priority, 0, cMaxSoftFilterPriority));
    // An unchanged spin box value raises no signal, so leftover text in the field must be replaced
    // here.
    edPriority->setText(QString::number(udPriority->value()));
    // Kept as the fallback for GetFilter when the penalty text cannot be parsed.
    fPenalty = iFilter.Penalty;
    edPenalty->setText(iFilter.Penalty == 0 ? QString() : QString::number(iFilter.Penalty));
    fValues = iFilter.Values;
    FillGrid();
}

TSoftAttributeFilter TDBEditSoftAttributeFilterForm::GetFilter() const
{
    TSoftAttributeFilter result;
    result.Name = cbAttribute->currentText();
    // Taken from the spin box, which holds the last valid priority even when the field is empty or
    // out of range.
    result.Priority = udPriority->value();
    const QString penalty = edPenalty->text().trimmed();
    if (penalty.isEmpty())
        result.Penalty = 0;
    else
        result.Penalty = ParseBoundedNumber(penalty, std::numeric_limits<qint32>::min(),
                                            std::numeric_limits<qint32>::max())
                             .value_or(fPenalty);
    result.Values = fValues;
    return result;
}

void TDBEditSoftAttributeFilterForm::PriorityTextChanged()
{
    if (const std::optional<qint32> value = ParseBoundedNumber(edPriority->text(), 0, cMaxSoftFilterPriority))
        udPriority->setValue(*value);
}

void TDBEditSoftAttributeFilterForm::FillGrid()
{
    // setItem raises itemChanged. Without this flag the handler would call SetCellText, which
    // calls FillGrid again, and so on.
    fFilling = true;
    vstValues->setRowCount(int(fValues.size()));
    for (int row = 0; row < fValues.size(); ++row) {
        const TSoftAttributeFilterValue& value = fValues[row];
        const QString texts[] = {value.Value, value.Modifier,
                                 value.MaxCount <= 0 ? QString() : QString::number(value.MaxCount),
                                 QString::number(value.Weight)};
        for (int column = 0; column < 4; ++column)
            vstValues->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    fFilling = false;
    UpdateActions();
}

void TDBEditSoftAttributeFilterForm::UpdateActions()
{
    btnRemove->setEnabled(!vstValues->selectionModel()->selectedRows().isEmpty());
}

// Stores one edited cell in the row list. Numbers that do not parse or lie out of range leave the
// old value: with weight 5, typing "abc" or "-1" brings the 5 back.
void TDBEditSoftAttributeFilterForm::SetCellText(int iRow, TSoftFilterValueColumn iColumn, const QString& iText)
{
    if (iRow < 0 || iRow >= fValues.size())
        return;
    TSoftAttributeFilterValue& value = fValues[iRow];
    switch (iColumn) {
    case TSoftFilterValueColumn::colValue:
        value.Value = iText;
        break;
    case TSoftFilterValueColumn::colModifier:
        value.Modifier = iText;
        break;
    case TSoftFilterValueColumn::colMaxCount:
        value.MaxCount = ParseBoundedNumber(iText, std::numeric_limits<qint32>::min(),
                                            std::numeric_limits<qint32>::max())
                             .value_or(value.MaxCount);
        break;
    case TSoftFilterValueColumn::colWeight:
        value.Weight = ParseBoundedNumber(iText, 0, MAX_SOFT_ATTRIBUTE_WEIGHT).value_or(value.Weight);
        break;
    }
    // The cell shows what was kept.
    FillGrid();
}

void TDBEditSoftAttributeFilterForm::AddValue()
{
    fValues.append(TSoftAttributeFilterValue{});
    // The grid row must exist before it can be selected and its cell opened for editing.
    FillGrid();
    const int row = int(fValues.size()) - 1;
    vstValues->setCurrentCell(row, col(TSoftFilterValueColumn::colValue));
    vstValues->selectRow(row);
    vstValues->editItem(vstValues->item(row, col(TSoftFilterValueColumn::colValue)));
}

void TDBEditSoftAttributeFilterForm::RemoveSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : vstValues->selectionModel()->selectedRows())
        rows << index.row();
    // Removes from the bottom up so the remaining indexes stay valid. With rows 1 and 3 selected,
    // taking 1 first would shift the old row 4 to index 3, and the wrong row would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows)
        if (row < fValues.size())
            fValues.removeAt(row);
    FillGrid();
}

QStringList TDBEditSoftAttributeFilterForm::KnownValues()
{
    const QString name = cbAttribute->currentText();
    if (name.isEmpty())
        return {};
    // An empty result is cached too, so an attribute without values is not requested again each
    // time a cell is opened.
    if (!fValueCache)
        fValueCache = LibraryAttributeValues(fDBAccess.Get(), fDBAccess ? fDBAccess->GetDefaultStation() : QString(),
                                             name);
    return *fValueCache;
}

void TDBEditSoftAttributeFilterForm::btnOkClick()
{
    // An open cell editor may hold text that the row list does not have yet. Moving the focus to
    // the table makes the delegate commit it, so this must come before accept.
    if (QWidget* editor = vstValues->focusWidget(); editor && editor != vstValues)
        vstValues->setFocus();
    if (cbAttribute->currentText().isEmpty()) {
        if (fShowMessage)
            fShowMessage(Tr("Attribute name must not be empty."));
        // The dialog stays open with its contents intact.
        return;
    }
    accept();
}
