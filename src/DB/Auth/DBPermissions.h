#pragma once

// What one database user may do: a user level, the general and library
// permission sets, and the stations and sub-playlists the user may change
// (an empty list means all). The authentication manager keeps the stored
// text of each user and group (AsString, a JSON object of the keys
// "UserLevel", "GeneralPermissions", "LibraryPermissions", "Stations" and
// "SubPlaylists") and unites the groups' rights with the user's.
//
// Every getter and check holds the object's read lock, every setter its
// write lock; Union and Intersect read the other object under its own lock
// after this one's, never holding both, so two threads combining the same
// pair in opposite order cannot block each other.

#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/Auth/SimpleAuthManager.h"

#include <QStringList>

#include <shared_mutex>

class TDBPermissions final : public TRefCounted, public ISimpleAuthPermissions, public IDBPermissions
{
public:
    // Administrator with every permission, no station or sub-playlist restriction.
    TDBPermissions() = default;

    // ISimpleAuthPermissions
    // The user level's caption, translated ("Administrator").
    QString GetSummary() const override;
    QString AsString() const override;
    // A non-empty text is parsed as JSON and loaded (keys it lacks keep their
    // values; an unknown level or member key is left out); an empty one
    // resets every field to its default. Malformed JSON raises.
    void FromString(const QString& iText) override;
    TRef<ISimpleAuthPermissions> Clone() const override;
    // iOther must be database permissions (EIntfCastError otherwise).
    TRef<ISimpleAuthPermissions> Union(const ISimpleAuthPermissions& iOther) const override;
    TRef<ISimpleAuthPermissions> Intersect(const ISimpleAuthPermissions& iOther) const override;

    // IDBPermissions
    TDBUserLevel GetUserLevel() const override;
    void SetUserLevel(TDBUserLevel iValue) override;
    TDBGeneralPermissions GetGeneralPermissions() const override;
    void SetGeneralPermissions(TDBGeneralPermissions iValue) override;
    TDBLibraryPermissions GetLibraryPermissions() const override;
    void SetLibraryPermissions(TDBLibraryPermissions iValue) override;
    TRef<IStrings> GetStations() const override;
    void SetStations(const IStrings* iValue) override;
    TRef<IStrings> GetSubPlaylists() const override;
    void SetSubPlaylists(const IStrings* iValue) override;
    void RequireUserLevel(const QString& iStation, TDBUserLevel iLevel, const QString& iSubPlaylist) const override;
    void RequireGeneralPermission(TDBGeneralPermission iPermission) const override;
    void RequireLibraryPermission(TDBLibraryPermission iPermission) const override;

    // How the station and sub-playlist lists are read back from their
    // comma-joined text: split at commas with the blanks around them, so
    // "12" stays one entry and empty entries are left out.
    static QStringList SplitList(const QString& iText);

protected:
    ~TDBPermissions() override = default;

private:
    struct TState
    {
        TDBUserLevel UserLevel = dbulAdmin;
        TDBGeneralPermissions GeneralPermissions = AllDBGeneralPermissions;
        TDBLibraryPermissions LibraryPermissions = TDBLibraryPermissions::FromMask(0xFF);
        QStringList Stations;
        QStringList SubPlaylists;
    };

    explicit TDBPermissions(TState iState);
    TState Snapshot() const;
    static TState StateOf(const ISimpleAuthPermissions& iOther);

    mutable std::shared_mutex fLock;
    TState fState;
};
