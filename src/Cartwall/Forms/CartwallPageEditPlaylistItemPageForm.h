#pragma once

// TCartwallPageEditPlaylistItemPageForm ("Cartwall Page"): the page of the
// item properties dialog for a cartwall page item: the page file in the
// group "Cartwall Page File", bound to the item's Filename, and "..." to
// choose it ("Open Page").
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

class TCartwallPageEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TCartwallPageEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TCartwallPageEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TCartwallPageEditPlaylistItemPageForm() override;

    // Items that are cartwall page items.
    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    QLineEdit* FilenameEdit() const { return edFilename; }
    // "...": the open dialog on the edit's file; a chosen file goes into the edit.
    void SelectFilenameClicked();

    // The open dialog (title, filter, proposed file); empty when cancelled.
    // Tests choose without a dialog.
    std::function<QString(const QString& iTitle, const QString& iFilter, const QString& iFilename)> ChooseFile;

private:
    QLineEdit* edFilename = nullptr;
    QPushButton* btnSelectFilename = nullptr;
};
