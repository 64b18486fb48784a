#pragma once

// The settings dialog base of database back ends ("Configure Database"):
// a tab widget whose last page "Advanced" holds the custom caption
// (edCustomCaption, linked to "CustomCaption"). Descendants add their pages
// with AddPage (they come before "Advanced") and link their controls to the
// object's settings by name (edFilename to "Filename"); their DoLoad and
// DoSave call the base's first. Chosen for objects that support IDatabase.

#include "GUI/BaseConfigForm.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

class TBaseDatabaseConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseDatabaseConfigForm, TBaseConfigForm)

public:
    TBaseDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDatabaseConfigForm() override;

    QTabWidget* Pages() const { return fPages; }
    QLineEdit* CustomCaptionEdit() const { return edCustomCaption; }
    // The dialog's own OK button (below the pages).
    QPushButton* DialogOKButton() const { return fDialogOKButton; }

protected:
    // Inserts iPage titled iTitle before "Advanced".
    void AddPage(QWidget* iPage, const QString& iTitle);

private:
    QTabWidget* fPages = nullptr;
    QLineEdit* edCustomCaption = nullptr;
    QPushButton* fDialogOKButton = nullptr;
};
