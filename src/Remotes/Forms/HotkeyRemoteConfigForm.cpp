/*
 * Keeps a list of shortcuts with their commands in a two-column table that is itself the working
 * copy. Column 0 holds the shortcut as text and, under a private role, its code; column 1 holds a
 * combo box with the command. DoLoad and AddHotkey both build rows through AppendRow,
 * DeleteSelected takes one out, and DoSave reads the table from top to bottom into a new list for
 * the remote. Adding and deleting alone do not touch the remote.
 */
#include "Remotes/Forms/HotkeyRemoteConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Devices/HotkeyRemotes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The code is kept beside the displayed text, so it need not be parsed back from it.
constexpr int cShortCutRole = Qt::UserRole + 1;

} // namespace

KV_DEFINE_CLASS(TBaseHotkeyRemoteConfigForm, [](TClassInfoBuilder<TBaseHotkeyRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseHotkeyRemote::InterfaceID()));
})

TBaseHotkeyRemoteConfigForm::TBaseHotkeyRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Hotkey Configuration"));
    auto* page = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(page);
    auto* hotkeys = new QGroupBox(Translated("Hotkeys"), page);
    auto* hotkeysLayout = new QVBoxLayout(hotkeys);
    fKeys = new QTableWidget(0, 2, hotkeys);
    fKeys->setHorizontalHeaderLabels({Translated("Shortcut"), Translated("Command")});
    fKeys->horizontalHeader()->setStretchLastSection(true);
    fKeys->verticalHeader()->hide();
    fKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    fKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    hotkeysLayout->addWidget(fKeys);
    fDeleteButton = new QPushButton(Translated("Delete"), hotkeys);
    hotkeysLayout->addWidget(fDeleteButton, 0, Qt::AlignRight);
    layout->addWidget(hotkeys);
    auto* add = new QGroupBox(Translated("Add Hotkey"), page);
    auto* addLayout = new QHBoxLayout(add);
    addLayout->addWidget(new QLabel(Translated("Shortcut:"), add));
    fHotkeyEdit = new QKeySequenceEdit(add);
    addLayout->addWidget(fHotkeyEdit, 1);
    fAddButton = new QPushButton(Translated("Add"), add);
    addLayout->addWidget(fAddButton);
    layout->addWidget(add);
    MainTabs()->insertTab(0, page, Translated("Hotkeys"));
    MainTabs()->setCurrentIndex(0);
    connect(fAddButton, &QPushButton::clicked, this, [this] { AddHotkey(); });
    connect(fDeleteButton, &QPushButton::clicked, this, [this] { DeleteSelected(); });
}

TBaseHotkeyRemoteConfigForm::~TBaseHotkeyRemoteConfigForm() = default;

TShortCut TBaseHotkeyRemoteConfigForm::RowShortCut(int iRow) const
{
    // Needs an existing row; its key item is there because AppendRow is what creates rows.
    return static_cast<TShortCut>(fKeys->item(iRow, 0)->data(cShortCutRole).toInt());
}

QString TBaseHotkeyRemoteConfigForm::RowCommand(int iRow) const
{
    const auto* command = qobject_cast<QComboBox*>(fKeys->cellWidget(iRow, 1));
    return command ? command->currentText() : QString();
}

void TBaseHotkeyRemoteConfigForm::AppendRow(TShortCut iShortCut, const QString& iCommand)
{
    const int row = fKeys->rowCount();
    // The row must exist before setItem and setCellWidget can fill it.
    fKeys->insertRow(row);
    auto* key = new QTableWidgetItem(ShortCutToText(iShortCut));
    key->setData(cShortCutRole, int(iShortCut));
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    fKeys->setItem(row, 0, key);
    auto* command = new QComboBox(fKeys);
    command->setEditable(true);
    command->setMaxVisibleItems(24);
    command->addItems(CommandList()->ToStringArray());
    // Set after the items, since adding them to an empty box selects the first. A command outside
    // the catalogue stays as free text.
    command->setCurrentText(iCommand);
    fKeys->setCellWidget(row, 1, command);
}

void TBaseHotkeyRemoteConfigForm::AddHotkey()
{
    const QKeySequence sequence = fHotkeyEdit->keySequence();
    // Only the first key combination of the sequence counts: Ctrl+K, Ctrl+C gives Ctrl+K. The
    // empty test guards the access to element 0, and a code of 0 is treated as no key.
    const TShortCut shortCut =
        sequence.isEmpty() ? TShortCut(0)
                           : ShortCutFromQtKey(sequence[0].key(), int(sequence[0].keyboardModifiers()));
    if (shortCut == 0) {
        QMessageBox::information(this, windowTitle(), Translated("Select a key first."));
        return;
    }
    for (int row = 0; row < fKeys->rowCount(); ++row) {
        // Compares codes, so adding cannot create a second row for a shortcut; the row found keeps
        // its command.
        if (RowShortCut(row) == shortCut) {
            fKeys->selectRow(row);
            fKeys->setFocus();
            return;
        }
    }
    AppendRow(shortCut, QString());
    fKeys->selectRow(fKeys->rowCount() - 1);
    fKeys->setFocus();
}

void TBaseHotkeyRemoteConfigForm::DeleteSelected()
{
    // This is -1 when there is no current cell, as in an empty table.
    const int row = fKeys->currentRow();
    if (row >= 0)
        fKeys->removeRow(row);
}

void TBaseHotkeyRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    // Loading again replaces the rows instead of adding to them.
    fKeys->setRowCount(0);
    const TRef<IStrings> shortcuts = QueryForced<IBaseHotkeyRemote>(iObject)->GetShortcuts();
    // An entry is a command text with the shortcut's code as its data, the same pairing DoSave
    // writes; AppendRow takes the two the other way round.
    for (int index = 0; index < shortcuts->GetCount(); ++index)
        AppendRow(static_cast<TShortCut>(shortcuts->GetData(index)), shortcuts->GetItem(index));
}

void TBaseHotkeyRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IStrings> shortcuts = MakeRef<TStringsAdapter>();
    // Table order becomes list order, and a row whose command is still empty is passed on too.
    for (int row = 0; row < fKeys->rowCount(); ++row)
        shortcuts->AddObject(RowCommand(row), RowShortCut(row));
    QueryForced<IBaseHotkeyRemote>(iObject)->SetShortcuts(shortcuts.Get());
}
