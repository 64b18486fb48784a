/*
 * Steps through a private copy of a string list with a single index, which Next and Skip only move
 * forward, never past the end.
 */
#include "DB/GUI/Forms/Browsers/HistoryEnumString.h"

void THistoryEnumString::Assign(const QStringList* iStrings)
{
    fStrings = iStrings ? *iStrings : QStringList();
    fIndex = 0;
}

long THistoryEnumString::Next(unsigned long iCount, QString* oElements, unsigned long* oFetched)
{
    if (!oElements)
        return HistoryEnum::cFail;
    unsigned long fetched = 0;
    while (fetched < iCount && fIndex < fStrings.size())
        oElements[fetched++] = fStrings[fIndex++];
    if (oFetched)
        *oFetched = fetched;
    // Asking for 0 strings is cOK even at the end, since 0 of 0 were delivered.
    return fetched == iCount ? HistoryEnum::cOK : HistoryEnum::cFalse;
}

long THistoryEnumString::Skip(unsigned long iCount)
{
    // Landing exactly on the end still counts as complete: with 5 strings and index 3, Skip(2)
    // gives 5 and cOK, Skip(3) gives 5 and cFalse.
    const qint64 target = qint64(fIndex) + qint64(iCount);
    if (target > fStrings.size()) {
        fIndex = int(fStrings.size());
        return HistoryEnum::cFalse;
    }
    fIndex = int(target);
    return HistoryEnum::cOK;
}

TRef<THistoryEnumString> THistoryEnumString::Clone() const
{
    const TRef<THistoryEnumString> clone = MakeRef<THistoryEnumString>();
    clone->fStrings = fStrings;
    clone->fIndex = fIndex;
    return clone;
}
