#pragma once

// The dialog of one watched folder: its path (with a directory dialog), the
// library folder new items go to (through "Select Folder"), the import
// tasks, whether the folder's own import settings apply (and a working copy
// of them, handed over only when the dialog is saved) and the options. A
// new folder asks for its directory first; cancelling that adds no folder.

#include "DB/DBAccessIntf.h"
#include "DB/DBImportSettings.h"
#include "GUI/BaseConfigForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDBFolderTreeNode;

class TDBImporterFolderConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBImporterFolderConfigForm, TBaseConfigForm)

public:
    TDBImporterFolderConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBImporterFolderConfigForm() override;

    // "Select directory" from iStart; empty on Cancel. Replaceable by tests.
    static std::function<QString(QWidget* iParent, const QString& iStart)> ChooseDirectory;
    // "Select Folder" over the folder tree from iCurrent; false on Cancel.
    static std::function<bool(TDBImporterFolderConfigForm& iForm, const QString& iCurrent, QString& oFolder)>
        ChooseDBFolder;

    QLineEdit* FolderEdit() const { return edFolder; }
    QLineEdit* DBFolderEdit() const { return edDBFolder; }
    QListWidget* ImportTasksList() const { return clbImportTasks; }
    QListWidget* OptionsList() const { return clbOptions; }
    QCheckBox* OverrideCheck() const { return cbImportSettingsOverride; }
    QPushButton* EditImportSettingsButton() const { return btnEditImportSettings; }
    QString WorkingDBFolder() const { return fDBFolder; }
    IDBImportSettings* WorkingImportSettings() const { return fImportSettings.Get(); }
    const TDBFolderTreeNode* Folders() const { return fFolders.get(); }
    IDBAccess* Database() const { return fDatabase.Get(); }

    void SelectFolder();
    void SelectDBFolder();

protected:
    bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject) override;
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateEnabled();

    TRef<IDBAccess> fDatabase;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    QString fDBFolder;
    TRef<IDBImportSettings> fImportSettings;

    QLineEdit* edFolder = nullptr;
    QLineEdit* edDBFolder = nullptr;
    QListWidget* clbImportTasks = nullptr;
    QCheckBox* cbImportSettingsOverride = nullptr;
    QPushButton* btnEditImportSettings = nullptr;
    QListWidget* clbOptions = nullptr;
};
