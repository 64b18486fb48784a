#pragma once

// TRESTModule brings the REST remote and the REST log output into an
// instance and handles the text command "RPC <base URL> <command>", which
// posts the command to another instance's REST remote. TRESTActionsModule
// (hidden) provides the REST action.
//
// RPC calls go out one after the other on the module's own thread, so the
// shared dispatch thread never waits for another host; at most
// cMaxPendingCalls wait, later ones are dropped with a log line. Errors go
// to the system log with the URL shown without its credentials.

#include "Classes/Objects/Module.h"
#include "Foundation/AsyncQueue.h"

#include <QString>

#include <atomic>
#include <memory>

class TRESTModule : public TModule
{
    KV_CLASS(TRESTModule, TModule)

public:
    static constexpr int cMaxPendingCalls = 64;

    explicit TRESTModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;

    // Waits until no call is queued or running (tests).
    void WaitForCalls();

protected:
    ~TRESTModule() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TCall
    {
        QString URL;
        QString Command;
    };
    void Send(const TCall& iCall);

    std::atomic<int> fPending{0};
    std::unique_ptr<TAsyncQueue<TCall>> fCalls;
};

class TRESTActionsModule : public TModule
{
    KV_CLASS(TRESTActionsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TRESTActionsModule() override = default;
};
