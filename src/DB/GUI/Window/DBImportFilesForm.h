#pragma once

// Interactive import of local audio files into a library database: the
// "Import Files" dialog confirms the files, the destination folder and the
// import settings; then every file goes in turn to the access's ImportFile
// under a progress window that lists the files. A file that fails keeps its
// message in the progress window and the run goes on; the user's abort ends
// it. The same path replaces the file of an existing item (replace mode,
// the folder fixed) and imports recorded voice tracks.

#include "DB/DBImportSettings.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <functional>
#include <memory>
#include <vector>

class IProgressIndicator;
class QLineEdit;
class QListWidget;
class QPushButton;

struct TDBImportFileTask
{
    QString LocalFilename;
    // Empty when only a file name was given.
    TRef<IFilePlaylistItem> Item;
    // The item whose file this one replaces; empty for a new item.
    QString ReplaceID;
    bool WasImported = false;
    TRef<IFilePlaylistItem> ResultItem;
};

class TDBImportFileTaskList
{
public:
    void AddFile(const QString& iFilename, const QString& iReplaceID);
    void AddFiles(const QStringList& iFilenames);
    // The item must be a file item.
    void AddItem(IPlaylistItem* iItem, const QString& iReplaceID);
    // The file-name part of every task in order.
    QStringList ToStrings() const;

    int Count() const { return int(fTasks.size()); }
    TDBImportFileTask& operator[](int iIndex) { return *fTasks[size_t(iIndex)]; }
    const TDBImportFileTask& operator[](int iIndex) const { return *fTasks[size_t(iIndex)]; }

private:
    std::vector<std::unique_ptr<TDBImportFileTask>> fTasks;
};

class TDBImportFilesForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBImportFilesForm, TBaseDBAccessForm)

public:
    TDBImportFilesForm(QWidget* iOwner, const QString& iDefaultFolder, bool iReplaceMode,
                       IDBImportSettings* iImportSettings, const TDBImportFileTaskList& iList, const QString& iStation,
                       IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBImportFilesForm() override;

    QString SelectedFolder() const { return fSelectedFolder; }
    // Another destination; the import settings follow it.
    void SetSelectedFolder(const QString& iFolder);
    // "Import": closes with OK only when the settings name a storage.
    void TryImport();

    std::function<void(const QString& iMessage)> ShowMessage;

    QListWidget* Files() const { return fFiles; }
    QLineEdit* FolderName() const { return fFolderName; }
    QPushButton* FolderSelectButton() const { return fFolderSelect; }
    QPushButton* ImportSettingsButton() const { return fImportSettingsButton; }

private:
    void ChooseFolder();

    const QString fStation;
    const bool fReplaceMode;
    QString fSelectedFolder;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    const TRef<IDBImportSettings> fImportSettings;
    QString fPreferencesSection;
    QListWidget* fFiles = nullptr;
    QLineEdit* fFolderName = nullptr;
    QPushButton* fFolderSelect = nullptr;
    QPushButton* fImportSettingsButton = nullptr;
};

// What ImportFilesInteractive meets, replaceable by tests.
struct TImportFilesInteractiveHooks
{
    // Default exec(); true on OK.
    std::function<bool(TDBImportFilesForm& iForm)> RunDialog;
    // Default a progress window listing the files that never closes by itself.
    std::function<TRef<IProgressIndicator>(QWidget* iOwner, const QString& iTitle)> CreateProgress;
};

// True when at least one file was imported; the tasks then carry
// WasImported and ResultItem. Raises "Error: Destination storage not
// specified" when the settings name no storage, and passes the user's abort on.
bool ImportFilesInteractive(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                            const QString& iDefaultFolder, bool iReplaceMode, TDBImportFileTaskList& ioList,
                            const QString& iStation, IDBAccess* iDBAccess,
                            const TImportFilesInteractiveHooks& iHooks = {});
