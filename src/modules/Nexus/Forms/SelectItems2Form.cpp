/*
 * Keeps a list and its "Select all" box in step in both directions. A click on the box selects or
 * clears the rows, and a change of the rows comes back through ShowSelectionState to set the box.
 * The form only holds the selection; the caller reads it row by row with GetSelected after exec.
 */
#include "modules/Nexus/Forms/SelectItems2Form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectItems2Form::TSelectItems2Form(QWidget* iParent) : QDialog(iParent)
{
    setWindowTitle(QCoreApplication::translate("Kestrova", "Select Items"));
    auto* layout = new QVBoxLayout(this);
    fItems = new QListWidget(this);
    // A multiple selection mode is needed for selectAll to have an effect.
    fItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(fItems);
    fSelectAll = new QCheckBox(QCoreApplication::translate("Kestrova", "Select all"), this);
    fSelectAll->setTristate(false);
    layout->addWidget(fSelectAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A click of the user: the check state decides; the grayed state is never clicked into.
    connect(fSelectAll, &QCheckBox::clicked, this, [this](bool iChecked) {
        fSelectAll->setTristate(false);
        fSelectAll->setCheckState(iChecked ? Qt::Checked : Qt::Unchecked);
        if (iChecked)
            fItems->selectAll();
        else
            fItems->clearSelection();
    });
    connect(fItems, &QListWidget::itemSelectionChanged, this, [this] { ShowSelectionState(); });
    resize(520, 420);
}

TSelectItems2Form::~TSelectItems2Form() = default;

void TSelectItems2Form::SetItems(const QStringList& iItems)
{
    fItems->clear();
    fItems->addItems(iItems);
    // Called directly, so the box is right even if refilling the list emits no selection signal.
    ShowSelectionState();
}

bool TSelectItems2Form::GetSelected(int iIndex) const
{
    const QListWidgetItem* item = fItems->item(iIndex);
    // A row outside the list has no item and counts as not selected.
    return item && item->isSelected();
}

void TSelectItems2Form::SelectAll()
{
    fItems->selectAll();
    ShowSelectionState();
}

void TSelectItems2Form::ShowSelectionState()
{
    const int selected = static_cast<int>(fItems->selectedItems().size());
    // Keeps the box from emitting signals for a state set by code and not by the user.
    const QSignalBlocker blocker(fSelectAll);
    // Of 5 rows, 2 selected gray the box, 5 check it and 0 uncheck it. An empty list also ends up
    // unchecked, because 0 equals its count but is not above 0.
    if (selected > 0 && selected < fItems->count()) {
        fSelectAll->setTristate(true);
        fSelectAll->setCheckState(Qt::PartiallyChecked);
    } else {
        fSelectAll->setTristate(false);
        fSelectAll->setCheckState(selected > 0 ? Qt::Checked : Qt::Unchecked);
    }
}
