#pragma once

// "Folder Properties": the configuration of one library folder for one
// station: opener and closer, its own import settings, its standard
// attributes, whether it is a smart folder (content by a search query) and
// its own scheduler settings. One request reads the configuration
// ("GET /folders/<ID>/config") when the dialog is made, one writes it back
// ("PUT", the whole map) on OK; Cancel sends nothing. GUI thread only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"

#include <functional>

class IConfigValues;
class IDBImportSettings;
class IDBSmartFolderConfig;
class IItemSearchQuery;
class IStandardAttributeList;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TEditDBFolderSchedulerSettingsForm;
class TEditStandardAttributesForm;

class TDBFolderConfigForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBFolderConfigForm, TBaseDBAccessForm)

public:
    // Raises when the configuration cannot be read.
    TDBFolderConfigForm(QWidget* iOwner, const QString& iFolder, const QString& iStation, IDBAccess* iDBAccess,
                        IInterface* iContext, IInstanceData* iInstance);
    ~TDBFolderConfigForm() override;

    // True while the smart-folder page is the active one.
    bool IsSmartFolder() const;
    bool SmartFolderConfigChanged() const { return fSmartFolderConfigChanged; }

    // The map written back and the "PUT"; raises when the request fails.
    void SaveToDatabase();
    // OK: SaveToDatabase, then close; a failure is shown and the dialog stays.
    void accept() override;

    // "Turn this folder into a Smart Folder".
    void TurnIntoSmartFolder();
    // "Disable Smart Folder": asks first (Confirm, Yes/No with No preselected).
    void DisableSmartFolder();
    // The query's "Edit...": the query's dialog (EditQuery stands in for it).
    void EditSearchQuery();

    std::function<bool(const QString& iQuestion)> Confirm;
    std::function<bool(IItemSearchQuery* iQuery)> EditQuery;
    std::function<void(const QString& iMessage)> ShowError;

    QLineEdit* OpenerEdit() const { return edOpener; }
    QLineEdit* CloserEdit() const { return edCloser; }
    QCheckBox* ImportOverrideBox() const { return cbImportSettingsOverride; }
    QPushButton* ImportEditButton() const { return btnEditStationImportSettings; }
    QCheckBox* SchedulerOverrideBox() const { return cbSchedulerSettingsOverride; }
    TEditDBFolderSchedulerSettingsForm* SchedulerSettingsForm() const { return fSchedulerSettingsForm; }
    TEditStandardAttributesForm* StandardAttributesForm() const { return fStandardAttributesForm; }
    QPlainTextEdit* QueryMemo() const { return mmQuery; }
    QTabWidget* Pages() const { return fPages; }
    IStandardAttributeList* StandardAttributes() const { return fStandardAttributes.Get(); }

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildSmartFolderPage();
    QWidget* BuildSchedulerPage();
    void LoadConfig();
    void ShowQuery();
    void UpdateControls();
    bool Ask(const QString& iQuestion);

    QString fFolder;
    QString fStation;
    TRef<IConfigValues> fConfig;
    QString fOpenerID;
    QString fCloserID;
    TRef<IDBImportSettings> fImportSettings;
    TRef<IDBSmartFolderConfig> fSmartFolderConfig;
    TRef<IStandardAttributeList> fStandardAttributes;
    qint64 fOldAdvancedRotationNextIndex = 0;
    bool fSmartFolderConfigChanged = false;
    TEditStandardAttributesForm* fStandardAttributesForm = nullptr;
    TEditDBFolderSchedulerSettingsForm* fSchedulerSettingsForm = nullptr;

    QTabWidget* fPages = nullptr;
    QLineEdit* edOpener = nullptr;
    QLineEdit* edCloser = nullptr;
    QCheckBox* cbImportSettingsOverride = nullptr;
    QPushButton* btnEditStationImportSettings = nullptr;
    QStackedWidget* fSmartFolderPages = nullptr;
    QPlainTextEdit* mmQuery = nullptr;
    QCheckBox* cbSchedulerSettingsOverride = nullptr;
};

// Opens "Folder Properties" for the folder modally (load and save errors
// shown); true after OK. oSmartFolderChanged and oIsSmartFolder tell the
// caller what became of the folder (which drops the access's cached folder
// configuration after OK).
bool EditDBFolderProperties(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDBAccess,
                            const QString& iFolder, const QString& iStation, bool& oSmartFolderChanged,
                            bool& oIsSmartFolder);
