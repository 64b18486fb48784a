#pragma once

// A fixture for remotes: the shared dispatch threads, a fake instance, and a
// recorder that observes each remote made through Make, so the commands a
// remote hands on (MSG_REMOTE_COMMAND) can be read in order.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Objects/Module.h"
#include "Support/ExternalProcess.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// What a module hands to the factory, in its order: "class <name>" and
// "form <name>".
inline QStringList ModuleRegistrations(TClass iModule)
{
    QStringList result;
    for (const TCustomAttribute* attribute : iModule->Attributes()) {
        if (const auto* provides = AttributeAs<ProvidesClassAttribute>(*attribute))
            result.append(QStringLiteral("class ") + provides->FactoryClassType()->ClassName());
        else if (const auto* form = AttributeAs<ProvidesFormAttribute>(*attribute))
            result.append(QStringLiteral("form ") + form->FormClassType()->ClassName());
    }
    return result;
}

class TRemoteTest : public testing::Test
{
protected:
    TRemoteTest() { InitializeSharedMessageDispatchers(); }
    // Recorded messages may hold the last reference of a remote (the JSON
    // remotes send themselves): they go while the dispatch threads still run.
    ~TRemoteTest() override
    {
        fRecorder.reset();
        FinalizeSharedMessageDispatchers();
    }

    template <class T>
    TRef<T> Make()
    {
        TRef<T> remote = MakeInstanceObject<T>(&fInstance);
        remote->AddObserver(fRecorder->Handle());
        return remote;
    }

    QStringList Commands() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_REMOTE_COMMAND))
            result.append(message.Data.value(0).toString());
        return result;
    }
    // Waits up to 10 s for at least iCount messages of any kind.
    bool WaitForMessages(qsizetype iCount) const { return fRecorder->WaitForCount(iCount); }

    QStringList LogTexts() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }

    TFakeInstanceData fInstance;
    std::optional<TPostRecorder> fRecorder{std::in_place, fInstance.Dispatcher()};
};
