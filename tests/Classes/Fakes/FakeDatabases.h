#pragma once

// Databases that answer reverse lookups from a table a test fills, or fail
// on every lookup.

#include "Classes/AutoMixRuleList.h"
#include "Classes/StandardAttributes.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/PlaylistItemIntf.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class TFakeDatabase final : public TRefCounted, public IDatabase
{
public:
    TFakeDatabase(QString iUniqueID, TDatabaseCapabilities iCapabilities)
        : fUniqueID(std::move(iUniqueID))
        , fCapabilities(iCapabilities)
    {
    }

    bool GetEnabled() const override { return true; }
    void SetActiveSync() override {}
    QString GetUniqueID() const override { return fUniqueID; }
    TDatabaseCapabilities GetCapabilities() const override { return fCapabilities; }
    TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) override
    {
        fLookedUp.append(iFilename);
        if (fFailing)
            throw EMessage(QStringLiteral("Not connected."));
        return fItems.value(iFilename);
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override
    {
        const TRef<IPlaylistItem> item = fItemsByID.value(iID);
        if (!item)
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return item;
    }
    TRef<IStandardAttributeList> GetStandardAttributes() override { return fStandardAttributes; }
    TRef<IAutoMixRuleList> GetAutoMixRules() override { return fAutoMixRules; }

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

    QString fUniqueID;
    TDatabaseCapabilities fCapabilities;
    QHash<QString, TRef<IPlaylistItem>> fItems;
    QHash<QString, TRef<IPlaylistItem>> fItemsByID;
    bool fFailing = false;
    QList<QString> fLookedUp;
    TRef<IStandardAttributeList> fStandardAttributes;
    TRef<IAutoMixRuleList> fAutoMixRules;
};

// Owned by the test, not counted.
class TFakeDatabaseList final : public IDatabaseList
{
public:
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    int GetCount() const override { return static_cast<int>(fDatabases.size()); }
    TRef<IDatabase> GetItem(int iIndex) const override
    {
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
            if (database.Get() != iExcept && (iUniqueID.isEmpty() || database->GetUniqueID() == iUniqueID))
                return database;
        }
        return {};
    }

    void Add(TRef<IDatabase> iDatabase) { fDatabases.append(std::move(iDatabase)); }

private:
    QList<TRef<IDatabase>> fDatabases;
};
