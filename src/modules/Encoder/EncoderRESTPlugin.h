#pragma once

// The encoder's REST endpoints (class ID "Encoder", the permission that
// reaches them): status of the encoder and of each connection (0-based
// index), and POST /encoder/streamtitle, which, changing state, wants a
// bearer token as the program's other state-changing endpoints do. Without
// an encoder every endpoint answers 503.

#include "Remotes/REST/RESTPlugin.h"

class IBassStreamingEncoder;
class IEncoderConnection;

class TEncoderRESTPlugin : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TEncoderRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TEncoderRESTPlugin(IInstanceData* iInstance);

protected:
    ~TEncoderRESTPlugin() override;

private:
    // Raises 503 without an encoder.
    TRef<IBassStreamingEncoder> Encoder() const;
    TRef<IEncoderConnection> Connection(const QString& iIndex) const;

    TRef<IBassStreamingEncoder> fEncoder;
};
