/*
 * Counts the admitted connections in total and per address, and refuses a newcomer once either
 * limit is reached. Check and count happen under one lock, so two callers cannot both take the
 * last place. An admitted caller owes one Release with the same address; a refused one owes none.
 */
#include "Remotes/Core/ConnectionLimiter.h"

TConnectionLimiter::TConnectionLimiter(int iMaxConnections, int iMaxPerAddress)
    : fMaxConnections(iMaxConnections), fMaxPerAddress(iMaxPerAddress)
{
}

TConnectionLimiter::TAdmission TConnectionLimiter::Admit(const QString& iAddress)
{
    std::lock_guard lock(fLock);
    TAdmission admission;
    // With both limits reached the refusal is ServerFull. value() gives 0 for an unknown address
    // without inserting it.
    if (fCount >= fMaxConnections)
        admission.Refusal = TConnectionRefusal::ServerFull;
    else if (fPerAddress.value(iAddress) >= fMaxPerAddress)
        admission.Refusal = TConnectionRefusal::AddressFull;
    if (!admission.Admitted()) {
        // Refused, refused, admitted, refused sets LogRefusal to true, false, false, true.
        admission.LogRefusal = !fRefusing;
        fRefusing = true;
        return admission;
    }
    fRefusing = false;
    ++fCount;
    ++fPerAddress[iAddress];
    return admission;
}

void TConnectionLimiter::Release(const QString& iAddress)
{
    std::lock_guard lock(fLock);
    const auto found = fPerAddress.find(iAddress);
    // Can't happen: every release follows an admission of the address.
    Q_ASSERT(found != fPerAddress.end() && fCount > 0);
    if (found == fPerAddress.end() || fCount <= 0)
        return;
    --fCount;
    // Dropping the entry at 0 keeps the hash to addresses that hold a connection.
    if (--*found == 0)
        fPerAddress.erase(found);
}

int TConnectionLimiter::Count() const
{
    std::lock_guard lock(fLock);
    return fCount;
}

QString TConnectionLimiter::RefusalText(const TAdmission& iAdmission, const QString& iAddress) const
{
    if (iAdmission.Refusal == TConnectionRefusal::AddressFull)
        return QStringLiteral("Connection limit of %1 per client address reached, refusing connections from %2")
            .arg(fMaxPerAddress)
            .arg(iAddress);
    return QStringLiteral("Connection limit of %1 reached, refusing connections (from %2 first)")
        .arg(fMaxConnections)
        .arg(iAddress);
}
