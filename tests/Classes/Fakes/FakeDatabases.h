/*
 * TStubDatabase supplies the defaults that the other two database classes inherit. Its look-ups by
 * ID and by file name run through the virtual CreatePlaylistItem and ReverseLookup, so overriding
 * those redirects the rest. TFakeDBConnection hands out one shared TFakeDBAccess: a test fills it
 * with SetHour, lets the code under test fetch or save, then reads Fetched and Saved. The tables
 * and records have no lock, so a test that uses several threads has to keep their calls apart.
 */
#pragma once

// Databases for tests: a stub that knows nothing, one that answers reverse
// lookups and item IDs from tables a test fills, a library connection with
// hour playlists and versions, and a list of them.

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A database whose every operation answers "nothing" (or raises where the
// interface says it does); fakes override what their test needs. A
// configuration object like every database, so it is made with
// MakeInstanceObject.
class TStubDatabase : public TConfigObject, public virtual IDatabase
{
public:
    // iUniqueID also serves as the caption, and the capabilities are the empty set unless the test
    // passes some.
    TStubDatabase(IInstanceData* iInstance, QString iUniqueID, TDatabaseCapabilities iCapabilities = {})
        : TConfigObject(iInstance)
        , fUniqueID(std::move(iUniqueID))
        , fCapabilities(iCapabilities)
    {
    }

    void SetActiveSync() override {}
    // Connected from the start, with no connect step; a fake that needs another state overrides
    // this.
    TDatabaseState GetState() const override { return dsConnected; }
    QString GetErrorMessage() const override { return {}; }
    QString GetID() const override { return QStringLiteral("Stub"); }
    QString GetUniqueID() const override { return fUniqueID; }
    QString GetCaption() const override { return fUniqueID; }
    TRef<IPlaylist> SearchItems(const QString&) override { return {}; }
    TRef<IPlaylist> SearchItemsEx(IItemSearchQuery*) override { return {}; }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override
    {
        throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
    }
    void SavePlaylistItem(IPlaylistItem*) override { throw EMessage(QStringLiteral("not implemented")); }
    // An empty playlist.
    TRef<IPlaylist> GetPlaylist(TDateTime, int) override { return Instance()->GetFactory()->CreatePlaylist(); }
    // Null, whereas GetPlaylist makes a new empty playlist and therefore needs an instance that
    // has a factory.
    TRef<IPlaylist> GetCurrentPlaylist(int) override { return {}; }
    TRef<IPlaylist> GetNextPlaylist(int) override { return {}; }
    void ExecuteSQL(const QString&) override { throw EMessage(QStringLiteral("not implemented")); }
    TDatabaseCapabilities GetCapabilities() const override { return fCapabilities; }
    void FillDatabaseTree(IDatabaseTree*, quint32, const TDatabaseNodeData&) override {}
    QString GetCustomCaption() const override { return {}; }
    TRef<IPlaylistItem> ReverseLookup(const QString&) override { return {}; }
    TRef<IStrings> GetSubPlaylists() override { return {}; }
    TRef<IStandardAttributeList> GetStandardAttributes() override { return {}; }
    TRef<IAutoMixRuleList> GetAutoMixRules() override { return {}; }
    void SetCustomCaption(const QString&) override {}
    // CreatePlaylistItem is virtual, so in TFakeDatabase this reaches the table filled by
    // AddItemWithID. An unknown ID throws instead of giving null.
    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return CreatePlaylistItem(iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override { return CreatePlaylistItem(iID); }
    // Not routed to CreatePlaylistItem: this throws for each ID, in the classes derived below too.
    TRef<IPlaylistItem> LookupByExternalID(const QString&) override { throw EMessage(QStringLiteral("Not supported")); }
    // Follows the rule of ReverseLookup: a name that is not known gives null, not an exception.
    TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) override { return ReverseLookup(iFilename); }

protected:
    ~TStubDatabase() override = default;

private:
    QString fUniqueID;
    TDatabaseCapabilities fCapabilities;
};

// Answers reverse lookups and item IDs from tables the test fills, or fails
// on every lookup.
class TFakeDatabase final : public TStubDatabase
{
public:
    using TStubDatabase::TStubDatabase;

    TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) override
    {
        // Recorded before the failure check, so LookedUp() also holds the attempts that threw.
        fLookedUp.append(iFilename);
        if (fFailing)
            throw EMessage(QStringLiteral("Not connected."));
        // The name must equal the one given to AddItem exactly, case included; otherwise value()
        // returns a null reference.
        return fItems.value(iFilename);
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override
    {
        // An unknown ID and an ID added with a null item both give null here, and so both are
        // reported as not found.
        const TRef<IPlaylistItem> item = fItemsByID.value(iID);
        if (!item)
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return item;
    }
    TRef<IStandardAttributeList> GetStandardAttributes() override { return fStandardAttributes; }
    TRef<IAutoMixRuleList> GetAutoMixRules() override { return fAutoMixRules; }

    // Adding the same name again replaces the earlier item.
    void AddItem(const QString& iFilename, TRef<IPlaylistItem> iItem) { fItems.insert(iFilename, std::move(iItem)); }
    // What CreatePlaylistItem gives for iID.
    void AddItemWithID(const QString& iID, TRef<IPlaylistItem> iItem) { fItemsByID.insert(iID, std::move(iItem)); }
    void SetFailing(bool iValue) { fFailing = iValue; }
    void SetStandardAttributes(TRef<IStandardAttributeList> iValue) { fStandardAttributes = std::move(iValue); }
    void SetAutoMixRules(TRef<IAutoMixRuleList> iValue) { fAutoMixRules = std::move(iValue); }
    // The file names asked for, in order.
    const QList<QString>& LookedUp() const { return fLookedUp; }

private:
    ~TFakeDatabase() override = default;

    QHash<QString, TRef<IPlaylistItem>> fItems;
    QHash<QString, TRef<IPlaylistItem>> fItemsByID;
    bool fFailing = false;
    QList<QString> fLookedUp;
    TRef<IStandardAttributeList> fStandardAttributes;
    TRef<IAutoMixRuleList> fAutoMixRules;
};

// A library database's access holding one playlist and version per hour
// slot (sub-playlists and stations are recorded, not told apart).
class TFakeDBAccess final : public TFakeDBAccessBase
{
public:
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("fake"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime iSlot, int) override
    {
        TPlaylistVersionInfo info;
        // A slot that was never set yields a default THour, so the version is empty and nothing is
        // thrown. GetPlaylist raises "Not found" for that same slot.
        info.Version = fHours.value(Key(iSlot)).Version;
        return info;
    }
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                TPlaylistVersionInfo& oVersionInfo) override
    {
        // Logged ahead of both exceptions below, so Fetched lists failed fetches as well.
        Fetched.append(QStringLiteral("%1 %2 %3").arg(iSlot.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                                       iStation)
                           .arg(iSubPlaylist));
        if (FailFetch)
            throw EMessage(QStringLiteral("database gone"));
        const THour hour = fHours.value(Key(iSlot));
        // An hour set with a null playlist counts as missing too, although GetPlaylistVersionInfo
        // still reports its version.
        if (!hour.Playlist)
            throw EMessage(QStringLiteral("Not found"));
        // Reached only on success: when the fetch throws, oVersionInfo keeps what the caller had
        // in it.
        oVersionInfo.Version = hour.Version;
        // The stored object itself, not a copy, so changes a caller makes to it show up in the
        // next fetch of that hour.
        return hour.Playlist;
    }
    void SavePlaylist(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist) override
    {
        // Only a text line is kept. fHours stays as it is, so a later fetch still gives what
        // SetHour stored. iPlaylist must not be null, as its count is read.
        Saved.append(QStringLiteral("%1 %2 %3 (%4 items)")
                         .arg(iSlot.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")), iStation)
                         .arg(iSubPlaylist)
                         .arg(iPlaylist->GetCount()));
    }

    void SetHour(TDateTime iSlot, const QString& iVersion, TRef<IPlaylist> iPlaylist)
    {
        // A second call for the same slot replaces the entry, which lets a test present a new
        // version of an hour.
        fHours.insert(Key(iSlot), THour{iVersion, std::move(iPlaylist)});
    }

    // "yyyy-MM-dd hh:mm <station> <sub-playlist>" per fetch, in order.
    QStringList Fetched;
    QStringList Saved;
    bool FailFetch = false;

private:
    struct THour
    {
        QString Version;
        TRef<IPlaylist> Playlist;
    };
    // Slot times are fractions of days in floating point, so the same hour computed in two ways
    // may differ in its last bits. Rounding to whole seconds makes the keys equal: 0.5 gives
    // 43200, and a value a hair below it gives 43200 too.
    static qint64 Key(TDateTime iSlot) { return qRound64(iSlot.Value() * 86400.0); }

    ~TFakeDBAccess() override = default;
    QHash<qint64, THour> fHours;
};

// A library database connection whose accesses are one fake access.
class TFakeDBConnection final : public TStubDatabase, public IDBConnection
{
public:
    TFakeDBConnection(IInstanceData* iInstance, QString iUniqueID, QString iStation = QStringLiteral("main"))
        : TStubDatabase(iInstance, std::move(iUniqueID))
        , fStation(std::move(iStation))
    {
    }

    TRef<IDBAccess> CreateAccess(bool iPersistentBackend) override
    {
        // The flag is noted but has no effect on the result. Each call returns the same object, so
        // hours set before the code under test connects are seen by it, and its records can be
        // read afterwards.
        AccessesCreated.append(iPersistentBackend);
        return Access;
    }
    QString GetDefaultStation() override { return fStation; }

    const TRef<TFakeDBAccess> Access = MakeRef<TFakeDBAccess>();
    // The persistent-back-end flag of each CreateAccess.
    QList<bool> AccessesCreated;

private:
    ~TFakeDBConnection() override = default;
    QString fStation;
};

// Owned by the test, not counted.
class TFakeDatabaseList final : public IDatabaseList
{
public:
    // Taking or dropping a reference does nothing, so the list has to outlive the objects that
    // hold one.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    int GetCount() const override { return static_cast<int>(fDatabases.size()); }
    TRef<IDatabase> GetItem(int iIndex) const override
    {
        // An empty list throws for index 0 as well.
        if (iIndex < 0 || iIndex >= fDatabases.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Index out of range (%1)").arg(iIndex));
        return fDatabases.at(iIndex);
    }
    void ConnectAllSync() override {}
    TRef<IDatabase> FindByUniqueID(const QString& iUniqueID) const override
    {
        for (const TRef<IDatabase>& database : fDatabases) {
            if (database->GetUniqueID() == iUniqueID)
                return database;
        }
        return {};
    }
    TRef<IDatabase> FindByUniqueIDCached(const QString& iUniqueID, bool /*iUseDefault*/,
                                         const IDatabase* iExcept) const override
    {
        for (const TRef<IDatabase>& database : fDatabases) {
            // The exception is matched by address, not by ID, and an empty ID accepts the first
            // database that is left. With a and b in the list and a excepted, an empty ID gives b,
            // while the ID of a gives null.
            if (database.Get() != iExcept && (iUniqueID.isEmpty() || database->GetUniqueID() == iUniqueID))
                return database;
        }
        return {};
    }

    // Must not be null, since the searches call GetUniqueID on the entries. With equal IDs,
    // FindByUniqueID gives the one added first.
    void Add(TRef<IDatabase> iDatabase) { fDatabases.append(std::move(iDatabase)); }

private:
    QList<TRef<IDatabase>> fDatabases;
};
