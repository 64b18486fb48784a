#include "modules/Nexus/NexusPlaylistSync.h"

#include "Classes/Lists/LCS.h"

namespace {

// Marks a pending item that had to stay although the schedule dropped it.
const QString cSkipKey = QStringLiteral("#SKIP#");

} // namespace

TNexusSyncResult SyncNexusSlot(const QStringList& iDoneKeys, const QStringList& iPendingKeys,
                               const QStringList& iFreshKeys, int iRangeStart, INexusSyncTarget& iTarget)
{
    QStringList pending = iPendingKeys;
    // The fresh keys with their index into the caller's list.
    QList<int> freshIndex;
    for (int i = 0; i < iFreshKeys.size(); ++i)
        freshIndex.append(i);
    QStringList fresh = iFreshKeys;
    int rangeStart = iRangeStart;

    // What already ran is not scheduled again: the schedule continues after
    // the last done item it still holds, else at the first pending one.
    qsizetype doneMatch = -1;
    for (qsizetype i = iDoneKeys.size() - 1; i >= 0 && doneMatch < 0; --i)
        doneMatch = fresh.indexOf(iDoneKeys[i]);
    if (doneMatch >= 0) {
        fresh.remove(0, doneMatch + 1);
        freshIndex.remove(0, doneMatch + 1);
    } else {
        for (qsizetype a = 0; a < pending.size(); ++a) {
            const qsizetype b = fresh.indexOf(pending[a]);
            if (b < 0)
                continue;
            pending.remove(0, a);
            rangeStart += int(a);
            fresh.remove(0, b);
            freshIndex.remove(0, b);
            break;
        }
    }

    QStringList common = TLCS<QString>::LongestCommonSubsequenceArray(pending, fresh);
    TNexusSyncResult result;
    result.Kept = int(common.size());
    if (common.size() == pending.size() && common.size() == fresh.size())
        return result;

    qsizetype c = 0;
    for (const QString& key : pending) {
        if (c < common.size() && common[c] == key) {
            ++c;
            continue;
        }
        if (iTarget.DeleteAt(rangeStart + int(c))) {
            ++result.Deleted;
            continue;
        }
        common.insert(c, cSkipKey);
        ++c;
    }

    c = 0;
    int skips = 0;
    for (qsizetype b = 0; b < fresh.size(); ++b) {
        while (c < common.size() && common[c] == cSkipKey) {
            ++c;
            ++skips;
        }
        if (c < common.size() && common[c] == fresh[b]) {
            ++c;
            continue;
        }
        iTarget.InsertAt(rangeStart + int(b) + skips, freshIndex[b]);
        ++result.Inserted;
    }
    return result;
}
