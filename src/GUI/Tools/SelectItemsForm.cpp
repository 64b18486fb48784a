/*
 * Edits a list of check marks and applies such a list to the visibility of header columns. The
 * popup menu works directly on the list widget's items and keeps a snapshot of their states, which
 * Reset puts back; the form renews that snapshot when its items or a state are set from code.
 * SelectTreeColumns fills the form, sets the marks, runs the dialog and, on OK, reads them back,
 * so SetItems has to come before SetSelected.
 */
#include "GUI/Tools/SelectItemsForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

// The menu is a child of the box and is deleted with it. No hook can be set yet, so this first
// snapshot notifies nobody.
TCheckListBoxPopupMenu::TCheckListBoxPopupMenu(QListWidget* iBox) : QMenu(iBox), fBox(iBox)
{
    addAction(Translated("Select all"), this, [this] { SetAll(true); });
    addAction(Translated("Select none"), this, [this] { SetAll(false); });
    addAction(Translated("Reset selection"), this, [this] { Reset(); });
    UpdateInitialState();
}

void TCheckListBoxPopupMenu::UpdateInitialState()
{
    fInitialState.clear();
    for (int i = 0; i < fBox->count(); ++i)
        fInitialState.append(fBox->item(i)->checkState() == Qt::Checked);
    if (fOnSelectionChange)
        fOnSelectionChange();
}

void TCheckListBoxPopupMenu::SetAll(bool iChecked)
{
    for (int i = 0; i < fBox->count(); ++i)
        fBox->item(i)->setCheckState(iChecked ? Qt::Checked : Qt::Unchecked);
    Changed();
}

void TCheckListBoxPopupMenu::Reset()
{
    // Bounded by both counts: with three remembered states and five rows, the last two rows keep
    // their marks, and rows removed since the snapshot are not looked up.
    for (int i = 0; i < fBox->count() && i < fInitialState.size(); ++i)
        fBox->item(i)->setCheckState(fInitialState.at(i) ? Qt::Checked : Qt::Unchecked);
    Changed();
}

void TCheckListBoxPopupMenu::Changed()
{
    if (fOnSelectionChange)
        fOnSelectionChange();
}

TCheckListBoxPopupMenu* AttachCheckListBoxPopupMenu(QListWidget* iBox)
{
    if (iBox->contextMenuPolicy() == Qt::CustomContextMenu)
        return nullptr;
    auto* menu = new TCheckListBoxPopupMenu(iBox);
    iBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports this position in viewport coordinates, hence the mapping through the
    // viewport rather than the box, whose frame would shift the menu.
    QObject::connect(iBox, &QWidget::customContextMenuRequested, menu,
                     [iBox, menu](const QPoint& iPos) { menu->popup(iBox->viewport()->mapToGlobal(iPos)); });
    return menu;
}

TSelectItemsForm::TSelectItemsForm(QWidget* iParent) : QDialog(iParent), fItems(new QListWidget(this))
{
    setWindowTitle(Translated("Select Items"));
    fItems->setObjectName(QStringLiteral("clbItems"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fItems);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TSelectItemsForm::SetItems(const QStringList& iItems)
{
    fItems->clear();
    for (const QString& text : iItems) {
        auto* item = new QListWidgetItem(text, fItems);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Attached once the rows exist, so the menu's first snapshot holds them all unchecked.
    if (!fMenu)
        fMenu = AttachCheckListBoxPopupMenu(fItems);
    else
        fMenu->UpdateInitialState();
}

bool TSelectItemsForm::GetSelected(int iIndex) const
{
    // item() gives null for an index out of range, which reads as not selected.
    const QListWidgetItem* item = fItems->item(iIndex);
    return item && item->checkState() == Qt::Checked;
}

void TSelectItemsForm::SetSelected(int iIndex, bool iValue)
{
    if (QListWidgetItem* item = fItems->item(iIndex))
        item->setCheckState(iValue ? Qt::Checked : Qt::Unchecked);
    if (fMenu)
        fMenu->UpdateInitialState();
}

void SelectTreeColumns(QHeaderView& ioHeader, QWidget* iParent, const std::function<int(TSelectItemsForm&)>& iShow)
{
    TSelectItemsForm form(iParent);
    form.setWindowTitle(Translated("Select Columns"));
    QStringList captions;
    // i is the logical section in each loop here, so a line matches its column even when columns
    // have been moved; without a model an empty caption keeps the numbering aligned.
    for (int i = 0; i < ioHeader.count(); ++i)
        captions.append(ioHeader.model() ? ioHeader.model()->headerData(i, ioHeader.orientation()).toString()
                                         : QString());
    form.SetItems(captions);
    for (int i = 0; i < ioHeader.count(); ++i)
        form.SetSelected(i, !ioHeader.isSectionHidden(i));
    if ((iShow ? iShow(form) : form.exec()) != QDialog::Accepted)
        return;
    for (int i = 0; i < ioHeader.count(); ++i)
        ioHeader.setSectionHidden(i, !form.GetSelected(i));
}
