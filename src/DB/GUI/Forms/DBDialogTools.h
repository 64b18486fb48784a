#pragma once

// Routines the database dialogs share: a sub-playlist combo box, a folder
// tree, and the edit fields that show an item reference ("ID: title") with
// a clear button. GUI thread.

#include "DB/DBTypes.h"

#include "Foundation/Exceptions.h"
#include "GUI/Windows/FormContext.h"

#include <QString>

#include <functional>

class IDBAccess;
class IStrings;
class QAction;
class QBoxLayout;
class QDialog;
class QPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QWidget;
class QTreeWidget;
class TDBFolderTreeNode;

// A word-wrapped note of a settings page.
QLabel* WrappedNote(const QString& iText, QWidget* iParent);

// "OK" (the default button, accepting) and "Cancel" (rejecting) below the
// dialog's controls; the OK button.
QPushButton* AddOKCancelButtons(QDialog* iDialog, QBoxLayout* iLayout);
// The same with OK running iOnOK instead of accepting (it accepts itself
// when the input is good).
QPushButton* AddOKCancelButtons(QDialog* iDialog, QBoxLayout* iLayout, std::function<void()> iOnOK);

// The value iKey of a form context as interface I; EListError "Item not
// found: <key>" when the context lacks it or holds another kind.
template <class I>
TRef<I> RequiredContextValue(IInterface* iContext, const QString& iKey)
{
    const TRef<I> value = TFormContext::ValueOf<I>(iContext, iKey);
    if (!value)
        throw EListError(QStringLiteral("Item not found: %1").arg(iKey));
    return value;
}

// The "General" page of a template editor: "Name:" and "Description:".
void AddNameDescriptionPage(QTabWidget* iPages, QLineEdit*& oName, QLineEdit*& oDescription);

// The rows of an attribute filter grid: the names (read-only) and their
// filters from iFilters.
void FillAttributeFilterGrid(QTableWidget* iGrid, const QStringList& iNames, const IStrings* iFilters);

// Appends the names in order, then selects iIndex clamped to 0 ... count:
// a negative index selects the first entry, one at or past the end nothing.
void FillSubPlaylistComboBox(const TDBSubPlaylistInfoArray& iSubPlaylists, QComboBox* iComboBox, int iIndex);
// A group titled iCaption around a combo of the sub-playlists with iIndex
// selected, clamped to the list; the group is hidden unless there are two
// or more to choose from.
QWidget* SubPlaylistChoiceGroup(QWidget* iParent, const QString& iCaption,
                                const TDBSubPlaylistInfoArray& iSubPlaylists, int iIndex, QComboBox*& oComboBox);

// The subfolders of iRoot, depth first, each below its parent; an item's
// Qt::UserRole holds its folder ID. With iDisableSmartFolders smart folders
// are shown but cannot be selected. The folder iSelectID (the last match)
// is expanded to, scrolled to the middle, selected and made current.
void FillFolderTree(QTreeWidget* iTree, const TDBFolderTreeNode& iRoot, const QString& iSelectID,
                    bool iDisableSmartFolders);

// The clear button of an item edit; made on first use, hidden at first.
QAction* ItemEditClearAction(QLineEdit* iEdit);
// Non-empty ID: "ID: title" and the clear button shown; empty: both cleared.
void DisplayItemInEdit(IDBAccess* iAccess, QLineEdit* iEdit, const QString& iID);
// Empties ioID and shows it.
void ClearItemEdit(IDBAccess* iAccess, QLineEdit* iEdit, QString& ioID);
