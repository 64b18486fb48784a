/*
 * Connects meters to level producers through a table of callbacks keyed by ID. A level info stores
 * just its ID and looks the callback up on each poll, so the two sides may come and go in either
 * order. The announced sources are kept apart from the callbacks, under the object's own update
 * lock, while the table has its own mutex.
 */
#include "LevelDistributor.h"

namespace {

class TLevelDistributorLevelInfo final : public TRefCounted, public virtual ILevelInfo
{
public:
    TLevelDistributorLevelInfo(const TLevelDistributor* iDistributor, const QString& iID)
        : fDistributor(iDistributor), fID(iID)
    {
    }

    TLevelState GetLevels() const override
    {
        TLevelState levels;
        return fDistributor->TryGetLevels(fID, levels) ? levels : TLevelState::Empty();
    }

private:
    ~TLevelDistributorLevelInfo() override = default;

    // The distributor outlives every level info.
    const TLevelDistributor* fDistributor;
    const QString fID;
};

} // namespace

KV_DEFINE_CLASS(TLevelDistributor, [](TClassInfoBuilder<TLevelDistributor>&) {})

TLevelDistributor::TLevelDistributor(IInstanceData* iInstance) : TUpdateObject(iInstance) {}

void TLevelDistributor::AnnounceLevelSource(const QString& iID, const QString& iDescription)
{
    RunInUpdate([&] {
        fAvailableSources.append({iID, iDescription});
        MarkChanged(1);
    });
}

void TLevelDistributor::RegisterLevelInfo(const QString& iID, const TGetLevelStateCallback& iCallback)
{
    const QMutexLocker lock(&fLevelInfosLock);
    fLevelInfos.insert(iID, iCallback);
}

void TLevelDistributor::UnregisterLevelSource(const QString& iID, const TGetLevelStateCallback& iCallback)
{
    const QMutexLocker lock(&fLevelInfosLock);
    const auto it = fLevelInfos.find(iID);
    // If B has replaced A's callback, a late unregister from A leaves B's in place. The entry
    // stays with an empty callback, which TryGetLevels treats as not registered.
    if (it != fLevelInfos.end() && it->Callback && it->Owner == iCallback.Owner)
        *it = {};
}

QList<TLevelSourceInfo> TLevelDistributor::GetAvailableLevelSources() const
{
    return LockedRead(fAvailableSources);
}

TRef<ILevelInfo> TLevelDistributor::GetLevelInfo(const QString& iID)
{
    return MakeRef<TLevelDistributorLevelInfo>(this, iID);
}

bool TLevelDistributor::TryGetLevels(const QString& iID, TLevelState& oLevels) const
{
    const QMutexLocker lock(&fLevelInfosLock);
    const auto it = fLevelInfos.constFind(iID);
    if (it == fLevelInfos.cend() || !it->Callback)
        return false;
    // Called while the lock is held, so an unregister waits for a running callback and the
    // producer is not called through it afterwards.
    oLevels = it->Callback();
    return true;
}
