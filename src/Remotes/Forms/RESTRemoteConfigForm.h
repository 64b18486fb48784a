#pragma once

// TRESTRemoteConfigForm ("Configure REST Remote"): the REST remote's server
// settings (ports, mode, bind addresses, allowed browser origins, the TLS
// files), the authentication database and the file server. The mode and
// the database are chosen from lists; everything else is linked to the
// remote's fields.
//
// "Manage Users..." opens the user management window (when its library is
// loaded) on the chosen database; TEditPermissionsDialog is the permission
// editor that window uses for one user or group.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

class TRESTPermissions;

// One permission the editor offers: a plug-in class ID and its caption.
struct TRESTPermissionChoice
{
    QString ID;
    QString Caption;
};

// "Edit Permissions": the plug-ins a user or token may use, checked where
// the permission set names them.
class TEditPermissionsDialog : public QDialog
{
public:
    TEditPermissionsDialog(QWidget* iOwner, const QList<TRESTPermissionChoice>& iChoices,
                           const TRESTPermissions& iPermissions);

    // "File Server" first (whether or not a remote serves files), then the
    // plug-ins every REST remote makes, then those registered with the
    // factory, each as "ID (description)".
    static QList<TRESTPermissionChoice> Choices(IInstanceData* iInstance);
    // Shows the dialog; on OK the set holds the checked IDs in choice order.
    static bool Execute(QWidget* iOwner, IInstanceData* iInstance, TRESTPermissions& ioPermissions);

    QListWidget* ChoiceList() const { return fList; }
    // The checked IDs in choice order.
    QStringList CheckedIDs() const;

private:
    QList<TRESTPermissionChoice> fChoices;
    QListWidget* fList = nullptr;
};

class TRESTRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TRESTRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TRESTRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRESTRemoteConfigForm() override;

    QLineEdit* PortEdit() const { return fPortEdit; }
    QLineEdit* SSLPortEdit() const { return fSSLPortEdit; }
    QComboBox* ModeCombo() const { return fModeCombo; }
    QLineEdit* BindIPEdit() const { return fBindIPEdit; }
    QLineEdit* AllowedOriginsEdit() const { return fAllowedOriginsEdit; }
    QCheckBox* AllowFileCommandsCheck() const { return fAllowFileCommandsCheck; }
    QLineEdit* CertificateFileEdit() const { return fCertificateFileEdit; }
    QLineEdit* KeyFileEdit() const { return fKeyFileEdit; }
    QLineEdit* RootCertificateFileEdit() const { return fRootCertificateFileEdit; }
    QComboBox* DatabaseCombo() const { return fDatabaseCombo; }
    QPushButton* ManageUsersButton() const { return fManageUsersButton; }
    // "Manage Users...": the window over the chosen authentication database.
    void ManageUsers();
    QCheckBox* FileServerEnabledCheck() const { return fFileServerEnabledCheck; }
    QCheckBox* FileServerUnauthenticatedCheck() const { return fFileServerUnauthenticatedCheck; }
    QLineEdit* FileServerPrefixEdit() const { return fFileServerPrefixEdit; }
    QLineEdit* FileServerDocumentRootEdit() const { return fFileServerDocumentRootEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QPushButton* NewFileButton(QLineEdit* iEdit, QWidget* iParent);

    // The database behind each entry of the database list; "" is the local one.
    QStringList fDatabaseIDs;
    QLineEdit* fPortEdit = nullptr;
    QLineEdit* fSSLPortEdit = nullptr;
    QComboBox* fModeCombo = nullptr;
    QLineEdit* fBindIPEdit = nullptr;
    QLineEdit* fAllowedOriginsEdit = nullptr;
    QCheckBox* fAllowFileCommandsCheck = nullptr;
    QLineEdit* fCertificateFileEdit = nullptr;
    QLineEdit* fKeyFileEdit = nullptr;
    QLineEdit* fRootCertificateFileEdit = nullptr;
    QComboBox* fDatabaseCombo = nullptr;
    QPushButton* fManageUsersButton = nullptr;
    QCheckBox* fFileServerEnabledCheck = nullptr;
    QCheckBox* fFileServerUnauthenticatedCheck = nullptr;
    QLineEdit* fFileServerPrefixEdit = nullptr;
    QLineEdit* fFileServerDocumentRootEdit = nullptr;
};
