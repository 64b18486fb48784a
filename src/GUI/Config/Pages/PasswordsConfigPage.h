#pragma once

// TPasswordsConfigPageForm: the page "Miscellaneous\Passwords" (also at
// run time): the level each task requires and the local passwords of the
// manager and administrator levels. Passwords are edited masked and
// stored only through the configuration's password form, so the file
// never holds the typed text.

#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/BaseConfigForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

class TPasswordsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TPasswordsConfigPageForm, TBaseConfigPageForm)

public:
    TPasswordsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TPasswordsConfigPageForm() override;

    void ApplyConfig() override;

    QTableWidget* TaskTable() const { return fTasks; }
    QTableWidget* PasswordTable() const { return fPasswords; }
    // The level box of task row iRow (task iRow + 1).
    QComboBox* LevelBox(int iRow) const;
    // The masked edit of level row iRow (level iRow + 1).
    QLineEdit* PasswordEdit(int iRow) const;
    QCheckBox* DatabaseAuthBox() const { return fDatabaseAuth; }

private:
    QTableWidget* fTasks = nullptr;
    QTableWidget* fPasswords = nullptr;
    QCheckBox* fDatabaseAuth = nullptr;
};
