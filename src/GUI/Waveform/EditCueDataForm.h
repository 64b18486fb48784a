#pragma once

// TEditCueDataForm: the page that edits an item's cue data: the markers in
// a cue data list view with Add (the marker kinds users may add), Configure
// and Remove, and "Import..." (with the drop-down entry "Cue Sheet...")
// that appends the track markers of a CUE sheet or of an audio editor's
// marker CSV. The file is read into a list of its own first, so a file that
// cannot be read raises its reader's error and the edited list stays as it
// was. When the list already holds track markers the user chooses between
// replacing them (Yes), keeping them beside the new ones (No) and leaving
// the list alone (Cancel).
//
// GUI thread only.

#include "Foundation/MessageDialogEx.h"
#include "GUI/Config/BaseListConfigPageForm.h"

#include <functional>

class ICueData;
class QAction;
class QToolButton;
class TCueDataTreeView;

class TEditCueDataForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditCueDataForm, TBaseListConfigPageForm)

public:
    // The file to import, empty for none (the open dialog by default).
    using TChooseFile = std::function<QString()>;
    // mrYes, mrNo or mrCancel to the question (ConfirmYesNoCancel by default).
    using TAskYesNoCancel = std::function<TModalResult(const QString& iText)>;
    using TShowError = std::function<void(const QString& iMessage)>;

    TEditCueDataForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TEditCueDataForm() override;

    TCueDataTreeView* Tree();
    ICueData* CueData();

    // Asks for a file and imports it; errors are shown.
    void ImportInteractive();
    // Imports iFilename (".csv" in any case: a marker CSV, else a CUE
    // sheet) into the edited list; raises the reader's errors, and
    // EMessage without a list.
    void ImportFile(const QString& iFilename);

    QToolButton* ImportButton() const { return fImportButton; }
    QAction* CueSheetAction() const { return fCueSheetAction; }

    TChooseFile ChooseImportFile;
    TAskYesNoCancel AskYesNoCancel;
    TShowError ShowError;

private:
    QToolButton* fImportButton = nullptr;
    QAction* fCueSheetAction = nullptr;
};
