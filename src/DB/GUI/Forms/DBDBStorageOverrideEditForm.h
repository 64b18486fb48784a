#pragma once

// "Edit Storage": where this computer finds one storage of the library.
// Name, description and default location are shown read-only; the local
// redirection, the backup and the cache location are edited, each with a
// folder picker that starts at its own field, else at "Redirect to:" (for
// backup and cache), else at the default location. GUI thread only.

#include "Foundation/PersistentStorage.h"

#include <QDialog>
#include <QString>

#include <functional>

class IInstanceData;
class QLineEdit;
class QPushButton;

class TDBDBStorageOverrideEditForm : public QDialog
{
public:
    // iStorage: an object with "ID", "Name", "Description", "DefaultLocation" (any may be missing).
    TDBDBStorageOverrideEditForm(const IPersistentObject* iStorage, IInstanceData* iInstance,
                                 QWidget* iParent = nullptr);
    ~TDBDBStorageOverrideEditForm() override;

    QString GetOverrideLocation() const;
    void SetOverrideLocation(const QString& iValue);
    QString GetBackupLocation() const;
    void SetBackupLocation(const QString& iValue);
    QString GetCacheLocation() const;
    void SetCacheLocation(const QString& iValue);

    // The folder picker (title, start folder; empty for Cancel); a native dialog when unset.
    std::function<QString(const QString& iTitle, const QString& iStart)> PickFolder;
    // Where the picker of each field starts.
    QString PickerStart(int iField) const;

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QLineEdit* DefaultLocationEdit() const { return edDefaultLocation; }
    QLineEdit* OverrideEdit() const { return edOverride; }
    QLineEdit* BackupEdit() const { return edBackup; }
    QLineEdit* CacheEdit() const { return edCache; }
    // 0 redirect, 1 backup, 2 cache.
    QPushButton* PickerButton(int iField) const { return fPickers[iField]; }

private:
    void Pick(int iField);
    QLineEdit* Field(int iField) const;

    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edDefaultLocation = nullptr;
    QLineEdit* edOverride = nullptr;
    QLineEdit* edBackup = nullptr;
    QLineEdit* edCache = nullptr;
    QPushButton* fPickers[3] = {};
};
