#pragma once

// Routines the database dialogs share: a sub-playlist combo box, a folder
// tree, and the edit fields that show an item reference ("ID: title") with
// a clear button. GUI thread.

#include "DB/DBTypes.h"

#include <QString>

class IDBAccess;
class QAction;
class QBoxLayout;
class QDialog;
class QPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class QTreeWidget;
class TDBFolderTreeNode;

// A word-wrapped note of a settings page.
QLabel* WrappedNote(const QString& iText, QWidget* iParent);

// "OK" (the default button, accepting) and "Cancel" (rejecting) below the
// dialog's controls; the OK button.
QPushButton* AddOKCancelButtons(QDialog* iDialog, QBoxLayout* iLayout);

// Appends the names in order, then selects iIndex clamped to 0 ... count:
// a negative index selects the first entry, one at or past the end nothing.
void FillSubPlaylistComboBox(const TDBSubPlaylistInfoArray& iSubPlaylists, QComboBox* iComboBox, int iIndex);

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
