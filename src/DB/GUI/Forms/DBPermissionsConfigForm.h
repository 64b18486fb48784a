#pragma once

// "Edit Permissions": the settings form of a database user's or group's
// permissions: the user level, the general and library permissions as
// check lists, and the permitted stations and sub-playlists as one line
// each (empty permits all). Entries may be typed apart by blanks, commas
// or both; they are shown again joined by single blanks.

#include "GUI/BaseConfigForm.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;

class TDBPermissionsConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBPermissionsConfigForm, TBaseConfigForm)

public:
    TDBPermissionsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBPermissionsConfigForm() override;

    // The entries of a typed list: split where blanks, a comma or both
    // stand, empty entries left out.
    static QStringList SplitEntries(const QString& iText);

    QComboBox* UserLevelBox() const { return cbUserLevel; }
    QListWidget* GeneralPermissionsList() const { return clbGeneralPermissions; }
    QListWidget* LibraryPermissionsList() const { return clbLibraryPermissions; }
    QLineEdit* StationsEdit() const { return edStations; }
    QLineEdit* SubPlaylistsEdit() const { return edSubPlaylists; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* cbUserLevel = nullptr;
    QListWidget* clbGeneralPermissions = nullptr;
    QListWidget* clbLibraryPermissions = nullptr;
    QLineEdit* edStations = nullptr;
    QLineEdit* edSubPlaylists = nullptr;
};
