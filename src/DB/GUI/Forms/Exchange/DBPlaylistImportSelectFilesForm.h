#pragma once

// "Import Playlist Contents": the playlist files of another system to turn
// into hour playlists of the database, the format that reads them (any
// registered playlist importer, one entry per filter line), whether a file
// holds a day or an hour, and how a day file is cut into hours. The choices
// are kept in "preferences", "DBPlaylistImport" when the dialog closes with OK.
//
// GUI thread only.

#include "GUI/Tools/PlaylistDialogs.h"
#include "GUI/Windows/BaseInstanceForm.h"
#include "Playlist/Importers/PlaylistImportTypes.h"

#include <QList>
#include <QStringList>

class IFactoryClass;
class IPlaylistImporter;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TDBPlaylistImportSelectFilesForm : public TBaseInstanceForm
{
    KV_CLASS(TDBPlaylistImportSelectFilesForm, TBaseInstanceForm)

public:
    TDBPlaylistImportSelectFilesForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBPlaylistImportSelectFilesForm() override;

    // The chosen files in the order the dialog gave them.
    QStringList GetFilenames() const { return fFilenames; }
    // A new importer of the chosen entry's class with the dialog's hour
    // split; raises EMessage "Invalid file format." without a valid entry.
    TRef<IPlaylistImporter> GetImporter() const;
    TPlaylistImportStyle GetImportStyle() const;

    // "Select...": the multi-file open dialog over every importer's filters.
    void SelectFiles();
    // The open dialog "Select..." runs (default the standard one).
    TFileDialogRunner OpenDialog;

    QListWidget* Files() const { return fFiles; }
    QPushButton* SelectButton() const { return fSelect; }
    QLabel* FileFormat() const { return fFileFormat; }
    QComboBox* StyleBox() const { return fStyle; }
    QComboBox* SplitModeBox() const { return fSplitMode; }
    QLineEdit* SplitParameter() const { return fSplitParameter; }
    QPushButton* OKButton() const { return fOK; }

    void accept() override;

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateControls();

    // One importer class per filter entry, in factory order.
    QList<TRef<IFactoryClass>> fImporters;
    QStringList fFilters;
    QStringList fFilenames;
    // 1-based, as the open dialog counts; 0 before any choice.
    int fFilterIndex = 0;
    bool fFirstShow = true;
    QListWidget* fFiles = nullptr;
    QPushButton* fSelect = nullptr;
    QLabel* fFileFormat = nullptr;
    QComboBox* fStyle = nullptr;
    QComboBox* fSplitMode = nullptr;
    QLineEdit* fSplitParameter = nullptr;
    QPushButton* fOK = nullptr;
};
