#pragma once

// TUpdateObject: the base of every object whose state changes while others
// watch it. Reads and updates take the object's recursive lock (or the lock
// it shares with the list that holds it); updates nest, collect change bits,
// and the outermost EndUpdate runs the hooks and, before it unlocks, posts
// the class's change message (Data[0]: the bits) to the observers' queues and
// broadcasts it. An observer that reads the object on its own thread thus
// sees the state the message announced or a later one.
//
// Change messages are joined at the sender: each observer has at most one
// change message of the object on its way. While it waits, later changes
// OR their bits into it, and the receiver gets the union of everything it
// missed when the message is delivered; a change after that sends a new
// one. Another message the object sends its observers closes the joining,
// so change messages never overtake it. Broadcasts are not joined.
//
// Callers bracket several changes with TUpdateScope (and several reads with
// TReadScope, Foundation/UpdateScope.h), never with bare pairs.
//
// Setters write through LockedWrite/SetFloatField, which mark a change only
// when the value really changes: setting a property to the value it has
// sends no message.
//
// Lock order: object lock, observer list lock, bus lock, queue lock.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/ClassConfig.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Foundation/UpdateScope.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class IStrings;

// Change bits with the same meaning in every class.
inline constexpr quint32 cdOwner = 0x4000000;
// Always counts as a modification.
inline constexpr quint32 cdForceUpdate = 0x8000000;

// The kind of the change message; MSG_NONE sends none.
class ChangeMessageAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TUpdateObjectClassConfig : public TInstanceObjectClassConfig
{
    KV_CLASS(TUpdateObjectClassConfig, TInstanceObjectClassConfig)

public:
    explicit TUpdateObjectClassConfig(TClass iClass);

    // Default MSG_CHANGE.
    TMessageType ChangeMessage() const { return fChangeMessage; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TMessageType fChangeMessage = MSG_CHANGE;
};

class IUpdateObject : public virtual IObservable
{
    KV_INTERFACE_ID("{B47D2E19-6F3A-4C85-9E01-8A5D3C7B2F64}")
public:
    // The object's recursive lock: readers exclude each other and writers.
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    // Waits without limit.
    virtual void BeginUpdate() = 0;
    // False (and nothing changed) when the lock could not be had within
    // iTimeout ms; the caller must not call EndUpdate then.
    virtual bool BeginUpdateWithTimeout(quint32 iTimeout) = 0;
    // Raises EAssertionFailed without a matching begin on this thread.
    virtual void EndUpdate() = 0;
    // A change with cdForceUpdate.
    virtual void Invalidate() = 0;
    virtual void InvalidateEx(quint32 iChanges) = 0;
    // Uses iValue as the object's lock (a null one gives a new private lock).
    // Not to be called from inside the object's own read or update.
    virtual void SetSharedLock(TRef<IMutex> iValue) = 0;
    // The change counter, advanced by every notifying EndUpdate.
    virtual qint32 GetUpdateState() const = 0;
    virtual TMessageHandle GetMessageHandle() const = 0;
    // Temporary name=value data, never stored; created on first use.
    virtual TRef<IStrings> GetTempData() = 0;
    // Held without a reference count.
    virtual IInterface* GetOwner() const = 0;
    // Another owner marks cdOwner; the same one changes nothing.
    virtual void SetOwner(IInterface* iOwner) = 0;
    virtual QString GetObjectClassID() const = 0;
    virtual QString GetObjectClassDescription() const = 0;
    virtual QString GetObjectClassColor() const = 0;
    virtual TMessageType GetChangeMessage() const = 0;
    // Called on the updating thread once the outermost EndUpdate has
    // released the lock, after the change message went out.
    virtual TSyncChangeEvent GetOnSyncChange() const = 0;
    virtual void SetOnSyncChange(TSyncChangeEvent iValue) = 0;

protected:
    ~IUpdateObject() override = default;
};

class TUpdateObject : public TInstanceObject, public virtual IUpdateObject
{
    KV_CLASS(TUpdateObject, TInstanceObject)

public:
    explicit TUpdateObject(IInstanceData* iInstance);
    TUpdateObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex);

    void AddObserver(TMessageHandle iHandle) override;
    void RemoveObserver(TMessageHandle iHandle) override;
    TObjectID GetObjectID() const override { return TInstanceObject::GetObjectID(); }

    void BeginRead() override;
    void EndRead() override;
    void BeginUpdate() override;
    bool BeginUpdateWithTimeout(quint32 iTimeout) override;
    void EndUpdate() override;
    void Invalidate() override;
    void InvalidateEx(quint32 iChanges) override;
    void SetSharedLock(TRef<IMutex> iValue) override;
    qint32 GetUpdateState() const override;
    TMessageHandle GetMessageHandle() const override { return TInstanceObject::GetMessageHandle(); }
    TRef<IStrings> GetTempData() override;
    IInterface* GetOwner() const override;
    void SetOwner(IInterface* iOwner) override;
    QString GetObjectClassID() const override { return TInstanceObject::GetObjectClassID(); }
    QString GetObjectClassDescription() const override { return TInstanceObject::GetObjectClassDescription(); }
    QString GetObjectClassColor() const override { return TInstanceObject::GetObjectClassColor(); }
    TMessageType GetChangeMessage() const override { return fChangeMessage; }
    TSyncChangeEvent GetOnSyncChange() const override;
    void SetOnSyncChange(TSyncChangeEvent iValue) override;

protected:
    ~TUpdateObject() override;

    // Message handling is an update transaction; the wait gives up when the
    // object starts deleting.
    bool LockForMessage() override;
    bool TryLockForMessage() override;
    void UnlockAfterMessage() override;
    // Records whether the message ends its delivery batch.
    void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast) override;
    void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig) override;

    virtual void SetMutex(TRef<IMutex> iMutex);
    // Sets ioModified when any change bit is set.
    virtual void CheckModified(bool& ioModified);
    // Posts the change message when bits are set and the class has one.
    virtual void NotifyChange();
    // Wraps from the largest qint32 to 0.
    virtual void IncrementUpdateState();
    // When the outermost transaction begins.
    virtual void DoBeginUpdate();
    // First thing in the outermost EndUpdate.
    virtual void DoEndUpdate();

    // Whether a change message of this object would reach an observer or a
    // synchronous handler of its own; subscribers of its kind are the
    // dispatcher's (HasBroadcastReceivers of ChangeMessage()).
    bool HasOwnChangeReceivers() const;
    // A hint for a pass that is about to check and advance the change state
    // of many objects in turn (HasOwnChangeReceivers, IncrementUpdateState):
    // starts loading those fields; changes nothing.
    void PrefetchChangeState() const
    {
        __builtin_prefetch(&fUpdateState);
        __builtin_prefetch(&fChangeMessage);
        __builtin_prefetch(&fOnSyncChange);
        __builtin_prefetch(&fHasObservers);
    }
    TMessageType ChangeMessage() const { return fChangeMessage; }
    // Inside an update transaction.
    void MarkChanged(quint32 iChanges) { fChanged |= iChanges; }
    quint32 Changes() const { return fChanged; }
    // Held back until the message that ends the delivery batch: bursts of
    // messages then give one change message per batch.
    void MarkDeferredChanges(quint32 iChanges) { fDeferChanged |= iChanges; }
    void SetAutoObserveOwner(bool iValue) { fAutoObserveOwner = iValue; }
    // The bits setters mark when they are given none (default all).
    void SetDefaultChangedDetails(quint32 iValue) { fDefaultChangedDetails = iValue; }
    // From now on messages are not handled and EndUpdate notifies nobody.
    void MarkDeleting();

    // Every message these build carries the object's ID as sender.
    // Observers first, in the order they were added (a handle whose queue is
    // gone is dropped), then the subscribers of the kind and catch-all queues.
    void NotifyObservers(TMessageType iMessageType, const TRef<IInterface>& iExtData);
    void NotifyObservers(TMessageType iMessageType, const TVariantArray& iData, const TRef<IInterface>& iExtData);
    void NotifyObservers(const TMessageRec& iMessage);
    bool PostToHandle(TMessageHandle iHandle, const TMessageRec& iMessage);
    bool PostMessageTo(TMessageHandle iHandle, TMessageType iMessageType, const TVariantArray& iData,
                       const TRef<IInterface>& iExtData);
    void PostDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage);
    void PostMessageDelayedEx(TMessageHandle iHandle, qint32 iDelay, TMessageType iMessageType,
                              const TVariantArray& iData, const TRef<IInterface>& iExtData);
    void PostMessageDelayedIntf(TMessageHandle iHandle, qint32 iDelay, TMessageType iMessageType,
                                const TRef<IInterface>& iExtData);

    // iAction inside BeginRead/EndRead or BeginUpdate/EndUpdate, also when it raises.
    template <class F>
    decltype(auto) RunInRead(F&& iAction) const;
    template <class F>
    void RunInUpdate(F&& iAction);

    // The field's value, read under the lock.
    template <class T>
    T LockedRead(const T& iField) const;
    // Assigns iValue and marks iChanges only when it differs from the field
    // (by T's ==: identity for interface references).
    template <class T>
    void LockedWrite(T& ioField, const T& iValue, quint32 iChanges);
    template <class T>
    void LockedWrite(T& ioField, const T& iValue);
    // The value is rounded to three decimals and stored only when it differs
    // from the field by more than iTolerance (0: a relative 1e-15).
    void SetFloatField(double& ioField, quint32 iChanges, double iValue, double iTolerance = 0.0);
    void SetFloatFieldDefault(double& ioField, double iValue, double iTolerance = 0.0);

private:
    void RunOutermostEnd();

    qint32 fUpdateCount = 0;
    bool fInUpdateLoop = false;
    quint32 fChanged = 0;
    quint32 fDeferChanged = 0;
    bool fLastMessageReceived = false;
    qint32 fUpdateState = 0;
    TMessageType fChangeMessage = MSG_CHANGE;
    TRef<IStrings> fTempData;
    IInterface* fOwner = nullptr;
    bool fAutoObserveOwner = false;
    quint32 fDefaultChangedDetails = 0xFFFFFFFF;
    TSyncChangeEvent fOnSyncChange;
    struct TPendingSyncChange
    {
        TSyncChangeEvent Event;
        TMessageType Message;
        quint32 Changes;
    };
    // Left by NotifyChange for the EndUpdate that runs it after the unlock.
    std::optional<TPendingSyncChange> fPendingSyncChange;

    struct TObserver
    {
        TMessageHandle Handle;
        // The bits of the change message on its way to this observer; made
        // by the first change (many observed objects never change).
        std::shared_ptr<TPendingChanges> Changes;
    };
    // One change message per observer on its way at a time: the bits of
    // later changes join it until the receiver takes them.
    void NotifyObserversOfChange(quint32 iChanges);

    // Taken inside the object lock when notifying, alone when adding or removing.
    mutable std::mutex fObserversLock;
    std::vector<TObserver> fObservers;
    // Whether fObservers holds any, set wherever it changes (under its lock).
    std::atomic<bool> fHasObservers{false};
};

// ---- templates ----

template <class F>
decltype(auto) TUpdateObject::RunInRead(F&& iAction) const
{
    ObjectLock().Lock();
    struct TUnlock
    {
        TObjectLock& Lock;
        ~TUnlock() { Lock.Unlock(); }
    } unlock{ObjectLock()};
    return iAction();
}

template <class F>
void TUpdateObject::RunInUpdate(F&& iAction)
{
    const TUpdateScope<TUpdateObject> update(*this);
    iAction();
}

template <class T>
T TUpdateObject::LockedRead(const T& iField) const
{
    return RunInRead([&] { return T(iField); });
}

template <class T>
void TUpdateObject::LockedWrite(T& ioField, const T& iValue, quint32 iChanges)
{
    RunInUpdate([&] {
        if (ioField == iValue)
            return;
        ioField = iValue;
        fChanged |= iChanges;
    });
}

template <class T>
void TUpdateObject::LockedWrite(T& ioField, const T& iValue)
{
    LockedWrite(ioField, iValue, fDefaultChangedDetails);
}
