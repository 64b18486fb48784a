#pragma once

// The base of the user and group editors: one entry's name, description
// and access to the manager's service with its permission set, read and
// shown alike for both kinds. Descendants lay out their pages and write
// their own OK.
//
// GUI thread only.

#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TSimpleAuthEntryForm : public QDialog
{
public:
    // iID 0: a new entry.
    TSimpleAuthEntryForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                         TEditPermissionsEvent iOnEditPermissions, TSimpleAuthDialogHooks iHooks);
    ~TSimpleAuthEntryForm() override;

    qint64 ID() const { return fID; }
    TRef<ISimpleAuthPermissions> Permissions() const { return fPermissions; }
    // The host's permission editor on the set; only while access is ticked.
    void EditPermissions();

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QCheckBox* AccessCheck() const { return cbAccess; }
    QPushButton* EditPermissionsButton() const { return btEditPermissions; }

protected:
    void showEvent(QShowEvent* iEvent) override;
    // The group "Permissions" with the access box iAccessCaption.
    QGroupBox* NewPermissionsGroup(QWidget* iParent, const QString& iAccessCaption);
    // Name, description, access and permission set of the stored entry.
    void LoadEntry(const TAuthEntryKind& iKind);
    virtual void UpdateButtons();

    TSimpleAuthManager& fManager;
    qint64 fID;
    const TRef<ISQLConnection> fConnection;
    bool fHasScope = false;
    TRef<ISimpleAuthPermissions> fPermissions;
    const TEditPermissionsEvent fOnEditPermissions;
    const TSimpleAuthDialogHooks fHooks;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QCheckBox* cbAccess = nullptr;
    QPushButton* btEditPermissions = nullptr;
};
