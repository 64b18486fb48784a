#include "Classes/Objects/InstanceObject.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Instance/ProcessRandom.h"
#include "Foundation/Exceptions.h"

namespace {

// Each half of an ID is drawn from 0 to 2147483646, so the sign bit stays clear.
constexpr qint32 cObjectIDHalfRange = 2147483647;

[[noreturn]] void RaiseAssertion(const QString& iWhat)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/InstanceObject): %1").arg(iWhat));
}

TObjectID NewObjectID()
{
    const qint64 upper = ProcessRandom(cObjectIDHalfRange);
    const qint64 lower = ProcessRandom(cObjectIDHalfRange);
    return (upper << 32) | lower;
}

bool MessageQueuePollingConfigured(IInstanceData* iInstance)
{
    IConfiguration* config = iInstance->GetConfig();
    return config
        && config->ReadOnOff(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                             QStringLiteral("MessageQueuePolling"), false);
}

} // namespace

// ---- TInstanceObjectClassConfig ----

KV_DEFINE_CLASS(TInstanceObjectClassConfig, [](TClassInfoBuilder<TInstanceObjectClassConfig>&) {})

TInstanceObjectClassConfig::TInstanceObjectClassConfig(TClass iClass)
    : TDefaultClassConfig(iClass)
{
}

void TInstanceObjectClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* queueType = AttributeAs<MessageQueueTypeAttribute>(iAttribute))
        fMessageQueueType = queueType->Value();
    else if (const auto* refCounted = AttributeAs<IsRefCountedAttribute>(iAttribute))
        fIsRefCounted = refCounted->Value();
    else if (const auto* observe = AttributeAs<ObserveLogicEngineAttribute>(iAttribute))
        fObserveLogicEngine = observe->Value();
    else if (const auto* initialize = AttributeAs<InitializeClassAttribute>(iAttribute))
        fInitializeClassProc = initialize->Value();
}

// ---- TInstanceObject ----

KV_DEFINE_CLASS(TInstanceObject, [](TClassInfoBuilder<TInstanceObject>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TInstanceObjectClassConfig>()));
    b.Attribute(FactoryClassAdapterClassAttribute(ClassOf<TInstanceObjectFactoryClassAdapter>()));
})

TInstanceObject::TInstanceObject(IInstanceData* iInstance) : TInstanceObject(iInstance, TRef<IMutex>()) {}

TInstanceObject::TInstanceObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex)
    : fInstance(iInstance)
    , fObjectID(NewObjectID())
    , fLock(std::move(iSharedMutex))
{
    Q_ASSERT(fInstance);
}

TInstanceObject::~TInstanceObject() = default;

const TInstanceObjectClassConfig& TInstanceObject::GetClassConfig(TClass iClass)
{
    return ::GetClassConfig<TInstanceObjectClassConfig>(iClass);
}

TRef<IInterface> TInstanceObject::CreateInstance(TClass iClass, IInstanceData* iInstance)
{
    TInstanceObject* object = iClass->NewInstance<TInstanceObject>(iInstance);
    TInstanceObjectAccess::Complete(object, std::nullopt);
    return TRef<IInterface>::Adopt(object);
}

TRef<IFactoryClass> TInstanceObject::CreateAdapter(TClass iClass)
{
    return CreateFactoryClassAdapter(GetClassConfig(iClass));
}

void TInstanceObject::InitializeClass(TClass iClass, IInstanceData* iInstance)
{
    if (const TInitializeClassProc initialize = GetClassConfig(iClass).InitializeClassProc())
        initialize(iInstance);
}

void TInstanceObject::AddRef() const noexcept
{
    if (fIsRefCounted.load(std::memory_order_relaxed)) {
        fRefCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // A reference taken in a destructor would outlive the object.
    Q_ASSERT_X(!fDestructing.load(std::memory_order_relaxed), "TInstanceObject::AddRef",
               "reference taken to an object being destroyed");
}

void TInstanceObject::Release() const noexcept
{
    if (!fIsRefCounted.load(std::memory_order_relaxed))
        return;
    const int previous = fRefCount.fetch_sub(1, std::memory_order_acq_rel);
    Q_ASSERT_X(previous > 0, "TInstanceObject::Release", "reference count dropped below zero");
    if (previous == 1)
        TInstanceObjectAccess::ReleaseLast(const_cast<TInstanceObject*>(this));
}

bool TInstanceObject::TryAddRef() const noexcept
{
    if (fDestroyStarted.load(std::memory_order_acquire))
        return false;
    if (!fIsRefCounted.load(std::memory_order_relaxed))
        return true; // the owner frees it, and waits for running deliveries
    int count = fRefCount.load(std::memory_order_relaxed);
    while (count > 0) {
        if (fRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
    return false;
}

QString TInstanceObject::GetObjectInfo() const
{
    return ClassInfo().ClassName();
}

TMessageHandle TInstanceObject::GetMessageHandle() const
{
    RequireMessageQueue();
    return MessageQueue()->GetHandle();
}

TMessageQueue* TInstanceObject::MessageQueue() const
{
    if (TMessageQueue* queue = fQueue.load(std::memory_order_acquire))
        return queue;
    if (fMessageQueueType == mqtNone || IsDeleting())
        return nullptr;
    return const_cast<TInstanceObject*>(this)->CreateMessageQueue();
}

QString TInstanceObject::GetObjectClassID() const
{
    return ClassConfig().ID();
}

QString TInstanceObject::GetObjectClassDescription() const
{
    return ClassConfig().Description();
}

QString TInstanceObject::GetObjectClassColor() const
{
    return ClassConfig().Color();
}

const TInstanceObjectClassConfig& TInstanceObject::ClassConfig() const
{
    // Set by the creation, before anybody else can reach the object.
    Q_ASSERT_X(fClassConfig, "TInstanceObject", "object not made by a creation function");
    return fClassConfig ? *fClassConfig : GetClassConfig(&ClassInfo());
}

void TInstanceObject::ProcessMessage(const TMessageRec& iMessage)
{
    if (!LockUnlessDeleting())
        return;
    try {
        if (!IsDeleting())
            DoProcessMessage(iMessage);
    } catch (...) {
        UnlockAfterMessage();
        throw;
    }
    UnlockAfterMessage();
}

void TInstanceObject::ProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast)
{
    if (!LockUnlessDeleting())
        return;
    try {
        if (!IsDeleting()) {
            DoProcessMessageEx(iMessage, iRemaining, iIsLast);
            if (iIsLast)
                MessageBatchDone();
        }
    } catch (...) {
        UnlockAfterMessage();
        throw;
    }
    UnlockAfterMessage();
}

void TInstanceObject::StartTicker(const QString& iName, qint32 iInterval)
{
    RequireMessageQueue();
    {
        std::lock_guard lock(fTickerLock);
        if (const auto found = fTickers.find(iName); found != fTickers.end()) {
            found->Interval = iInterval;
            found->Running = true;
            return;
        }
        fTickers.insert(iName, TTicker{iInterval, true});
    }
    PostTick(iName, iInterval);
}

void TInstanceObject::StopTicker(const QString& iName)
{
    RequireMessageQueue();
    std::lock_guard lock(fTickerLock);
    if (const auto found = fTickers.find(iName); found != fTickers.end())
        found->Running = false;
}

TMessageQueueType TInstanceObject::GetMessageQueueType() const
{
    return ClassConfig().MessageQueueType();
}

bool TInstanceObject::LockForMessage()
{
    return true;
}

bool TInstanceObject::TryLockForMessage()
{
    return true;
}

void TInstanceObject::UnlockAfterMessage()
{
}

void TInstanceObject::DoProcessMessage(const TMessageRec& iMessage)
{
    switch (iMessage.MessageType) {
    case MSG_LOGICENGINE_UPDATEPARAMETER:
        if (const auto payload = Query<IDataWrapper<TSetLogicParameterInfo>>(iMessage.ExtData))
            LogicParameterChanged(payload->GetData());
        break;
    case MSG_TIMER:
        DoTimer(iMessage.Data.value(0).toString());
        break;
    case MSG_TICKER:
        HandleTick(iMessage.Data.value(0).toString());
        break;
    default:
        break;
    }
}

void TInstanceObject::DoProcessMessageEx(const TMessageRec&, int, bool)
{
}

void TInstanceObject::MessageBatchDone()
{
}

void TInstanceObject::LogicParameterChanged(const TSetLogicParameterInfo&)
{
}

void TInstanceObject::DoTimer(const QString&)
{
}

void TInstanceObject::DoTicker(const QString&)
{
}

void TInstanceObject::ApplyClassConfig(const TInstanceObjectClassConfig&)
{
}

void TInstanceObject::AfterConstruction()
{
}

void TInstanceObject::BeforeDestroy()
{
}

void TInstanceObject::Complete(std::optional<bool> iExpectRefCounted)
{
    const TInstanceObjectClassConfig& config = GetClassConfig(&ClassInfo());
    if (iExpectRefCounted && *iExpectRefCounted != config.IsRefCounted()) {
        RaiseAssertion(config.IsRefCounted()
                           ? QStringLiteral("%1 is reference counted: create it with MakeInstanceObject")
                                 .arg(ClassInfo().ClassName())
                           : QStringLiteral("%1 is not reference counted: create it with MakeOwnedInstanceObject")
                                 .arg(ClassInfo().ClassName()));
    }
    fClassConfig = &config;
    fIsRefCounted.store(config.IsRefCounted(), std::memory_order_relaxed);
    ApplyClassConfig(config);
    // Held until the object is complete, so handlers that lock for their
    // messages wait for the end of AfterConstruction. Released by reference:
    // AfterConstruction may switch the object to a shared lock.
    fLock.Lock();
    const TRef<IMutex> held = fLock.Get();
    try {
        fMessageQueueType = GetMessageQueueType();
        // Only the queues of the shared threads wait for their first use:
        // a thread of its own starts at the creator's priority, the GUI
        // queue belongs to the GUI thread, and the logic engine's messages
        // reach only a queue that observes it.
        const bool shared =
            fMessageQueueType == mqtDefault || fMessageQueueType == mqtAudio || fMessageQueueType == mqtLogging;
        if (fMessageQueueType != mqtNone && (!shared || config.ObserveLogicEngine()))
            CreateMessageQueue();
        AfterConstruction();
    } catch (...) {
        held->Unlock();
        throw;
    }
    held->Unlock();
}

TMessageQueue* TInstanceObject::CreateMessageQueue()
{
    std::lock_guard creation(fQueueCreation);
    if (TMessageQueue* queue = fQueue.load(std::memory_order_acquire))
        return queue;
    if (IsDeleting())
        return nullptr;
    const TMessageQueueType queueType = fMessageQueueType;
    const QString owner = ClassInfo().ClassName();
    // Through the virtual functions, so overrides take effect.
    TMessageEvent onMessage = [this](const TMessageRec& iMessage) { ProcessMessage(iMessage); };
    TMessageExEvent onMessageEx = [this](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
        ProcessMessageEx(iMessage, iRemaining, iIsLast);
    };
    switch (queueType) {
    case mqtDefault:
    case mqtAudio:
    case mqtLogging:
        fMessageQueue = std::make_unique<TSharedMessageQueue>(fInstance, GetSharedMessageDispatcher(queueType), owner,
                                                              false, std::move(onMessage), std::move(onMessageEx),
                                                              SharedQueueGate());
        break;
    case mqtThread:
        fMessageQueue = std::make_unique<TThreadMessageQueue>(fInstance, owner, false, std::move(onMessage),
                                                              std::move(onMessageEx));
        break;
    case mqtVCL:
        fMessageQueue = std::make_unique<TVCLMessageQueue>(fInstance, owner, false,
                                                           MessageQueuePollingConfigured(fInstance),
                                                           std::move(onMessage), std::move(onMessageEx));
        break;
    case mqtNone:
        break;
    }
    if (fMessageQueue && ClassConfig().ObserveLogicEngine())
        fMessageQueue->BeginObserve(fInstance->GetLogicEngine());
    fQueue.store(fMessageQueue.get(), std::memory_order_release);
    return fMessageQueue.get();
}

// The whole delivery runs inside one lock level taken without waiting, so a
// shared thread passes over an object whose lock is held elsewhere; the
// handlers' own LockForMessage then nests inside it.
TMessageGate TInstanceObject::SharedQueueGate()
{
    TMessageGate gate;
    gate.TryEnter = [this] {
        fGateEntered = !IsDeleting();
        if (fGateEntered && !TryLockForMessage()) {
            fGateEntered = false;
            return false;
        }
        return true;
    };
    gate.Leave = [this] {
        if (std::exchange(fGateEntered, false))
            UnlockAfterMessage();
    };
    return gate;
}

void TInstanceObject::RequireMessageQueue() const
{
    if (!MessageQueue())
        RaiseAssertion(QStringLiteral("%1 has no message queue").arg(ClassInfo().ClassName()));
}

void TInstanceObject::BeforeDestruction()
{
    SetDeleting();
    std::unique_ptr<TMessageQueue> queue;
    {
        std::lock_guard creation(fQueueCreation);
        fQueue.store(nullptr, std::memory_order_release);
        queue = std::move(fMessageQueue);
    }
    // Outside the creation lock: a handler still running may ask for the queue (and gets none).
    queue.reset();
}

bool TInstanceObject::LockUnlessDeleting()
{
    while (!IsDeleting()) {
        if (LockForMessage())
            return true;
    }
    return false;
}

void TInstanceObject::HandleTick(const QString& iName)
{
    if (!ContinueTicker(iName, nullptr))
        return;
    DoTicker(iName);
    // The hook may have stopped the ticker or changed its interval.
    qint32 interval = 0;
    if (ContinueTicker(iName, &interval))
        PostTick(iName, interval);
}

bool TInstanceObject::ContinueTicker(const QString& iName, qint32* oInterval)
{
    std::lock_guard lock(fTickerLock);
    const auto found = fTickers.find(iName);
    if (found == fTickers.end())
        return false;
    if (!found->Running) {
        fTickers.erase(found);
        return false;
    }
    if (oInterval)
        *oInterval = found->Interval;
    return true;
}

void TInstanceObject::PostTick(const QString& iName, qint32 iInterval)
{
    fInstance->GetMessageDispatcher()->PostMessageDelayed(GetMessageHandle(), fObjectID, iInterval, MSG_TICKER,
                                                          TVariantArray{QVariant(iName)}, nullptr);
}

// ---- creation and destruction ----

void TInstanceObjectAccess::Complete(TInstanceObject* iObject, std::optional<bool> iExpectRefCounted)
{
    try {
        iObject->Complete(iExpectRefCounted);
    } catch (...) {
        Destroy(iObject);
        throw;
    }
}

void TInstanceObjectAccess::ReleaseLast(TInstanceObject* iObject) noexcept
{
    TMessageQueue* queue = iObject->fQueue.load(std::memory_order_acquire);
    if (queue && queue->CanDestroyAfterDelivery() && queue->IsDeliveringOnThisThread()) {
        // Its handler is still on the stack: as deleteLater does, the queue
        // holds the last reference until the handler has returned. A
        // reference the handler took meanwhile keeps the object.
        iObject->fRefCount.fetch_add(1, std::memory_order_relaxed);
        queue->DeferUntilDelivered([iObject] { iObject->Release(); });
        return;
    }
    Destroy(iObject);
}

void TInstanceObjectAccess::Destroy(TInstanceObject* iObject) noexcept
{
    iObject->fDestroyStarted.store(true, std::memory_order_release);
    iObject->fIsRefCounted.store(false, std::memory_order_relaxed);
    try {
        iObject->BeforeDestroy();
    } catch (...) {
        // A destructor cannot report it; the object goes all the same.
    }
    iObject->BeforeDestruction();
    iObject->fDestructing.store(true, std::memory_order_relaxed);
    delete iObject;
}

void TInstanceObjectAccess::FreeOwned(TInstanceObject* iObject) noexcept
{
    if (iObject->fIsRefCounted.load(std::memory_order_relaxed)) {
        // A counted object is freed by its last Release; this owner held one reference.
        Q_ASSERT_X(false, "TInstanceObjectDeleter", "a counted object freed by its owner");
        iObject->Release();
        return;
    }
    Destroy(iObject);
}

void TInstanceObjectDeleter::operator()(TInstanceObject* iObject) const noexcept
{
    TInstanceObjectAccess::FreeOwned(iObject);
}

// ---- TInstanceObjectFactoryClassAdapter ----

KV_DEFINE_CLASS(TInstanceObjectFactoryClassAdapter, [](TClassInfoBuilder<TInstanceObjectFactoryClassAdapter>&) {})

TInstanceObjectFactoryClassAdapter::TInstanceObjectFactoryClassAdapter(const TDefaultClassConfig& iClassConfig)
    : TBaseFactoryClassAdapter(iClassConfig)
    , fClass(iClassConfig.Class())
{
}

TInstanceObjectFactoryClassAdapter::~TInstanceObjectFactoryClassAdapter() = default;

void TInstanceObjectFactoryClassAdapter::InitializeClass(IInstanceData* iInstance)
{
    TInstanceObject::InitializeClass(fClass, iInstance);
}

TRef<IInterface> TInstanceObjectFactoryClassAdapter::CreateInstance(IInstanceData* iInstance)
{
    return TInstanceObject::CreateInstance(fClass, iInstance);
}
