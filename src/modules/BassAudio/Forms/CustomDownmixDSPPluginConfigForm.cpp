/*
 * Shows a downmix matrix as a grid of switches and keeps the plug-in in step with it. DoLoad takes
 * the plug-in's matrix as both working copy and undo copy, a click flips one switch in the working
 * copy and sends the whole matrix, and DoCancel sends the undo copy back. Grid columns run one
 * ahead of matrix columns, because grid column 0 holds the row number.
 */
#include "CustomDownmixDSPPluginConfigForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

TCustomDownmixDSPPluginConfigForm::TCustomDownmixDSPPluginConfigForm(QWidget* iParent)
    : TBaseBassDSPPluginConfigForm(iParent)
{
    setWindowTitle(tr("Custom Downmix"));
    vstMatrix = new QTableWidget(cDownmixChannels, cDownmixChannels + 1, Body());
    vstMatrix->setObjectName(QStringLiteral("vstMatrix"));
    vstMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstMatrix->setSelectionMode(QAbstractItemView::SingleSelection);
    vstMatrix->verticalHeader()->hide();
    vstMatrix->horizontalHeader()->setMinimumSectionSize(16);
    QStringList titles{QString()};
    for (int column = 1; column <= cDownmixChannels; ++column) {
        titles.append(QString::number(column));
        vstMatrix->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        vstMatrix->setColumnWidth(column, 24);
    }
    vstMatrix->setHorizontalHeaderLabels(titles);
    for (int column = 1; column <= cDownmixChannels; ++column)
        vstMatrix->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);
    for (int row = 0; row < cDownmixChannels; ++row) {
        vstMatrix->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        // Each switch cell needs its item from the start: ShowRow uses the result of item()
        // unchecked, and that is null for a cell never set.
        for (int column = 1; column <= cDownmixChannels; ++column)
            vstMatrix->setItem(row, column, new QTableWidgetItem());
    }
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vstMatrix);
    QObject::connect(vstMatrix, &QTableWidget::cellClicked, this,
                     [this](int iRow, int iColumn) { MatrixCellClicked(iRow, iColumn); });
}

// Asked for anew on each use. The result can be empty, so callers test it before use.
TRef<ICustomDownmixDSPPlugin> TCustomDownmixDSPPluginConfigForm::Downmix() const
{
    return Query<ICustomDownmixDSPPlugin>(Plugin());
}

void TCustomDownmixDSPPluginConfigForm::DoLoad()
{
    TBaseBassDSPPluginConfigForm::DoLoad();
    // Without the interface fOriginalMatrix keeps its earlier value, which is all off on the first
    // load.
    if (const TRef<ICustomDownmixDSPPlugin> downmix = Downmix())
        fOriginalMatrix = downmix->GetMatrix();
    fCurrentMatrix = fOriginalMatrix;
    for (int row = 0; row < cDownmixChannels; ++row)
        ShowRow(row);
}

void TCustomDownmixDSPPluginConfigForm::DoCancel()
{
    TBaseBassDSPPluginConfigForm::DoCancel();
    if (const TRef<ICustomDownmixDSPPlugin> downmix = Downmix())
        downmix->SetMatrix(fOriginalMatrix);
}

// A mouse press makes the row current before the click signal arrives; code calling this directly
// has to set the current row first, or the call does nothing.
void TCustomDownmixDSPPluginConfigForm::MatrixCellClicked(int iRow, int iColumn)
{
    if (iRow < 0 || iRow >= cDownmixChannels || iColumn < 1 || iColumn > cDownmixChannels)
        return;
    // Only the focused row takes clicks.
    if (vstMatrix->currentRow() != iRow)
        return;
    // A reference, so the flip lands in the working copy. A click at row 2, column 5 toggles entry
    // [2][4], which is input 5 into output 3.
    bool& entry = fCurrentMatrix[size_t(iRow)][size_t(iColumn - 1)];
    entry = !entry;
    if (const TRef<ICustomDownmixDSPPlugin> downmix = Downmix())
        downmix->SetMatrix(fCurrentMatrix);
    ShowRow(iRow);
}

void TCustomDownmixDSPPluginConfigForm::ShowRow(int iRow)
{
    const QIcon on = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int column = 1; column <= cDownmixChannels; ++column) {
        QTableWidgetItem* cell = vstMatrix->item(iRow, column);
        cell->setIcon(fCurrentMatrix[size_t(iRow)][size_t(column - 1)] ? on : QIcon());
    }
}
