#pragma once

// "Import Preview": what a library import found, before anything is
// written. One tab lists the library items the file changes, the other the
// entries that matched no item; the user decides whether those become new
// items, in which folder and with which type. The grid starts on the
// changed items, or on the unidentified ones when nothing was changed.
//
// The three choices are kept per database ("preferences", "DBImportPreview
// <database ID>": "AddNew", "AddFolder", "AddType") and the grid's columns
// in "DBImportPreview" under the prefix "Tree"; both are stored when the
// dialog closes.
//
// GUI thread only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/PlaylistItemTypes.h"

#include <functional>
#include <memory>

class IPlaylist;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class TDBFolderTreeNode;
class TDBSelectFolderForm;
class TPreviewTextPlaylistTreeView;

class TDBImportPreviewForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBImportPreviewForm, TBaseDBAccessForm)

public:
    TDBImportPreviewForm(QWidget* iOwner, IPlaylist* iPlaylistNew, IPlaylist* iPlaylistModified, IDBAccess* iDBAccess,
                         IInterface* iContext, IInstanceData* iInstance);
    ~TDBImportPreviewForm() override;

    bool GetAddNew() const;
    // The chosen folder's ID; empty for none.
    QString GetAddFolder() const { return fFolder; }
    // pitUnknown: each new item keeps its own type.
    TPlaylistItemType GetAddType() const;

    void SetFolder(const QString& iFolderID);
    // Runs "Select Folder" (default exec()).
    std::function<int(TDBSelectFolderForm& iForm)> RunFolderPicker;

    QTabBar* Tabs() const { return fTabs; }
    TPreviewTextPlaylistTreeView* TreeView() const { return fTreeView; }
    QCheckBox* AddNewBox() const { return fAddNew; }
    QLineEdit* FolderName() const { return fFolderName; }
    QPushButton* FolderButton() const { return fFolderButton; }
    QComboBox* TypeBox() const { return fType; }
    QPushButton* OKButton() const { return fOK; }

    void done(int iResult) override;

private:
    void ShowTab(int iIndex);
    void UpdateControls();
    void ChooseFolder();
    void ReadSettings();
    void WriteSettings();

    const TRef<IPlaylist> fPlaylistModified;
    const TRef<IPlaylist> fPlaylistNew;
    TPreviewTextPlaylistTreeView* fTreeView = nullptr;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    QString fFolder;
    const QString fPreferencesSection;
    QTabBar* fTabs = nullptr;
    QCheckBox* fAddNew = nullptr;
    QLineEdit* fFolderName = nullptr;
    QPushButton* fFolderButton = nullptr;
    QComboBox* fType = nullptr;
    QPushButton* fOK = nullptr;
    bool fSettingsWritten = false;
};
