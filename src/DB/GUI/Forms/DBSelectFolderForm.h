#pragma once

// "Select Folder": the library's folder tree (not owned) with a folder
// preselected; OK (or a double click) needs a focused folder and, when smart
// folders are refused, one that is no smart folder. The window's place is
// kept in "position"/"DBSelectFolder".

#include "DB/GUI/Forms/BaseDBAccessForm.h"

class QPushButton;
class QTreeWidget;
class TDBFolderTreeNode;

class TDBSelectFolderForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSelectFolderForm, TBaseDBAccessForm)

public:
    TDBSelectFolderForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDBAccess,
                        const TDBFolderTreeNode* iFolders, const QString& iSelectedFolder, bool iDisableSmartFolders);
    ~TDBSelectFolderForm() override;

    // The focused folder's ID; empty without one.
    QString SelectedFolder() const;
    QTreeWidget* FolderTree() const { return fFolderTree; }
    QPushButton* OKButton() const { return fOK; }
    // Accepts only while OK is enabled.
    void TryAccept();

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateOKState();

    const TDBFolderTreeNode* const fFolders;
    const QString fSelectedFolderID;
    const bool fDisableSmartFolders;
    QTreeWidget* fFolderTree = nullptr;
    QPushButton* fOK = nullptr;
};
