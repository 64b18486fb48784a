#pragma once

// The dialog of the Nexus database: which server connection and station it
// shows (chosen among the Nexus module's connections with "Select..."), its
// options, where item metadata comes from (the server, or another database
// of the program that is never the one being edited), versions, the log
// note prefixes of advertising and external content, region suffixes and
// colours. The advertising import settings are edited on a copy that only
// OK assigns. GUI thread only.

#include "GUI/BaseDatabaseConfigForm.h"

#include <functional>

class IPlaylistImportSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TSelectItemForm;

class TNexusDatabaseConfigForm : public TBaseDatabaseConfigForm
{
    KV_CLASS(TNexusDatabaseConfigForm, TBaseDatabaseConfigForm)

public:
    TNexusDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNexusDatabaseConfigForm() override;

    // "Select...": the module's connections offered in a "Select Nexus
    // API" list; iShow runs the dialog (tests answer it).
    void SelectNexusAPI(const std::function<int(TSelectItemForm&)>& iShow = {});
    // "..." of the advertising import: its dialog on the copy.
    void EditAdImport();

    QString NexusURL() const { return fNexusURL; }
    QString NexusStation() const { return fNexusStation; }
    QLineEdit* NexusAPIText() const { return edNexusAPI; }
    QPushButton* SelectButton() const { return btnSelect; }
    QListWidget* OptionsList() const { return lbOptions; }
    QComboBox* MetadataSourceBox() const { return cbMetadataSource; }
    QComboBox* DatabaseBox() const { return cbDatabase; }
    QLabel* AdImportSummary() const { return lbAdImport; }
    QTableWidget* RegionTable() const { return tbRegions; }
    QPlainTextEdit* ColorsEdit() const { return edColors; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildLibraryPage();
    QWidget* BuildContentPage();
    QWidget* BuildColorsPage();
    void ShowNexusAPI();

    QString fNexusURL;
    QString fNexusStation;
    TRef<IPlaylistImportSettings> fAdImport;

    QLineEdit* edNexusAPI = nullptr;
    QPushButton* btnSelect = nullptr;
    QListWidget* lbOptions = nullptr;
    QComboBox* cbMetadataSource = nullptr;
    QComboBox* cbDatabase = nullptr;
    QLineEdit* edMetadataDatabaseID = nullptr;
    QLineEdit* edMetadataDatabaseIDRegEx = nullptr;
    QLineEdit* edVersionAttribute = nullptr;
    QLineEdit* edDefaultVersion = nullptr;
    QLineEdit* edAdvertisingLogNotePrefix = nullptr;
    QLabel* lbAdImport = nullptr;
    QPushButton* btnAdImport = nullptr;
    QLineEdit* edExternalContentLogNotePrefix = nullptr;
    QLineEdit* edExternalContentDirectory = nullptr;
    QPushButton* btnExternalContentDirectory = nullptr;
    QTableWidget* tbRegions = nullptr;
    QPlainTextEdit* edColors = nullptr;
};
