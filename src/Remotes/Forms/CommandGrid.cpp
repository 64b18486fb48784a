/*
 * Lets a table cell be edited as a command: the delegate opens an editable combo box over the
 * catalogue, fills it from the cell's text and writes the box's text back into the item. The grid
 * sets one such delegate on each command column and gives those cells empty items, so commands
 * live as plain item text that Command and SetCommand reach by row and column. Text typed into an
 * open editor gets to the item only on commit, so EndEdit has to run before Command is read.
 */
#include "Remotes/Forms/CommandGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

// The editor of the command cells.
class TCommandDelegate final : public QStyledItemDelegate
{
public:
    TCommandDelegate(QStringList iCommands, QObject* iParent)
        : QStyledItemDelegate(iParent), fCommands(std::move(iCommands))
    {
    }

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(iParent);
        box->setEditable(true);
        box->setMaxVisibleItems(16);
        box->addItems(fCommands);
        return box;
    }
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        static_cast<QComboBox*>(iEditor)->setCurrentText(iIndex.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        iModel->setData(iIndex, static_cast<QComboBox*>(iEditor)->currentText(), Qt::EditRole);
    }

private:
    QStringList fCommands;
};

} // namespace

QAbstractItemDelegate* NewCommandDelegate(IStrings* iCommandList, QObject* iParent)
{
    return new TCommandDelegate(iCommandList ? iCommandList->ToStringArray() : QStringList(), iParent);
}

TCommandGrid::TCommandGrid(int iRows, const QStringList& iHeaders, QList<int> iCommandColumns,
                           IStrings* iCommandList, QWidget* iParent)
    : QTableWidget(iRows, int(iHeaders.size()), iParent)
{
    setHorizontalHeaderLabels(iHeaders);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    const QStringList commands = iCommandList ? iCommandList->ToStringArray() : QStringList();
    for (const int column : iCommandColumns) {
        // The view does not take ownership of a column delegate, so the grid is made its parent.
        // The items created below matter too: SetCommand skips a cell without one.
        setItemDelegateForColumn(column, new TCommandDelegate(commands, this));
        for (int row = 0; row < iRows; ++row)
            setItem(row, column, new QTableWidgetItem());
    }
}

void TCommandGrid::SetFixed(int iRow, int iColumn, const QString& iText)
{
    auto* cell = new QTableWidgetItem(iText);
    // Clearing only this flag leaves the cell selectable.
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    setItem(iRow, iColumn, cell);
}

QString TCommandGrid::Command(int iRow, int iColumn) const
{
    const QTableWidgetItem* cell = item(iRow, iColumn);
    return cell ? cell->text() : QString();
}

void TCommandGrid::SetCommand(int iRow, int iColumn, const QString& iValue)
{
    if (QTableWidgetItem* cell = item(iRow, iColumn))
        cell->setText(iValue);
}

void TCommandGrid::EndEdit()
{
    // Commit comes first: closing alone would drop the typed text. NoHint keeps the view from
    // opening another editor.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
