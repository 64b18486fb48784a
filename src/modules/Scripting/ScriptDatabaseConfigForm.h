#pragma once

// The settings form of a script database: the script file on the page
// "Settings" (with a file dialog of script files), the custom caption of
// the base's page "Advanced".

#include "GUI/BaseDatabaseConfigForm.h"

#include <functional>

class QLineEdit;
class QPushButton;

class TScriptDatabaseConfigForm : public TBaseDatabaseConfigForm
{
    KV_CLASS(TScriptDatabaseConfigForm, TBaseDatabaseConfigForm)

public:
    TScriptDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TScriptDatabaseConfigForm() override;

    QLineEdit* FilenameEdit() const { return edFilename; }
    QPushButton* SelectButton() const { return btnSelectDir; }
    // The file dialog's filter ("Kestrova Scripts (*.kvs)", "All Files").
    static QString DialogFilter();
    // Replaces the file name with the user's choice; the dialog is a
    // parameter so tests can answer it (an empty answer keeps the name).
    void SelectFile(const std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& iDialog);

private:
    QLineEdit* edFilename = nullptr;
    QPushButton* btnSelectDir = nullptr;
};
