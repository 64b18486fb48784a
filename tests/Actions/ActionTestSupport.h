#pragma once

// Small action kinds and the instance they run on. TTestAction records each
// attempt in a process-wide journal (its "Name" and the thread's OS name) and
// fails its first "FailCount" attempts (-1: always) with "<Name> failed";
// TTestEmergencyAction is the same as an emergency action.

#include "Actions/ActionClasses.h"
#include "Actions/ActionList.h"
#include "Actions/BaseAction.h"
#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

struct TAttempt
{
    QString Name;
    int DefaultPlaylist = 0;
    double TimeOffset = 0;
    QString ThreadName;
    std::thread::id Thread;
};

class TActionJournal
{
public:
    void Append(const QString& iName, int iDefaultPlaylist = 0, double iTimeOffset = 0)
    {
        char threadName[16] = {};
        pthread_getname_np(pthread_self(), threadName, sizeof threadName);
        {
            std::lock_guard lock(fLock);
            fAttempts.append(
                {iName, iDefaultPlaylist, iTimeOffset, QString::fromUtf8(threadName), std::this_thread::get_id()});
        }
        fChanged.notify_all();
    }
    QList<TAttempt> Attempts() const
    {
        std::lock_guard lock(fLock);
        return fAttempts;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const TAttempt& attempt : Attempts())
            names.append(attempt.Name);
        return names;
    }
    void Clear()
    {
        std::lock_guard lock(fLock);
        fAttempts.clear();
    }
    // False when fewer than iCount attempts were made within ten seconds.
    bool WaitForAttempts(qsizetype iCount) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fAttempts.size() >= iCount; });
    }
    // Test actions alive; a background run is over once its copies are gone.
    void AddLiveActions(int iDelta)
    {
        {
            std::lock_guard lock(fLock);
            fLiveActions += iDelta;
        }
        fChanged.notify_all();
    }
    bool WaitForLiveActions(int iCount) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fLiveActions == iCount; });
    }

private:
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    QList<TAttempt> fAttempts;
    int fLiveActions = 0;
};

inline TActionJournal& Journal()
{
    static TActionJournal journal;
    return journal;
}

class TTestAction : public TBaseAction
{
    KV_CLASS(TTestAction, TBaseAction)

public:
    explicit TTestAction(IInstanceData* iInstance)
        : TBaseAction(iInstance)
    {
        Journal().AddLiveActions(1);
    }

    using TBaseAction::ExpandVariables;
    using TBaseAction::GetTargetPlaybackControl;

    QString GetCaption() const override
    {
        return QStringLiteral("%1 (%2)").arg(TBaseAction::GetCaption(), LockedRead(fName));
    }

    void SetName(const QString& iValue) { LockedWrite(fName, iValue); }
    void SetFailCount(qint32 iValue) { LockedWrite(fFailCount, iValue); }
    // Not stored: the next failures raise an object of no program exception class.
    void SetFailForeign(bool iValue) { fFailForeign = iValue; }

protected:
    ~TTestAction() override { Journal().AddLiveActions(-1); }

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override
    {
        Journal().Append(fName, iDefaultPlaylist, iTimeOffset);
        if (fFailCount == 0)
            return;
        if (fFailCount > 0)
            --fFailCount;
        if (fFailForeign)
            throw std::runtime_error("foreign failure");
        throw EMessage(QStringLiteral("%1 failed").arg(fName));
    }

private:
    QString fName;
    qint32 fFailCount = 0;
    bool fFailForeign = false;
};

class TTestEmergencyAction final : public TTestAction, public virtual IEmergencyAction
{
    KV_CLASS(TTestEmergencyAction, TTestAction)

public:
    using TTestAction::TTestAction;

private:
    ~TTestEmergencyAction() override = default;
};

// An instance with a factory that knows the test kinds and makes real action lists.
class ActionTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterActionEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        constructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
        constructors.EventListItem = [](IInstanceData* iInstance) -> TRef<IEventListItem> {
            return MakeInstanceObject<TEventListItem>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        ProvideClass(fFactory.get(), ClassOf<TTestAction>(), 0);
        ProvideClass(fFactory.get(), ClassOf<TTestEmergencyAction>(), 0);
        for (const TClass actionClass : ActionClasses())
            ProvideClass(fFactory.get(), actionClass, 0);
        Journal().Clear();
    }
    void TearDown() override
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    template <class T = TTestAction>
    TRef<T> NewAction(const QString& iName, qint32 iFailCount = 0)
    {
        const TRef<T> action = MakeInstanceObject<T>(&fInstance);
        action->SetName(iName);
        action->SetFailCount(iFailCount);
        return action;
    }

    // From the iFrom-th entry on.
    QStringList LoggedMessages(qsizetype iFrom = 0) const
    {
        QStringList messages;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries().mid(iFrom))
            messages.append(entry.Message);
        return messages;
    }

    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
