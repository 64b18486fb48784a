#pragma once

// TDatabaseList: the instance's configured databases (the "Database"
// sections of the configuration category "database"). Besides the
// configuration object list it connects all enabled databases in one call,
// finds a database by its unique ID, and keeps a snapshot of its items that
// threads which must not wait for the list lock search instead. Every change
// warns in the system log about databases sharing an ID.

#include "Classes/Config/ConfigObjectList.h"
#include "DB/DatabaseIntf.h"

#include <QList>
#include <QString>

#include <mutex>

class TDatabaseList : public TConfigObjectList, public virtual IDatabaseList
{
    KV_CLASS(TDatabaseList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    int GetCount() const override { return TConfigObjectList::GetCount(); }
    // Under the read lock; raises EArgumentOutOfRangeException outside the list.
    TRef<IDatabase> GetItem(int iIndex) const override;
    // Holds the read lock while the databases connect, so writers of the
    // list wait until every connection is made.
    void ConnectAllSync() override;
    TRef<IDatabase> FindByUniqueID(const QString& iUniqueID) const override;
    // Takes only the snapshot's lock.
    TRef<IDatabase> FindByUniqueIDCached(const QString& iUniqueID, bool iUseDefault,
                                         const IDatabase* iExcept) const override;

protected:
    ~TDatabaseList() override;

    // Every item is a database: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // Then warns about duplicate IDs and takes a new snapshot.
    void IncrementUpdateState() override;

private:
    void LogDuplicateIDs() const;
    void RefreshCache();

    mutable std::mutex fCacheMutex;
    // The items in list order after the last completed change.
    QList<TRef<IDatabase>> fCache;
};
