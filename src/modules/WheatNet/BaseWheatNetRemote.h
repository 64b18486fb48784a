#pragma once

// TBaseWheatNetRemote: the base of the WheatNet-IP remotes. It keeps the
// connection alive: every 30 s, for the life of the object, it sends
// "<SYS?MODEL>" while connected (the answer is not read; a failed send is
// ignored). The period is a delayed post to the remote's own queue, made
// through a replaceable poster so that tests drive the time.

#include "Remotes/Network/BoundedLineReader.h"
#include "Remotes/Network/NetworkClientRemote.h"

#include <functional>
#include <mutex>

class TBaseWheatNetRemote : public TBaseAsyncSimpleTCPClientRemote
{
    KV_CLASS(TBaseWheatNetRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    static constexpr int cKeepAliveInterval = 30000;

    explicit TBaseWheatNetRemote(IInstanceData* iInstance);

    // Schedules the next keep-alive in iDelayMs; the default posts
    // MSG_WHEATSTONE_KEEPALIVE to the remote's queue through the
    // dispatcher's delay thread.
    using TKeepAlivePoster = std::function<void(int iDelayMs)>;
    void SetKeepAlivePoster(TKeepAlivePoster iPoster);

protected:
    ~TBaseWheatNetRemote() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;

    // The complete lines that arrived, for DoReceive (read thread).
    QList<QByteArray> ReadLines(TBaseSimpleTCPClient* iSender);

private:
    void ScheduleKeepAlive();

    std::mutex fPosterLock;
    TKeepAlivePoster fPoster;
    TBoundedLineReader fLines;
};
