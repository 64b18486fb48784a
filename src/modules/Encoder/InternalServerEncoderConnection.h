#pragma once

// Serves the encoded bus from this machine: an HTTP listener on Port (all
// interfaces when Hostname is empty, else only that address) that answers
// every GET with the stream, for any number of listeners. A listener
// starts with the most recent burst of the stream; one that takes its data
// slower than the stream comes (its backlog passes the buffer) is dropped,
// so no listener ever slows the bus. Requests are read with a size cap and
// a time-out. A start that fails (a port in use, a missing encoder
// program) leaves the connection in its error state, logged, until it is
// switched off and on again.

#include "modules/Encoder/ShoutcastEncoderConnection.h"

#include <memory>

class IInternalServerEncoderConnection : public virtual IBassEncEncoderConnection
{
    KV_INTERFACE_ID("{87AF6923-7651-46DF-89F7-4E9F5438DBDF}")
protected:
    ~IInternalServerEncoderConnection() override = default;
};

class TInternalServerEncoderConnection : public TBaseBassEncEncoderConnection,
                                         public virtual IInternalServerEncoderConnection
{
    KV_CLASS(TInternalServerEncoderConnection, TBaseBassEncEncoderConnection)

public:
    static constexpr int cBufferBytes = 40000;
    static constexpr int cBurstBytes = 4000;

    explicit TInternalServerEncoderConnection(IInstanceData* iInstance);

    bool HasListeners() const override { return true; }
    // The listeners being served plus the offset.
    qint32 GetListeners() const override { return GetClientCount() + GetListenersOffset(); }
    // Listeners being served now.
    int GetClientCount() const;

protected:
    ~TInternalServerEncoderConnection() override;

    void DoConnect() override;
    void DoDisconnect() override;

private:
    class TServer;
    std::shared_ptr<TServer> fServer;
};
