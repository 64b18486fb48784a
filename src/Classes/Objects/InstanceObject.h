#pragma once

// TInstanceObject: the root of every program object that belongs to a
// running instance (playlists, items, players, remotes, modules, the logic
// engine ...). It gives the object a random ID, the instance it lives on, a
// recursive lock, optional reference counting, its class configuration and,
// when the class declares a queue kind, a message queue whose messages reach
// the object's virtual handlers.
//
// Creation. What a class declares by attributes (reference counting, queue
// kind) is the most derived class's, and a C++ base constructor reaches
// neither the derived class's description nor its virtual functions. So an
// object is made in two steps, always by one of
//   MakeInstanceObject<T>(args...)       counted classes, gives TRef<T>
//   MakeOwnedInstanceObject<T>(args...)  uncounted classes, gives TOwnedInstanceObject<T>
//   TInstanceObject::CreateInstance      through the class's virtual constructor
// which run the constructors and then complete the object: read the class
// configuration (ApplyClassConfig) and run AfterConstruction, the place for
// subscriptions. The message queue, bound to the virtual ProcessMessage and
// ProcessMessageEx, is made before AfterConstruction, except that a shared
// thread's queue waits until first asked for (the handle, a subscription,
// an observation) unless the class observes the logic engine. The object
// lock is held through AfterConstruction. So no constructor ever sees a message;
// messages can arrive from AfterConstruction on, and objects that lock for
// messages (every update object) handle them once the creation is complete.
//
// Destruction. The last Release of a counted object, or the owner's
// TOwnedInstanceObject, first runs BeforeDestroy on the complete object,
// then sets the deleting flag and frees the queue (which waits for a
// delivery in progress), and only then runs the destructors: no handler runs
// in a half-destroyed object. When the last reference of an object with a
// shared queue goes inside its own handler, the destruction waits until the
// handler has returned (as Qt's deleteLater does); an object with a thread
// or GUI queue must not be destroyed by its own handler (the queue asserts).
// A reference taken inside the destructors asserts in debug builds.

#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/ObjectLock.h"
#include "Foundation/ClassConfig.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class IInstanceData;
class TMessageQueue;
struct TMessageGate;

// Names an object in diagnostics.
class IDebugObject : public virtual IInterface
{
    KV_INTERFACE_ID("{3C8E5A71-2B9D-4F06-A4E3-7D1B6C9F0E52}")
public:
    // The class name.
    virtual QString GetObjectInfo() const = 0;

protected:
    ~IDebugObject() override = default;
};

// The base of interface implementations that their creator owns and frees
// (the bus, queues, the factory): interface references neither keep them
// alive nor free them.
class TSemiInterfacedObject : public virtual IInterface
{
public:
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

protected:
    ~TSemiInterfacedObject() override = default;
};

// The class-level initialisation the factory runs when it registers a class.
using TInitializeClassProc = void (*)(IInstanceData* iInstance);

// ---- class attributes read by TInstanceObjectClassConfig ----

class MessageQueueTypeAttribute : public TSingleAttribute<TMessageQueueType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// False: interface references leave the object alive; its owner frees it.
class IsRefCountedAttribute : public TSingleAttribute<bool>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// True: the object's queue observes the instance's logic engine, so the
// object receives the parameter messages.
class ObserveLogicEngineAttribute : public TSingleAttribute<bool>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Run each time the class is registered with the factory (once per
// interface); descendants that name none inherit their parent's.
class InitializeClassAttribute : public TSingleAttribute<TInitializeClassProc>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TInstanceObjectClassConfig : public TDefaultClassConfig
{
    KV_CLASS(TInstanceObjectClassConfig, TDefaultClassConfig)

public:
    explicit TInstanceObjectClassConfig(TClass iClass);

    // Default true.
    bool IsRefCounted() const { return fIsRefCounted; }
    // Default mqtNone.
    TMessageQueueType MessageQueueType() const { return fMessageQueueType; }
    // Default false.
    bool ObserveLogicEngine() const { return fObserveLogicEngine; }
    // Null when the class needs no class-level initialisation.
    TInitializeClassProc InitializeClassProc() const { return fInitializeClassProc; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    bool fIsRefCounted = true;
    TMessageQueueType fMessageQueueType = mqtNone;
    bool fObserveLogicEngine = false;
    TInitializeClassProc fInitializeClassProc = nullptr;
};

class TInstanceObject : public virtual IDebugObject
{
    KV_ROOT_CLASS(TInstanceObject)

public:
    using TVirtualConstructor = TInstanceObject*(IInstanceData* iInstance);

    // Only stores: see "Creation" above for how objects are made.
    explicit TInstanceObject(IInstanceData* iInstance);
    // With the lock of the document the object belongs to from the start.
    TInstanceObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex);
    TInstanceObject(const TInstanceObject&) = delete;
    TInstanceObject& operator=(const TInstanceObject&) = delete;

    // ---- class level ----

    static const TInstanceObjectClassConfig& GetClassConfig(TClass iClass);
    // A completed object of iClass (TInstanceObject or a descendant) made by
    // its virtual constructor. A counted object comes with the reference in
    // the result; an uncounted one belongs to the caller, who frees it with
    // TInstanceObjectDeleter. Raises EClassNotCreatable for a class that
    // cannot be created so.
    static TRef<IInterface> CreateInstance(TClass iClass, IInstanceData* iInstance);
    // The factory's view of iClass: an adapter of the class its
    // configuration names (TInstanceObjectFactoryClassAdapter unless a
    // descendant names another).
    static TRef<IFactoryClass> CreateAdapter(TClass iClass);
    static void InitializeClass(TClass iClass, IInstanceData* iInstance);

    // ---- per object ----

    // Counted classes count; the others do nothing (their owner frees them).
    void AddRef() const noexcept override;
    void Release() const noexcept override;
    // A reference of its own for a handler running on another thread than
    // the one that may drop the last reference: false (and nothing taken)
    // once the count has reached 0 or destruction began. Taking one then
    // would bring the object back while that thread destroys it.
    bool TryAddRef() const noexcept;
    // The references held now (0 for classes that do not count). Read
    // alone, as a test whether nothing else holds a counted object: only
    // where no other thread can take a reference meanwhile.
    int RefCount() const noexcept
    {
        return fIsRefCounted.load(std::memory_order_relaxed) ? fRefCount.load(std::memory_order_acquire) : 0;
    }
    QString GetObjectInfo() const override;

    IInstanceData* Instance() const { return fInstance; }
    TObjectID GetObjectID() const { return fObjectID; }
    // Raises EAssertionFailed when the object has no queue.
    TMessageHandle GetMessageHandle() const;
    virtual QString GetObjectClassID() const;
    // Translated.
    virtual QString GetObjectClassDescription() const;
    QString GetObjectClassColor() const;
    const TInstanceObjectClassConfig& ClassConfig() const;

    // The delivery paths the queue calls, on its delivery thread; every
    // message passes ProcessMessage first, then ProcessMessageEx. Both wait
    // for LockForMessage and skip the message once the object is deleting.
    virtual void ProcessMessage(const TMessageRec& iMessage);
    void ProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast);

    // A running ticker only takes the new interval (from its next period);
    // a new one posts its first MSG_TICKER iInterval ms from now. DoTicker
    // runs per tick; the next tick is posted after it returned, so the
    // period is the interval plus the handling time. Both raise
    // EAssertionFailed when the object has no queue.
    void StartTicker(const QString& iName, qint32 iInterval);
    // The tick already on its way arrives but runs nothing.
    void StopTicker(const QString& iName);

protected:
    virtual ~TInstanceObject();

    // The configuration's MessageQueueType.
    virtual TMessageQueueType GetMessageQueueType() const;
    // Waits in slices until it returns true or the object is deleting.
    virtual bool LockForMessage();
    // The same without waiting, for the deliveries on a shared thread, which
    // try again later when it returns false; UnlockAfterMessage follows a true.
    virtual bool TryLockForMessage();
    // Runs after every handled message, also after an exception.
    virtual void UnlockAfterMessage();
    // Routes MSG_LOGICENGINE_UPDATEPARAMETER, MSG_TIMER and MSG_TICKER.
    virtual void DoProcessMessage(const TMessageRec& iMessage);
    virtual void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast);
    // After the last message of a delivery batch.
    virtual void MessageBatchDone();
    virtual void LogicParameterChanged(const TSetLogicParameterInfo& iInfo);
    virtual void DoTimer(const QString& iName);
    virtual void DoTicker(const QString& iName);

    // Creation steps (see above); overrides call the inherited one first.
    // Takes what the configuration says into fields, before the queue exists.
    virtual void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig);
    // The object is complete and its queue (if any) exists: subscribe and
    // observe here. Runs under the object lock; may switch to a shared lock.
    virtual void AfterConstruction();
    // Runs first when the object goes, while it is still complete (its queue
    // and every derived part exist): the place to stop work that needs the
    // derived classes, whose parts are gone by the time a base destructor
    // runs. An exception from it is dropped; the destruction goes on.
    virtual void BeforeDestroy();

    // Read without a lock as a stop flag.
    bool IsDeleting() const { return fDeleting.load(std::memory_order_acquire); }
    void SetDeleting() { fDeleting.store(true, std::memory_order_release); }
    // Null when the class declares no queue. A shared thread's queue is made
    // on first use, since most objects (the items of a long playlist) never
    // get a message of their own; none is made once the object is deleting. Every way to reach
    // the object through the bus (its handle, subscribing, observing) goes
    // through here, so a queue nobody asked for cannot miss a message.
    TMessageQueue* MessageQueue() const;
    TObjectLock& ObjectLock() const { return fLock; }

private:
    friend struct TInstanceObjectAccess;

    struct TTicker
    {
        qint32 Interval = 0;
        // False once stopped: the tick on its way then removes the entry, and
        // a restart before it arrives carries on with that tick.
        bool Running = true;
    };

    void Complete(std::optional<bool> iExpectRefCounted);
    TMessageQueue* CreateMessageQueue();
    TMessageGate SharedQueueGate();
    // Raises EAssertionFailed when the class declares no queue.
    void RequireMessageQueue() const;
    // Sets the deleting flag and frees the queue; the destructors follow.
    void BeforeDestruction();
    bool LockUnlessDeleting();
    void HandleTick(const QString& iName);
    // Whether the ticker goes on (with its interval); a stopped one's entry is removed.
    bool ContinueTicker(const QString& iName, qint32* oInterval);
    void PostTick(const QString& iName, qint32 iInterval);

    // True until the configuration says otherwise; false from the start of
    // destruction, so references taken and dropped by destructors cannot
    // start a second destruction.
    mutable std::atomic<bool> fIsRefCounted{true};
    mutable std::atomic<int> fRefCount{1};
    IInstanceData* const fInstance;
    const TObjectID fObjectID;
    const TInstanceObjectClassConfig* fClassConfig = nullptr;
    // The declared kind, fixed by the creation.
    TMessageQueueType fMessageQueueType = mqtNone;
    // Guards making and dropping the queue; fQueue is read without it.
    std::mutex fQueueCreation;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    std::atomic<TMessageQueue*> fQueue{nullptr};
    std::atomic<bool> fDeleting{false};
    // From the first destructor on.
    std::atomic<bool> fDestructing{false};
    // From the start of the destruction on (before BeforeDestroy).
    std::atomic<bool> fDestroyStarted{false};
    // Whether the delivery in progress holds the lock; delivery thread only.
    bool fGateEntered = false;
    mutable TObjectLock fLock;

    std::mutex fTickerLock;
    QHash<QString, TTicker> fTickers;
};

// The creation and destruction steps, for the functions below.
struct TInstanceObjectAccess
{
    // Completes a constructed object; on failure it destroys it and raises.
    static void Complete(TInstanceObject* iObject, std::optional<bool> iExpectRefCounted);
    // The last reference went: destroys the object, or after the handler
    // of its own delivery in progress.
    static void ReleaseLast(TInstanceObject* iObject) noexcept;
    static void Destroy(TInstanceObject* iObject) noexcept;
    static void FreeOwned(TInstanceObject* iObject) noexcept;
};

// Frees an uncounted object (queue first, then the destructors).
struct TInstanceObjectDeleter
{
    void operator()(TInstanceObject* iObject) const noexcept;
};

template <class T>
using TOwnedInstanceObject = std::unique_ptr<T, TInstanceObjectDeleter>;

// A completed object of a counted class; raises EAssertionFailed for a class
// configured without reference counting.
template <class T, class... Args>
TRef<T> MakeInstanceObject(Args&&... iArgs)
{
    T* object = new T(std::forward<Args>(iArgs)...);
    TInstanceObjectAccess::Complete(object, true);
    return TRef<T>::Adopt(object);
}

// A completed object of a class configured without reference counting;
// raises EAssertionFailed for a counted class.
template <class T, class... Args>
TOwnedInstanceObject<T> MakeOwnedInstanceObject(Args&&... iArgs)
{
    T* object = new T(std::forward<Args>(iArgs)...);
    TInstanceObjectAccess::Complete(object, false);
    return TOwnedInstanceObject<T>(object);
}

class TInstanceObjectFactoryClassAdapter : public TBaseFactoryClassAdapter
{
    KV_CLASS(TInstanceObjectFactoryClassAdapter, TBaseFactoryClassAdapter)

public:
    explicit TInstanceObjectFactoryClassAdapter(const TDefaultClassConfig& iClassConfig);

    void InitializeClass(IInstanceData* iInstance) override;
    TRef<IInterface> CreateInstance(IInstanceData* iInstance) override;

protected:
    ~TInstanceObjectFactoryClassAdapter() override;

private:
    const TClass fClass;
};
