#pragma once

// "Import Settings": the dialog registered for the import settings of a
// library (IDBImportSettings): the storage and subfolder files are copied
// to, the transcoding, the item type, what happens to a file that exists
// and the import tasks. The encoder settings are edited on a working copy
// that reaches the object only on OK (or Apply).
//
// The subfolder stays inside its storage: a picked folder outside the
// storage's location and typed text that is absolute or climbs with ".."
// are refused, so an import never writes outside the storage.
//
// The database comes from the context value "DBAccess". GUI thread only.

#include "DB/DBAccessIntf.h"
#include "GUI/BaseConfigForm.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TDBImportSettingsConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBImportSettingsConfigForm, TBaseConfigForm)

public:
    TDBImportSettingsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBImportSettingsConfigForm() override;

    // "...": the folder dialog over the storage; the choice less the
    // storage's location becomes the subfolder.
    void SelectSubfolder();
    // "Edit...": the encoder settings' own dialog on the working copy.
    void EditTranscodeSettings();

    // The empty text when iSubfolder may be used below the storage, else
    // why not.
    static QString CheckSubfolder(const QString& iSubfolder);

    // The folder dialog titled "Select target directory" from iStart,
    // rooted at iRoot; empty on Cancel. Replaceable by tests.
    static std::function<QString(QWidget* iParent, const QString& iRoot, const QString& iStart)> ChooseFolder;
    // The encoder settings' dialog; true on OK. Replaceable by tests.
    static std::function<bool(TDBImportSettingsConfigForm& iForm, IFileEncoderSettings* iSettings)>
        EditEncoderSettings;
    // Shows a refusal (a message box). Replaceable by tests.
    static std::function<void(QWidget* iParent, const QString& iMessage)> ShowError;

    QComboBox* StorageCombo() const { return cbStorage; }
    QLineEdit* SubfolderEdit() const { return edStorageSubfolder; }
    QPushButton* SubfolderButton() const { return btnStorageSubfolder; }
    QComboBox* TranscodeConditionCombo() const { return cbTranscodeCondition; }
    QLabel* TargetFormatLabel() const { return lblTargetFormat; }
    QPushButton* EditTargetFormatButton() const { return btnEditTargetFormat; }
    QComboBox* ItemTypeCombo() const { return cbItemType; }
    QComboBox* OverwritePolicyCombo() const { return cbOverwritePolicy; }
    QListWidget* ImportTasksList() const { return clbImportTasks; }
    IFileEncoderSettings* WorkingTranscodeSettings() const { return fTranscodeSettings.Get(); }
    QString CurrentStorageLocation() const { return fCurrentStorageLocation; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void ValidateInput(QString& oMessage, QWidget*& oControl) override;

private:
    void StorageChanged();
    void ShowSummary();

    TRef<IDBAccess> fDBAccess;
    TDBStorageInfoArray fStorages;
    QString fCurrentStorageLocation;
    TRef<IFileEncoderSettings> fTranscodeSettings;

    QComboBox* cbStorage = nullptr;
    QLineEdit* edStorageSubfolder = nullptr;
    QPushButton* btnStorageSubfolder = nullptr;
    QComboBox* cbTranscodeCondition = nullptr;
    QLabel* lblTargetFormat = nullptr;
    QPushButton* btnEditTargetFormat = nullptr;
    QComboBox* cbItemType = nullptr;
    QComboBox* cbOverwritePolicy = nullptr;
    QListWidget* clbImportTasks = nullptr;
};
