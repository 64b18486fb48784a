/*
 * Shared building blocks for dialogs: the OK/Cancel row, a name and description page, filter
 * grids, subplaylist choices, folder trees and item edits with a clear button. The functions keep
 * no state of their own; what they create belongs to the Qt parent, and out parameters hand back
 * the widgets the caller needs. An item edit pairs its text with a clear action that is found
 * again by its object name, so DisplayItemInEdit and ClearItemEdit can keep the two in step.
 */
#include "DB/GUI/Forms/DBDialogTools.h"

#include "DB/DBTools.h"
#include "Foundation/StringsAdapter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QBoxLayout>
#include <QTreeWidget>

namespace {

const char* const cClearActionName = "ItemEditClear";

// Adds the subfolders of iNode depth first, each with its ID under Qt::UserRole. iNode itself gets
// no item, so the root passed by FillFolderTree does not appear. oSelected is left alone when no
// ID matches, and the last match wins when several do.
void AddFolders(QTreeWidget* iTree, QTreeWidgetItem* iParent, const TDBFolderTreeNode& iNode, const QString& iSelectID,
                bool iDisableSmartFolders, QTreeWidgetItem*& oSelected)
{
    for (const std::unique_ptr<TDBFolderTreeNode>& folder : iNode.Subfolders) {
        auto* item = iParent ? new QTreeWidgetItem(iParent) : new QTreeWidgetItem(iTree);
        item->setText(0, folder->Name);
        item->setData(0, Qt::UserRole, folder->ID);
        // Only the smart folder's own item is disabled by these flags; its subfolders are still
        // added and judged by their own kind.
        if (iDisableSmartFolders && folder->IsSmartFolder)
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        if (folder->ID == iSelectID)
            oSelected = item;
        AddFolders(iTree, item, *folder, iSelectID, iDisableSmartFolders, oSelected);
    }
}

} // namespace

QPushButton* AddOKCancelButtons(QDialog* iDialog, QBoxLayout* iLayout)
{
    auto* buttons = new QDialogButtonBox(iDialog);
    QPushButton* ok = buttons->addButton(QCoreApplication::translate("Kestrova", "OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QCoreApplication::translate("Kestrova", "Cancel"), QDialogButtonBox::RejectRole);
    iLayout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, iDialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, iDialog, &QDialog::reject);
    return ok;
}

// Builds on the plain overload and swaps what OK does: iOnOK runs instead of accept, so the dialog
// stays open unless iOnOK closes it. Cancel still rejects.
QPushButton* AddOKCancelButtons(QDialog* iDialog, QBoxLayout* iLayout, std::function<void()> iOnOK)
{
    QPushButton* ok = AddOKCancelButtons(iDialog, iLayout);
    // The button box made the OK button as its own child, so the parent is that box and the cast
    // holds.
    auto* box = static_cast<QDialogButtonBox*>(ok->parent());
    QObject::disconnect(box, &QDialogButtonBox::accepted, iDialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::accepted, iDialog, std::move(iOnOK));
    return ok;
}

void AddNameDescriptionPage(QTabWidget* iPages, QLineEdit*& oName, QLineEdit*& oDescription)
{
    auto* general = new QWidget(iPages);
    auto* form = new QFormLayout(general);
    oName = new QLineEdit(general);
    oName->setObjectName(QStringLiteral("edName"));
    oDescription = new QLineEdit(general);
    oDescription->setObjectName(QStringLiteral("edDescription"));
    form->addRow(QCoreApplication::translate("Kestrova", "Name:"), oName);
    form->addRow(QCoreApplication::translate("Kestrova", "Description:"), oDescription);
    iPages->addTab(general, QCoreApplication::translate("Kestrova", "General"));
}

void FillAttributeFilterGrid(QTableWidget* iGrid, const QStringList& iNames, const IStrings* iFilters)
{
    iGrid->setRowCount(int(iNames.size()));
    for (int row = 0; row < iNames.size(); ++row) {
        auto* name = new QTableWidgetItem(iNames[row]);
        // Names are fixed; only the value column can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        iGrid->setItem(row, 0, name);
        // Without a filter list the values start empty, but the cells exist all the same.
        iGrid->setItem(row, 1, new QTableWidgetItem(iFilters ? iFilters->GetValue(iNames[row]) : QString()));
    }
}

void FillSubPlaylistComboBox(const TDBSubPlaylistInfoArray& iSubPlaylists, QComboBox* iComboBox, int iIndex)
{
    for (const TDBSubPlaylistInfo& subPlaylist : iSubPlaylists)
        iComboBox->addItem(subPlaylist.Name);
    const int count = iComboBox->count();
    // The upper bound is count, not count - 1, so that an index past the end means no choice: with
    // 3 entries, 5 becomes 3 and then -1, while -2 becomes 0. An empty box also ends at -1.
    const int index = std::clamp(iIndex, 0, count);
    iComboBox->setCurrentIndex(index < count ? index : -1);
}

QWidget* SubPlaylistChoiceGroup(QWidget* iParent, const QString& iCaption,
                                const TDBSubPlaylistInfoArray& iSubPlaylists, int iIndex, QComboBox*& oComboBox)
{
    auto* group = new QGroupBox(iCaption, iParent);
    auto* layout = new QHBoxLayout(group);
    oComboBox = new QComboBox(group);
    layout->addWidget(oComboBox);
    for (const TDBSubPlaylistInfo& subPlaylist : iSubPlaylists)
        oComboBox->addItem(subPlaylist.Name);
    // Clamping needs a non-empty range, hence the check. Unlike in FillSubPlaylistComboBox, an
    // index past the end picks the last entry: 5 of 3 gives 2.
    if (oComboBox->count() > 0)
        oComboBox->setCurrentIndex(std::clamp(iIndex, 0, int(oComboBox->count()) - 1));
    // With one subplaylist there is nothing to choose, so the group is hidden, yet the combo box
    // still has index 0 for the caller to read.
    group->setVisible(oComboBox->count() > 1);
    return group;
}

void FillFolderTree(QTreeWidget* iTree, const TDBFolderTreeNode& iRoot, const QString& iSelectID,
                    bool iDisableSmartFolders)
{
    QTreeWidgetItem* selected = nullptr;
    AddFolders(iTree, nullptr, iRoot, iSelectID, iDisableSmartFolders, selected);
    if (!selected)
        return;
    // Opens the ancestors only; the selected folder itself keeps its state.
    for (QTreeWidgetItem* parent = selected->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    iTree->scrollToItem(selected, QAbstractItemView::PositionAtCenter);
    iTree->setCurrentItem(selected);
    selected->setSelected(true);
}

QAction* ItemEditClearAction(QLineEdit* iEdit)
{
    // A repeated call returns the action already in the edit, so callers can ask for it at any
    // time without adding a second button.
    if (auto* action = iEdit->findChild<QAction*>(QLatin1String(cClearActionName)))
        return action;
    auto* action = iEdit->addAction(iEdit->style()->standardIcon(QStyle::SP_LineEditClearButton),
                                    QLineEdit::TrailingPosition);
    action->setObjectName(QLatin1String(cClearActionName));
    // Hidden until DisplayItemInEdit puts an item into the edit.
    action->setVisible(false);
    return action;
}

void DisplayItemInEdit(IDBAccess* iAccess, QLineEdit* iEdit, const QString& iID)
{
    if (iID.isEmpty()) {
        iEdit->clear();
        ItemEditClearAction(iEdit)->setVisible(false);
        return;
    }
    iEdit->setText(FormatItemIDAndTitle(iAccess, iID));
    ItemEditClearAction(iEdit)->setVisible(true);
}

void ClearItemEdit(IDBAccess* iAccess, QLineEdit* iEdit, QString& ioID)
{
    // The caller's ID is emptied first, so the call below takes the empty branch, which clears the
    // text, hides the clear action and does not use iAccess.
    ioID.clear();
    DisplayItemInEdit(iAccess, iEdit, ioID);
}

QLabel* WrappedNote(const QString& iText, QWidget* iParent)
{
    auto* label = new QLabel(iText, iParent);
    label->setWordWrap(true);
    return label;
}
