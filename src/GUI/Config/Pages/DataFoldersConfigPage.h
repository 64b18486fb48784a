#pragma once

// TDataFoldersConfigPageForm: the page "Advanced\Data Folders" (also at
// run time): the instance's root folder and its configuration folder,
// read-only, each with "Explore Folder..." that opens it in the desktop's
// file manager. The page writes nothing.

#include "GUI/BaseConfigForm.h"

#include <functional>

class QLineEdit;
class QPushButton;

class TDataFoldersConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TDataFoldersConfigPageForm, TBaseConfigPageForm)

public:
    TDataFoldersConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TDataFoldersConfigPageForm() override;

    QLineEdit* RootFolderEdit() const { return fRootFolder; }
    QLineEdit* ConfigFolderEdit() const { return fConfigFolder; }
    QPushButton* ExploreRootButton() const { return fExploreRoot; }
    QPushButton* ExploreConfigButton() const { return fExploreConfig; }

    // Opens a folder (tests catch it); the desktop's opener by default.
    std::function<void(const QString& iFolder)> OpenFolder;

private:
    QLineEdit* fRootFolder = nullptr;
    QLineEdit* fConfigFolder = nullptr;
    QPushButton* fExploreRoot = nullptr;
    QPushButton* fExploreConfig = nullptr;
};
