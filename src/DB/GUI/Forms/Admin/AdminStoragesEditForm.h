#pragma once

// "Edit Storage": the name, description and default location of one file
// storage, edited in the storage object the caller gives and sends. Only a
// user above level 5 may change the fields or pick a folder; OK waits for a
// default location. The three other locations are shown disabled for a
// caller that fills and reads them. GUI thread only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"

#include <functional>

class IPersistentObject;
class QLineEdit;
class QPushButton;

class TAdminStoragesEditForm : public TBaseDBAccessForm
{
    KV_CLASS(TAdminStoragesEditForm, TBaseDBAccessForm)

public:
    TAdminStoragesEditForm(QWidget* iOwner, bool iIsNew, IPersistentObject* iData, IDBAccess* iDBAccess,
                           IInterface* iContext, IInstanceData* iInstance);
    ~TAdminStoragesEditForm() override;

    QString OverrideLocation() const;
    void SetOverrideLocation(const QString& iValue);
    QString BackupLocation() const;
    void SetBackupLocation(const QString& iValue);
    QString CacheLocation() const;
    void SetCacheLocation(const QString& iValue);

    // "...": the folder chooser, then the fields it fills.
    void ChooseLocation();
    // OK: the three fields into the object, then close.
    void accept() override;

    // The folder chooser titled "Default location" from iStart; empty on
    // Cancel. Replaceable by tests.
    static std::function<QString(QWidget* iParent, const QString& iStart)> ChooseFolder;
    // The location chosen first in this process, the start of a chooser
    // over an empty field.
    static QString& LastChosenLocation();

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QLineEdit* LocationEdit() const { return edDefaultLocation; }
    QPushButton* ChooseButton() const { return btnChoose; }
    QPushButton* OkButton() const { return fOkButton; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateOk();

    const TRef<IPersistentObject> fData;
    const bool fIsNew;
    bool fShownOnce = false;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edDefaultLocation = nullptr;
    QLineEdit* edOverrideLocation = nullptr;
    QLineEdit* edBackupLocation = nullptr;
    QLineEdit* edCacheLocation = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* fOkButton = nullptr;
};
