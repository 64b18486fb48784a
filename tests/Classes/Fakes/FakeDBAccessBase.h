/*
 * Gives IDBAccess default answers in several styles: requests and item creation throw EMessage,
 * configuration reads give the caller's default or a new empty list, and other queries give empty
 * or null results. The station-less ProcessRequest forwards to ProcessRequestForStation, so a
 * derived fake that overrides the station form serves both. Calls such as GetConfigValue and
 * GetPlaylist have no default here and are left to the derived class.
 */
#pragma once

// A base for the tests' database accesses: the protocol and item calls a
// test does not use raise "not implemented".

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBAccessIntf.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"

class TFakeDBAccessBase : public TRefCounted, public IDBAccess
{
public:
    TRef<IPersistentStorage> ProcessRequestForStation(const QString&, const QString&, const QString&, IStrings*,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    // Answers as if the station had no stored value. SetStationConfigValue drops what it is given,
    // so a value set there does not come back here.
    QString GetStationConfigValue(const QString&, const QString&, const QString& iDefault) override
    {
        return iDefault;
    }
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings*, bool, IProgressIndicator*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString&, bool) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }

    // Throwing shows the unexpected use at the call itself; a null reference would only show
    // later, where it is used.
    TRef<IDBBackend> GetBackend() override { throw EMessage(QStringLiteral("not implemented")); }
    TRef<IPersistentStorage> ProcessRequest(const QString& iMethod, const QString& iURL, IStrings* iParameters,
                                            IPersistentStorage* iUploadDocument,
                                            IProgressIndicator* iProgressIndicator) override
    {
        // Both calls are virtual. With the defaults of this class the station is an empty string
        // and the request ends in the "not implemented" exception; overriding GetDefaultStation
        // alone changes the station that is passed on.
        return ProcessRequestForStation(iMethod, iURL, GetDefaultStation(), iParameters, iUploadDocument,
                                        iProgressIndicator);
    }
    QString GetDatabaseCaption() override { return QStringLiteral("Fake"); }
    QString GetDatabaseID() override { return {}; }
    QString GetDefaultStation() override { return {}; }
    QString GetInboxFolder() override { return {}; }
    TDBCapabilities GetCapabilities() override { return {}; }
    TRef<IDBPermissions> GetPermissions() override { throw EMessage(QStringLiteral("not implemented")); }
    int GetFirstDayOfWeek() override { return 1; }
    TDBStationInfoArray GetStations() override { return {}; }
    TDBStorageInfoArray GetStorages() override { return {}; }
    QString GetStorageLocation(const QString&) override { return {}; }
    TDBSubPlaylistInfoArray GetSubPlaylists() override { return {}; }
    TDBFolderInfoArray GetFolders() override { return {}; }
    TRef<IConfigValues> GetFolderConfig(const QString&, const QString&) override
    {
        // A new list for each call, so what one caller adds to it is not seen by the next.
        return MakeRef<TConfigStringList>();
    }
    // Null, unlike the configuration lists, which are empty objects. The same goes for the
    // playlist attributes and the mix rules, so a caller has to test the reference before using
    // it.
    TRef<IStandardAttributeList> GetStandardAttributes() override { return {}; }
    TRef<IStandardAttributeList> GetPlaylistStandardAttributes() override { return {}; }
    TRef<IAutoMixRuleList> GetAutoMixRules() override { return {}; }
    TRef<IAutoMixRuleList> GetAutoMixRulesForStation(const QString&) override { return {}; }
    TRef<IConfigValues> GetAllConfigValues() override { return MakeRef<TConfigStringList>(); }
    void SetConfigValue(const QString&, const QString&) override {}
    TRef<IConfigValues> GetAllStationConfigValues(const QString&) override { return MakeRef<TConfigStringList>(); }
    void SetStationConfigValue(const QString&, const QString&, const QString&) override {}
    // Nothing is cached in this class, so there is nothing to drop.
    void InvalidateConfigCache(TDBAccessCachedConfigParts) override {}

protected:
    // Protected because the reference count of TRefCounted decides when the object ends; outside
    // code cannot delete it or place it on the stack.
    ~TFakeDBAccessBase() override = default;
};
