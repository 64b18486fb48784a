#include "Classes/Objects/UpdateObject.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Handlers on threads of their own wait for the object lock in slices, looking
// at the deleting flag in between (shared threads never wait: TryLockForMessage).
constexpr quint32 cMessageLockSlice = 100;
// Relative tolerance of SetFloatField when the caller gives none.
constexpr double cDefaultFloatResolution = 1e-15;

double RoundToThreeDecimals(double iValue)
{
    return std::round(iValue * 1000.0) / 1000.0;
}

bool SameFloat(double iA, double iB, double iTolerance)
{
    if (iTolerance == 0.0)
        iTolerance = std::max(std::min(std::abs(iA), std::abs(iB)) * cDefaultFloatResolution, cDefaultFloatResolution);
    return std::abs(iA - iB) <= iTolerance;
}

} // namespace

// ---- TUpdateObjectClassConfig ----

KV_DEFINE_CLASS(TUpdateObjectClassConfig, [](TClassInfoBuilder<TUpdateObjectClassConfig>&) {})

TUpdateObjectClassConfig::TUpdateObjectClassConfig(TClass iClass)
    : TInstanceObjectClassConfig(iClass)
{
}

void TUpdateObjectClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* changeMessage = AttributeAs<ChangeMessageAttribute>(iAttribute))
        fChangeMessage = changeMessage->Value();
}

// ---- TUpdateObject ----

KV_DEFINE_CLASS(TUpdateObject, [](TClassInfoBuilder<TUpdateObject>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TUpdateObjectClassConfig>()));
})

TUpdateObject::TUpdateObject(IInstanceData* iInstance) : TInstanceObject(iInstance) {}

TUpdateObject::TUpdateObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex)
    : TInstanceObject(iInstance, std::move(iSharedMutex))
{
}

TUpdateObject::~TUpdateObject() = default;

void TUpdateObject::AddObserver(TMessageHandle iHandle)
{
    std::lock_guard lock(fObserversLock);
    const auto found = std::find_if(fObservers.begin(), fObservers.end(),
                                    [&](const TObserver& iObserver) { return iObserver.Handle == iHandle; });
    if (found == fObservers.end())
        fObservers.push_back(TObserver{iHandle, nullptr});
    fHasObservers.store(true, std::memory_order_release);
}

void TUpdateObject::RemoveObserver(TMessageHandle iHandle)
{
    std::lock_guard lock(fObserversLock);
    std::erase_if(fObservers, [&](const TObserver& iObserver) { return iObserver.Handle == iHandle; });
    fHasObservers.store(!fObservers.empty(), std::memory_order_release);
}

void TUpdateObject::BeginRead()
{
    ObjectLock().Lock();
}

void TUpdateObject::EndRead()
{
    ObjectLock().Unlock();
}

void TUpdateObject::BeginUpdate()
{
    BeginUpdateWithTimeout(cInfiniteTimeout);
}

bool TUpdateObject::BeginUpdateWithTimeout(quint32 iTimeout)
{
    if (!ObjectLock().LockWithTimeout(iTimeout))
        return false;
    if (++fUpdateCount == 1) {
        try {
            DoBeginUpdate();
        } catch (...) {
            --fUpdateCount;
            ObjectLock().Unlock();
            throw;
        }
    }
    return true;
}

void TUpdateObject::EndUpdate()
{
    // The counters belong to the lock's holder: a thread that holds no
    // update here must not touch them. Taking the lock once more succeeds
    // only for the holder, or when nobody holds it (and so no update runs).
    if (!ObjectLock().TryLock())
        throw EAssertionFailed(QStringLiteral("EndUpdate of %1 on a thread that holds no update of it")
                                   .arg(ClassInfo().ClassName()));
    const bool inUpdate = fUpdateCount > 0;
    ObjectLock().Unlock();
    if (!inUpdate)
        throw EAssertionFailed(QStringLiteral("EndUpdate of %1 without BeginUpdate").arg(ClassInfo().ClassName()));

    std::optional<TPendingSyncChange> syncChange;
    try {
        if (fUpdateCount == 1 && !fInUpdateLoop && !IsDeleting()) {
            fInUpdateLoop = true;
            try {
                RunOutermostEnd();
            } catch (...) {
                fInUpdateLoop = false;
                fPendingSyncChange.reset();
                throw;
            }
            fInUpdateLoop = false;
            syncChange = std::exchange(fPendingSyncChange, std::nullopt);
        }
    } catch (...) {
        --fUpdateCount;
        ObjectLock().Unlock();
        throw;
    }
    --fUpdateCount;
    ObjectLock().Unlock();
    // Foreign code, called once the lock is free: it may wait for threads that use this object.
    if (syncChange)
        syncChange->Event(this, GetObjectID(), syncChange->Message, syncChange->Changes);
}

// The bits stay set when a step raises, so the next outermost EndUpdate
// announces them again.
void TUpdateObject::RunOutermostEnd()
{
    DoEndUpdate();
    if (fLastMessageReceived) {
        fChanged |= fDeferChanged;
        fDeferChanged = 0;
        fLastMessageReceived = false;
    }
    bool modified = (fChanged & cdForceUpdate) != 0;
    CheckModified(modified);
    if (modified)
        IncrementUpdateState();
    NotifyChange();
    fChanged = 0;
}

void TUpdateObject::Invalidate()
{
    InvalidateEx(cdForceUpdate);
}

void TUpdateObject::InvalidateEx(quint32 iChanges)
{
    RunInUpdate([&] { fChanged |= iChanges; });
}

void TUpdateObject::SetSharedLock(TRef<IMutex> iValue)
{
    SetMutex(std::move(iValue));
}

qint32 TUpdateObject::GetUpdateState() const
{
    return LockedRead(fUpdateState);
}

TRef<IStrings> TUpdateObject::GetTempData()
{
    TRef<IStrings> result;
    RunInUpdate([&] {
        if (!fTempData)
            fTempData = MakeRef<TStringsAdapter>();
        result = fTempData;
    });
    return result;
}

IInterface* TUpdateObject::GetOwner() const
{
    return LockedRead(fOwner);
}

void TUpdateObject::SetOwner(IInterface* iOwner)
{
    RunInUpdate([&] {
        if (fOwner == iOwner)
            return;
        if (fAutoObserveOwner) {
            if (TMessageQueue* queue = MessageQueue()) {
                queue->EndObserve(Query<IObservable>(fOwner).Get());
                queue->BeginObserve(Query<IObservable>(iOwner).Get());
            }
        }
        fOwner = iOwner;
        fChanged |= cdOwner;
    });
}

TSyncChangeEvent TUpdateObject::GetOnSyncChange() const
{
    return LockedRead(fOnSyncChange);
}

void TUpdateObject::SetOnSyncChange(TSyncChangeEvent iValue)
{
    // Marks no change: the callback is no state others watch.
    RunInRead([&] { fOnSyncChange = std::move(iValue); });
}

bool TUpdateObject::LockForMessage()
{
    return BeginUpdateWithTimeout(cMessageLockSlice);
}

bool TUpdateObject::TryLockForMessage()
{
    return BeginUpdateWithTimeout(0);
}

void TUpdateObject::UnlockAfterMessage()
{
    EndUpdate();
}

void TUpdateObject::DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast)
{
    TInstanceObject::DoProcessMessageEx(iMessage, iRemaining, iIsLast);
    fLastMessageReceived = iIsLast;
}

void TUpdateObject::ApplyClassConfig(const TInstanceObjectClassConfig& iConfig)
{
    TInstanceObject::ApplyClassConfig(iConfig);
    fChangeMessage = ::GetClassConfig<TUpdateObjectClassConfig>(iConfig.Class()).ChangeMessage();
}

void TUpdateObject::SetMutex(TRef<IMutex> iMutex)
{
    ObjectLock().Replace(std::move(iMutex));
}

void TUpdateObject::CheckModified(bool& ioModified)
{
    if (fChanged != 0)
        ioModified = true;
}

void TUpdateObject::NotifyChange()
{
    if (fChanged == 0 || fChangeMessage == MSG_NONE)
        return;
    NotifyObserversOfChange(fChanged);
    // Called by EndUpdate after it released the lock.
    if (fOnSyncChange)
        fPendingSyncChange = TPendingSyncChange{fOnSyncChange, fChangeMessage, fChanged};
}

bool TUpdateObject::HasOwnChangeReceivers() const
{
    if (fChangeMessage == MSG_NONE)
        return false;
    if (fOnSyncChange)
        return true;
    // Kept beside the list: no lock for the many objects that have none.
    return fHasObservers.load(std::memory_order_acquire);
}

void TUpdateObject::IncrementUpdateState()
{
    fUpdateState = fUpdateState == std::numeric_limits<qint32>::max() ? 0 : fUpdateState + 1;
}

void TUpdateObject::DoBeginUpdate()
{
}

void TUpdateObject::DoEndUpdate()
{
}

void TUpdateObject::MarkDeleting()
{
    RunInRead([&] { SetDeleting(); });
}

void TUpdateObject::NotifyObservers(TMessageType iMessageType, const TRef<IInterface>& iExtData)
{
    NotifyObservers(TMessageRec::Create(GetObjectID(), iMessageType, iExtData));
}

void TUpdateObject::NotifyObservers(TMessageType iMessageType, const TVariantArray& iData,
                                    const TRef<IInterface>& iExtData)
{
    NotifyObservers(TMessageRec::Create(GetObjectID(), iMessageType, iData, iExtData));
}

void TUpdateObject::NotifyObservers(const TMessageRec& iMessage)
{
    IMessageDispatcher* bus = Instance()->GetMessageDispatcher();
    {
        std::lock_guard lock(fObserversLock);
        for (auto observer = fObservers.begin(); observer != fObservers.end();) {
            if (!bus->PostMessage(observer->Handle, iMessage)) {
                observer = fObservers.erase(observer);
                continue;
            }
            // The change message on its way arrives before this one: later
            // changes go in a new message after it.
            if (observer->Changes && observer->Changes->IsPending())
                observer->Changes.reset();
            ++observer;
        }
        fHasObservers.store(!fObservers.empty(), std::memory_order_release);
    }
    if (bus->HasBroadcastReceivers(iMessage.MessageType))
        bus->BroadcastMessage(iMessage);
}

void TUpdateObject::NotifyObserversOfChange(quint32 iChanges)
{
    // Most objects have no observer and their kind no subscriber: then
    // nothing is built at all.
    std::optional<TVariantArray> madeBits;
    const auto bits = [&]() -> const TVariantArray& {
        if (!madeBits)
            madeBits.emplace(TVariantArray{QVariant(static_cast<qint32>(iChanges))});
        return *madeBits;
    };
    IMessageDispatcher* bus = Instance()->GetMessageDispatcher();
    {
        std::lock_guard lock(fObserversLock);
        for (auto observer = fObservers.begin(); observer != fObservers.end();) {
            if (!observer->Changes)
                observer->Changes = std::make_shared<TPendingChanges>();
            if (observer->Changes->Add(iChanges) != 0) {
                // Joined the message on its way.
                ++observer;
                continue;
            }
            TMessageRec message = TMessageRec::Create(GetObjectID(), fChangeMessage, bits(), nullptr);
            message.PendingChanges = observer->Changes;
            if (bus->PostMessage(observer->Handle, message))
                ++observer;
            else
                observer = fObservers.erase(observer);
        }
        fHasObservers.store(!fObservers.empty(), std::memory_order_release);
    }
    if (bus->HasBroadcastReceivers(fChangeMessage))
        bus->BroadcastMessage(TMessageRec::Create(GetObjectID(), fChangeMessage, bits(), nullptr));
}

bool TUpdateObject::PostToHandle(TMessageHandle iHandle, const TMessageRec& iMessage)
{
    return Instance()->GetMessageDispatcher()->PostMessage(iHandle, iMessage);
}

bool TUpdateObject::PostMessageTo(TMessageHandle iHandle, TMessageType iMessageType, const TVariantArray& iData,
                                  const TRef<IInterface>& iExtData)
{
    return Instance()->GetMessageDispatcher()->PostMessage(iHandle, GetObjectID(), iMessageType, iData, iExtData);
}

void TUpdateObject::PostDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage)
{
    Instance()->GetMessageDispatcher()->PostMessageDelayed(iHandle, iDelay, iMessage);
}

void TUpdateObject::PostMessageDelayedEx(TMessageHandle iHandle, qint32 iDelay, TMessageType iMessageType,
                                         const TVariantArray& iData, const TRef<IInterface>& iExtData)
{
    Instance()->GetMessageDispatcher()->PostMessageDelayed(iHandle, GetObjectID(), iDelay, iMessageType, iData,
                                                           iExtData);
}

void TUpdateObject::PostMessageDelayedIntf(TMessageHandle iHandle, qint32 iDelay, TMessageType iMessageType,
                                           const TRef<IInterface>& iExtData)
{
    Instance()->GetMessageDispatcher()->PostMessageDelayed(iHandle, GetObjectID(), iDelay, iMessageType, iExtData);
}

void TUpdateObject::SetFloatField(double& ioField, quint32 iChanges, double iValue, double iTolerance)
{
    // Compared after rounding, so storing a value twice changes nothing the second time.
    const double rounded = RoundToThreeDecimals(iValue);
    RunInUpdate([&] {
        if (SameFloat(ioField, rounded, iTolerance))
            return;
        ioField = rounded;
        fChanged |= iChanges;
    });
}

void TUpdateObject::SetFloatFieldDefault(double& ioField, double iValue, double iTolerance)
{
    SetFloatField(ioField, fDefaultChangedDetails, iValue, iTolerance);
}
