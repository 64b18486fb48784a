#pragma once

// TAutoFileContainerEditPlaylistItemPageForm ("Container"): where an
// automatic file container takes its files from (folder, name pattern,
// sort key and order), how many and how old they may be (0 for no limit,
// shown empty), and the import tasks run on files it does not know yet.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TAutoFileContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TAutoFileContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TAutoFileContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAutoFileContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    // The folder dialog "..." asks (start folder; empty when cancelled).
    std::function<QString(const QString&)> ChooseFolder;
    void SelectFolder();

    QLineEdit* FolderEdit() const { return edFolder; }
    QLineEdit* PatternEdit() const { return edPattern; }
    QComboBox* SortKeyCombo() const { return cbSortKey; }
    QComboBox* SortOrderCombo() const { return cbSortOrder; }
    QLineEdit* ItemCountEdit() const { return edItemCount; }
    QLineEdit* MaxAgeEdit() const { return edMaxAge; }
    QListWidget* ImportTasksList() const { return lbImportTasks; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;

private:
    QLineEdit* edFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QLineEdit* edPattern = nullptr;
    QComboBox* cbSortKey = nullptr;
    QComboBox* cbSortOrder = nullptr;
    QLineEdit* edItemCount = nullptr;
    QLineEdit* edMaxAge = nullptr;
    QListWidget* lbImportTasks = nullptr;
};
