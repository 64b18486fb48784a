#pragma once

// The rights of a database user, as a back end answers requests in the
// user's name; the checks that raise code 403 belong to it.

#include "DB/DBTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/StringsAdapter.h"

#include <QString>

class IDBPermissions : public virtual IInterface
{
    KV_INTERFACE_ID("{9010CE8F-2313-48B0-B9EF-3EBE8B5BD97A}")
public:
    virtual TDBUserLevel GetUserLevel() const = 0;
    virtual void SetUserLevel(TDBUserLevel iValue) = 0;
    virtual TDBGeneralPermissions GetGeneralPermissions() const = 0;
    virtual void SetGeneralPermissions(TDBGeneralPermissions iValue) = 0;
    virtual TDBLibraryPermissions GetLibraryPermissions() const = 0;
    virtual void SetLibraryPermissions(TDBLibraryPermissions iValue) = 0;
    // Station IDs the user may change; empty: every station. A copy.
    virtual TRef<IStrings> GetStations() const = 0;
    // Copies iValue (null empties the list).
    virtual void SetStations(const IStrings* iValue) = 0;
    // Sub-playlist numbers the user may change; empty: every sub-playlist. A copy.
    virtual TRef<IStrings> GetSubPlaylists() const = 0;
    virtual void SetSubPlaylists(const IStrings* iValue) = 0;

    // Each returns when allowed and raises EDBBackendException with code 403
    // otherwise. An empty iSubPlaylist is not checked against the list.
    virtual void RequireUserLevel(const QString& iStation, TDBUserLevel iLevel, const QString& iSubPlaylist) const = 0;
    virtual void RequireGeneralPermission(TDBGeneralPermission iPermission) const = 0;
    virtual void RequireLibraryPermission(TDBLibraryPermission iPermission) const = 0;

protected:
    ~IDBPermissions() override = default;
};
