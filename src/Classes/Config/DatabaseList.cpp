#include "Classes/Config/DatabaseList.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QSet>

KV_DEFINE_CLASS(TDatabaseList, [](TClassInfoBuilder<TDatabaseList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Databases")));
    b.Attribute(ListGUIDAttribute(IDatabaseList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDatabase::InterfaceID()));
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_DATABASE_CHANGE));
})

TDatabaseList::~TDatabaseList() = default;

TRef<IDatabase> TDatabaseList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IDatabase>(ItemAt(iIndex)); });
}

void TDatabaseList::ConnectAllSync()
{
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IDatabase> database = QueryForced<IDatabase>(ItemAt(index));
            if (!database->GetEnabled())
                continue;
            try {
                database->SetActiveSync();
            } catch (const Exception& error) {
                // One database that cannot connect keeps none of the others from connecting.
                if (ISystemLog* log = Instance()->GetSystemLog()) {
                    log->Log(lcError, QCoreApplication::translate("Kestrova", "Error connecting to database %1: %2")
                                          .arg(database->GetCaption(), error.Message()));
                }
            }
        }
    });
    SetActive(true);
}

TRef<IDatabase> TDatabaseList::FindByUniqueID(const QString& iUniqueID) const
{
    return RunInRead([&]() -> TRef<IDatabase> {
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IDatabase> database = QueryForced<IDatabase>(ItemAt(index));
            if (database->GetUniqueID() == iUniqueID)
                return database;
        }
        return {};
    });
}

TRef<IDatabase> TDatabaseList::FindByUniqueIDCached(const QString& iUniqueID, bool /*iUseDefault*/,
                                                    const IDatabase* iExcept) const
{
    std::lock_guard lock(fCacheMutex);
    for (const TRef<IDatabase>& database : fCache) {
        if (database.Get() == iExcept)
            continue;
        if (iUniqueID.isEmpty() || database->GetUniqueID() == iUniqueID)
            return database;
    }
    return {};
}

void TDatabaseList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IDatabase>(iItem);
}

void TDatabaseList::IncrementUpdateState()
{
    TConfigObjectList::IncrementUpdateState();
    LogDuplicateIDs();
    RefreshCache();
}

void TDatabaseList::LogDuplicateIDs() const
{
    ISystemLog* log = Instance()->GetSystemLog();
    if (!log)
        return;
    // Compared as the string lists compare names: case does not count.
    QSet<QString> seen;
    for (int index = 0; index < ItemCount(); ++index) {
        const QString id = QueryForced<IDatabase>(ItemAt(index))->GetUniqueID();
        const QString key = id.toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            continue;
        }
        log->Log(lcError, QCoreApplication::translate("Kestrova",
                                                      "There are two or more databases with the same database ID "
                                                      "(%1) registered in the configuration. This will lead to "
                                                      "unexpected behaviour.")
                              .arg(id));
    }
}

void TDatabaseList::RefreshCache()
{
    QList<TRef<IDatabase>> snapshot;
    snapshot.reserve(ItemCount());
    for (int index = 0; index < ItemCount(); ++index)
        snapshot.append(QueryForced<IDatabase>(ItemAt(index)));
    std::lock_guard lock(fCacheMutex);
    fCache.swap(snapshot);
}
