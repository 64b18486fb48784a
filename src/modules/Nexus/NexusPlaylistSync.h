#pragma once

// Bringing the pending part of one hour of a running playlist in step with
// the hour's fresh schedule: keys (history ID and database ID) of the items
// already done, of the pending items (A) and of the fresh items (B) are
// aligned, their longest common subsequence kept, and the rest deleted and
// inserted through the target. A plain computation over keys: no locks.

#include <QList>
#include <QString>
#include <QStringList>

class INexusSyncTarget
{
public:
    // Deletes the item at iIndex of the list; false when it may not go
    // (it is playing, say), and then it stays where it is.
    virtual bool DeleteAt(int iIndex) = 0;
    // Inserts the fresh item iFreshIndex (index into the B keys as given)
    // at iIndex.
    virtual void InsertAt(int iIndex, int iFreshIndex) = 0;

protected:
    ~INexusSyncTarget() = default;
};

struct TNexusSyncResult
{
    int Deleted = 0;
    int Inserted = 0;
    int Kept = 0;
};

// iRangeStart: the list index of the first pending key (A[0]).
TNexusSyncResult SyncNexusSlot(const QStringList& iDoneKeys, const QStringList& iPendingKeys,
                               const QStringList& iFreshKeys, int iRangeStart, INexusSyncTarget& iTarget);
