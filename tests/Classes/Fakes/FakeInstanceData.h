#pragma once

// A running instance reduced to what the message bus and queues need: a real
// dispatcher and a recording system log.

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

    IMessageDispatcher* GetMessageDispatcher() const override { return &fDispatcher; }
    ISystemLog* GetSystemLog() const override { return &fSystemLog; }

    TMessageDispatcher& Dispatcher() const { return fDispatcher; }
    TFakeSystemLog& SystemLog() const { return fSystemLog; }

private:
    mutable TFakeSystemLog fSystemLog;
    // Declared last: its delay thread stops before the log goes.
    mutable TMessageDispatcher fDispatcher;
};
