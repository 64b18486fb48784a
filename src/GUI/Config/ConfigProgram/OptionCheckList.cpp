/*
 * Shows option bits as checkable rows and reads the ticks back as a mask. SetMembers must run
 * before SetMask, because fOrdinals, filled there, ties each row to its bit. Both raise fFilling
 * so that fOnChange fires only for changes made outside them.
 */
#include "GUI/Config/ConfigProgram/OptionCheckList.h"

#include "GUI/Tools/SelectItemsForm.h"

TOptionCheckList::TOptionCheckList(QWidget* iParent) : QListWidget(iParent)
{
    fMenu = AttachCheckListBoxPopupMenu(this);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!fFilling && fOnChange)
            fOnChange();
    });
}

void TOptionCheckList::SetMembers(const TEnumTable& iTable, quint32 iShown, const QStringList& iCaptions)
{
    fFilling = true;
    clear();
    fOrdinals.clear();
    // The mask has 32 bits, and a shift by 32 or more would be undefined.
    for (int ordinal = 0; ordinal < iTable.Count() && ordinal < 32; ++ordinal) {
        if ((iShown & (quint32(1) << ordinal)) == 0)
            continue;
        auto* line = new QListWidgetItem(iTable.Caption(ordinal, iCaptions), this);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
        // Rows skip hidden ordinals: iShown 0b1010 gives row 0 ordinal 1 and row 1 ordinal 3.
        fOrdinals.append(ordinal);
    }
    fFilling = false;
}

void TOptionCheckList::SetMask(quint32 iMask)
{
    fFilling = true;
    for (int row = 0; row < count(); ++row)
        item(row)->setCheckState((iMask & (quint32(1) << fOrdinals.at(row))) != 0 ? Qt::Checked : Qt::Unchecked);
    fFilling = false;
    if (fMenu)
        fMenu->UpdateInitialState();
}

// Bits without a row are not kept: after SetMask(0b101) with only ordinal 0 shown, this returns 1.
quint32 TOptionCheckList::Mask() const
{
    quint32 result = 0;
    for (int row = 0; row < count(); ++row)
        if (item(row)->checkState() == Qt::Checked)
            result |= quint32(1) << fOrdinals.at(row);
    return result;
}

int TOptionCheckList::OrdinalAt(int iRow) const { return fOrdinals.value(iRow, -1); }

int TOptionCheckList::RowOf(int iOrdinal) const { return int(fOrdinals.indexOf(iOrdinal)); }
