/*
 * Builds a table whose editable cells are live combo boxes and check boxes instead of item data,
 * so Row and SetRow work directly on the widgets. The constructor fills every cell, which lets the
 * other methods cast a cell's widget without testing it. A colour box is repainted through Paint
 * when its index changes, whether the user or SetRow changed it.
 */
#include "Remotes/Forms/LampColorGrid.h"

#include "Foundation/EnumHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cColorColumn = 1;
constexpr int cBlinkColumn = 2;
constexpr int cBlinkColorColumn = 3;
constexpr int cSpeedColumn = 4;

} // namespace

TLampColorGrid::TLampColorGrid(const QList<TPlayerState>& iStates, const QStringList& iColors,
                               const QList<QColor>& iPaint, const QStringList& iSpeeds, QWidget* iParent)
    : QTableWidget(int(iStates.size()), 5, iParent), fStates(iStates), fPaint(iPaint)
{
    setHorizontalHeaderLabels(
        {Translated("State"), Translated("Color"), Translated("Blink"), Translated("Blink Color"), Translated("Speed")});
    verticalHeader()->hide();
    for (int row = 0; row < rowCount(); ++row) {
        auto* state = new QTableWidgetItem(TEnum<TPlayerState>::ToCaption(fStates.at(row)));
        state->setFlags(state->flags() & ~Qt::ItemIsEditable);
        setItem(row, 0, state);
        for (const int column : {cColorColumn, cBlinkColorColumn}) {
            auto* box = new QComboBox(this);
            box->addItems(iColors);
            setCellWidget(row, column, box);
            connect(box, &QComboBox::currentIndexChanged, this, [this, row, column] { Paint(row, column); });
            // Filling the box has already selected its first entry, before the signal was
            // connected, so the first paint is made by hand. Paint looks the box up in its cell,
            // so setCellWidget has to come first.
            Paint(row, column);
        }
        setCellWidget(row, cBlinkColumn, new QCheckBox(this));
        auto* speed = new QComboBox(this);
        speed->addItems(iSpeeds);
        setCellWidget(row, cSpeedColumn, speed);
    }
}

void TLampColorGrid::Paint(int iRow, int iColumn)
{
    auto* box = static_cast<QComboBox*>(cellWidget(iRow, iColumn));
    const int index = box->currentIndex();
    // The index is -1 while nothing is selected, and fPaint may be shorter than the caption list:
    // with three paints, index 3 gives an invalid colour and the button face is shown.
    const QColor color = index >= 0 && index < fPaint.size() ? fPaint.at(index) : QColor();
    QPalette palette = box->style() ? box->palette() : QPalette();
    palette.setColor(QPalette::Button, color.isValid() ? color : QPalette().color(QPalette::Button));
    box->setPalette(palette);
}

TLampColorRow TLampColorGrid::Row(int iRow) const
{
    TLampColorRow value;
    value.Color = static_cast<QComboBox*>(cellWidget(iRow, cColorColumn))->currentIndex();
    value.Blink = static_cast<QCheckBox*>(cellWidget(iRow, cBlinkColumn))->isChecked();
    value.BlinkColor = static_cast<QComboBox*>(cellWidget(iRow, cBlinkColorColumn))->currentIndex();
    value.BlinkSpeed = static_cast<QComboBox*>(cellWidget(iRow, cSpeedColumn))->currentIndex();
    return value;
}

// iRow must be an existing row. An ordinal outside a drop-down list clears that box's selection,
// and Row then returns -1 for it.
void TLampColorGrid::SetRow(int iRow, const TLampColorRow& iValue)
{
    static_cast<QComboBox*>(cellWidget(iRow, cColorColumn))->setCurrentIndex(iValue.Color);
    static_cast<QCheckBox*>(cellWidget(iRow, cBlinkColumn))->setChecked(iValue.Blink);
    static_cast<QComboBox*>(cellWidget(iRow, cBlinkColorColumn))->setCurrentIndex(iValue.BlinkColor);
    static_cast<QComboBox*>(cellWidget(iRow, cSpeedColumn))->setCurrentIndex(iValue.BlinkSpeed);
}
