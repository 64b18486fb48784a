#pragma once

// A running instance reduced to what the message bus, queues and program
// objects need: a real dispatcher, a recording system log, and the
// configuration and logic engine a test hands it (none by default).

#include "Classes/InstanceDataIntf.h"
#include "Classes/MessageDispatcher.h"
#include "Classes/Fakes/FakeSystemLog.h"

#include <QString>

class TFakeInstanceData final : public IInstanceData
{
public:
    // Owned by the test, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    QString GetProductName() const override { return QStringLiteral("Kestrova"); }
    QString GetRootFolder() const override { return QStringLiteral("/nonexistent/kestrova/"); }
    QString GetConfigFolder() const override { return GetRootFolder() + QStringLiteral("config"); }
    QString GetInstanceName() const override { return QStringLiteral("Test"); }

    IConfiguration* GetConfig() const override { return fConfig; }
    ILogicEngine* GetLogicEngine() const override { return fLogicEngine; }
    IMessageDispatcher* GetMessageDispatcher() const override
    {
        return fDispatcherOverride ? fDispatcherOverride : &fDispatcher;
    }
    ISystemLog* GetSystemLog() const override { return &fSystemLog; }

    TMessageDispatcher& Dispatcher() const { return fDispatcher; }
    TFakeSystemLog& SystemLog() const { return fSystemLog; }
    // Not owned: the test keeps them alive while the instance uses them.
    void SetConfig(IConfiguration* iConfig) { fConfig = iConfig; }
    void SetLogicEngine(ILogicEngine* iLogicEngine) { fLogicEngine = iLogicEngine; }
    // Objects then use iDispatcher as the bus (a test wrapping Dispatcher()).
    void SetMessageDispatcher(IMessageDispatcher* iDispatcher) { fDispatcherOverride = iDispatcher; }

private:
    IConfiguration* fConfig = nullptr;
    ILogicEngine* fLogicEngine = nullptr;
    IMessageDispatcher* fDispatcherOverride = nullptr;
    mutable TFakeSystemLog fSystemLog;
    // Declared last: its delay thread stops before the log goes.
    mutable TMessageDispatcher fDispatcher;
};
