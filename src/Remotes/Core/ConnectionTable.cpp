/*
 * Admits connections up to a total and a per-address limit, and at a limit shuts down the
 * connection idle longest before it resorts to a refusal. An idle entry hangs in two lists, the
 * table's and its address's, both with the oldest at the head. The links are in the entries
 * themselves, so an entry must stay alive while it is counted. It goes through Admit, any number
 * of SetIdle calls and Release; fBucket is set just while it holds a place. Close and Uncount need
 * the lock already held.
 */
#include "Remotes/Core/ConnectionTable.h"

#include <sys/socket.h>

#include <algorithm>

// The member pointers pick which pair of links to use, so one routine serves both lists. The entry
// must not be in the list yet.
void TConnectionTable::Append(TIdleList& ioList, TEntry& ioEntry, bool iOfAddress)
{
    TEntry* TEntry::*prev = iOfAddress ? &TEntry::fAddressPrev : &TEntry::fPrev;
    TEntry* TEntry::*next = iOfAddress ? &TEntry::fAddressNext : &TEntry::fNext;
    ioEntry.*prev = ioList.Tail;
    ioEntry.*next = nullptr;
    if (ioList.Tail)
        ioList.Tail->*next = &ioEntry;
    else
        ioList.Head = &ioEntry;
    ioList.Tail = &ioEntry;
}

// The entry must be in the list: one with both links null counts as its sole element, and removing
// it would empty the list.
void TConnectionTable::Remove(TIdleList& ioList, TEntry& ioEntry, bool iOfAddress)
{
    TEntry* TEntry::*prev = iOfAddress ? &TEntry::fAddressPrev : &TEntry::fPrev;
    TEntry* TEntry::*next = iOfAddress ? &TEntry::fAddressNext : &TEntry::fNext;
    if (ioEntry.*prev)
        ioEntry.*prev->*next = ioEntry.*next;
    else
        ioList.Head = ioEntry.*next;
    if (ioEntry.*next)
        ioEntry.*next->*prev = ioEntry.*prev;
    else
        ioList.Tail = ioEntry.*prev;
    ioEntry.*prev = ioEntry.*next = nullptr;
}

// A limit below 1 becomes 1, as with 0 every connection would be refused.
TConnectionTable::TConnectionTable(int iMaxConnections, int iMaxPerAddress)
    : fMaxConnections(std::max(iMaxConnections, 1)), fMaxPerAddress(std::max(iMaxPerAddress, 1))
{
}

TConnectionTable::TAdmission TConnectionTable::Admit(TEntry& ioEntry)
{
    std::lock_guard lock(fLock);
    TAdmission admission;
    // Room in the address's share first: closing one of its own also makes
    // room in the total. (A close may drop the address's bucket: looked up
    // afresh after it.)
    const auto found = fAddresses.find(ioEntry.fAddress);
    // Only the address's own idle connections give way here; if all of them are busy the newcomer
    // is refused, even while other addresses have idle ones.
    if (found != fAddresses.end() && found->second.Count >= fMaxPerAddress) {
        if (found->second.Idle.Head)
            Close(*found->second.Idle.Head);
        else
            admission.Refusal = TConnectionRefusal::AddressFull;
    }
    if (admission.Admitted() && fCount >= fMaxConnections) {
        if (fIdle.Head)
            Close(*fIdle.Head);
        else
            admission.Refusal = TConnectionRefusal::ServerFull;
    }
    if (!admission.Admitted()) {
        admission.LogRefusal = !fRefusing;
        fRefusing = true;
        return admission;
    }
    fRefusing = false;
    // Creates the bucket again if the close above erased it. The entry keeps its address, so the
    // map must not move its values when other addresses come and go.
    TAddress& address = fAddresses[ioEntry.fAddress];
    ++fCount;
    ++address.Count;
    ioEntry.fBucket = &address;
    return admission;
}

bool TConnectionTable::SetIdle(TEntry& ioEntry, bool iIdle)
{
    std::lock_guard lock(fLock);
    // False tells the caller that the entry holds no place, for instance because it was closed for
    // room.
    if (ioEntry.fClosed || !ioEntry.fBucket)
        return false;
    // Marking an idle entry idle again neither links it twice nor moves it back in the order.
    if (ioEntry.fIdle == iIdle)
        return true;
    ioEntry.fIdle = iIdle;
    if (iIdle) {
        Append(fIdle, ioEntry, false);
        Append(ioEntry.fBucket->Idle, ioEntry, true);
        ++fIdleCount;
    } else {
        Remove(fIdle, ioEntry, false);
        Remove(ioEntry.fBucket->Idle, ioEntry, true);
        --fIdleCount;
    }
    return true;
}

// Does nothing after a Close or an earlier Release, so the owner may call it in either case.
void TConnectionTable::Release(TEntry& ioEntry)
{
    std::lock_guard lock(fLock);
    Uncount(ioEntry);
}

bool TConnectionTable::CloseOldestIdle()
{
    std::lock_guard lock(fLock);
    if (!fIdle.Head)
        return false;
    Close(*fIdle.Head);
    return true;
}

// Shuts the socket down without closing it: the handle remains the owner's to close, and its
// number cannot be reused before that.
void TConnectionTable::Close(TEntry& ioEntry)
{
    // Under the lock: the entry's connection gives its place back (and
    // only then closes its socket) under the same lock, so the handle is
    // still its own here.
    Uncount(ioEntry);
    ioEntry.fClosed = true;
    ++fClosedForRoom;
    ::shutdown(ioEntry.fHandle, SHUT_RDWR);
}

void TConnectionTable::Uncount(TEntry& ioEntry)
{
    TAddress* bucket = ioEntry.fBucket;
    if (!bucket)
        return;
    // Must come before the bucket's count drops, since the last entry of an address takes the
    // bucket and its idle list with it.
    if (ioEntry.fIdle) {
        Remove(fIdle, ioEntry, false);
        Remove(bucket->Idle, ioEntry, true);
        ioEntry.fIdle = false;
        --fIdleCount;
    }
    ioEntry.fBucket = nullptr;
    --fCount;
    if (--bucket->Count == 0)
        fAddresses.erase(ioEntry.fAddress);
}

int TConnectionTable::Count() const
{
    std::lock_guard lock(fLock);
    return fCount;
}

int TConnectionTable::IdleCount() const
{
    std::lock_guard lock(fLock);
    return fIdleCount;
}

qint64 TConnectionTable::ClosedForRoom() const
{
    std::lock_guard lock(fLock);
    return fClosedForRoom;
}

// Meant for a refused admission: an admitted one would get the text of the total limit.
QString TConnectionTable::RefusalText(const TAdmission& iAdmission, const QString& iAddress) const
{
    if (iAdmission.Refusal == TConnectionRefusal::AddressFull)
        return QStringLiteral("Connection limit of %1 per client address reached with no idle connection to close, "
                              "refusing connections from %2")
            .arg(fMaxPerAddress)
            .arg(iAddress);
    return QStringLiteral("Connection limit of %1 reached with no idle connection to close, refusing connections "
                          "(from %2 first)")
        .arg(fMaxConnections)
        .arg(iAddress);
}
