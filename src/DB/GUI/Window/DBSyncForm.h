#pragma once

// "Synchronize Storage": compares one local storage folder with the
// library. The left list holds the files no item points to, the right one
// the items whose file is gone; new files are imported as items, items of
// missing files deleted, a renamed file joined with its old item by hand,
// or all renamed files repaired through "Compare Filenames". The window is
// modeless, frees itself when closed and tells OnRelease before it goes.
// GUI thread only; the access calls are synchronous.

#include "DB/DBTools.h"
#include "DB/DBTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Window/FuzzyCompareFilenamesForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TDBAccess;

class TDBSyncForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSyncForm, TBaseDBAccessForm)

public:
    TDBSyncForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDatabase,
                const QString& iStorageID);
    ~TDBSyncForm() override;

    QString StorageID() const { return fStorageID; }
    QString PreferencesSection() const { return fPreferencesSection; }

    // What the window asks and shows, replaceable by tests.
    std::function<bool(const QString& iQuestion)> AskYesNo;
    std::function<void(const QString& iMessage)> ShowMessage;
    // Runs "Compare Filenames"; true on OK.
    std::function<bool(TFuzzyCompareFilenamesForm& iForm)> RunCompare;
    std::function<void(TDBSyncForm*)> OnRelease;

    void Scan();
    void ImportSelected();
    void DeleteSelectedMissing();
    void JoinSelected();
    void AutoRepair();
    void UpdateButtons();

    QListWidget* NewFiles() const { return fNewFiles; }
    QListWidget* MissingFiles() const { return fMissingFiles; }
    QPushButton* ImportButton() const { return fImport; }
    QPushButton* DeleteButton() const { return fDelete; }
    QPushButton* JoinButton() const { return fJoin; }
    QPushButton* AutoRepairButton() const { return fAutoRepair; }
    QLabel* StatusText() const { return fStatus0; }
    QCheckBox* PreserveFolderStructure() const { return fPreserveFolderStructure; }
    QComboBox* ItemType() const { return fItemType; }
    QString Folder() const { return fFolder; }

protected:
    void showEvent(QShowEvent* iEvent) override;
    void closeEvent(QCloseEvent* iEvent) override;

private:
    TDBAccess& Access() const;
    void AddRow(QListWidget* iList, const TDBSyncItem& iItem, bool iMissing);
    static TDBSyncItem RowItem(const QListWidget* iList, int iRow);
    void Join(int iNewRow, int iMissingRow);
    void WriteSettings();
    void ChooseFolder();
    void ShowNewFileError(int iRow);
    bool Ask(const QString& iQuestion);
    void Show(const QString& iMessage);

    QString fStorageID;
    QString fStorageDir;
    QString fPreferencesSection;
    QString fFolder;
    TDBFolderInfoArray fFoldersArray;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    TFileImportTasks fFileImportTasks;
    bool fEnableControls = false;
    bool fFirstShow = true;
    bool fReleased = false;

    QListWidget* fNewFiles = nullptr;
    QListWidget* fMissingFiles = nullptr;
    QPushButton* fImport = nullptr;
    QPushButton* fDelete = nullptr;
    QPushButton* fJoin = nullptr;
    QPushButton* fAutoRepair = nullptr;
    QComboBox* fItemType = nullptr;
    QLineEdit* fFolderName = nullptr;
    QCheckBox* fPreserveFolderStructure = nullptr;
    QPushButton* fImportTasks = nullptr;
    QCheckBox* fNewSelectAll = nullptr;
    QCheckBox* fMissingSelectAll = nullptr;
    QLabel* fStatus0 = nullptr;
    QLabel* fStatus1 = nullptr;
    QProgressBar* fProgress = nullptr;
};
