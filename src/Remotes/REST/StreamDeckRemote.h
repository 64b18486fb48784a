#pragma once

// TStreamDeckRemote: the bridge to the Stream Deck software's plug-in, which
// connects over a WebSocket ("/ws" on a local HTTP port) and mirrors the
// instance's logic parameters. The remote sends the current value of every
// parameter to a new connection and each changed value to all of them
// ({"msg":"state","p":id,"v":value}); the plug-in asks for one value
// ("req") and sets values ("set"). It sends no text commands itself.
//
// Safety: the server listens on 127.0.0.1 unless AllowNetwork is on; the
// WebSocket handshake refuses browser pages of other origins, so a web page
// cannot reach the bridge; "set" writes only parameters declared writable,
// and never "Execute" (whose value runs as a command).

#include "Classes/Objects/Module.h"
#include "Remotes/Core/BaseRemote.h"
#include "Remotes/REST/RESTPlugin.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class IPersistentObject;
class TSimpleRESTServer;
struct TParameterValue;

class IStreamDeckRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{B3E6F1A8-5D27-4C90-9A4E-1F8C2D7B6E35}")

protected:
    ~IStreamDeckRemote() override = default;
};

class TStreamDeckRemote : public TBaseRemote, public virtual IStreamDeckRemote
{
    KV_CLASS(TStreamDeckRemote, TBaseRemote)

public:
    static constexpr const char* cEndpoint = "/ws";

    explicit TStreamDeckRemote(IInstanceData* iInstance);

    // The bound port while on (useful with Port 0), else 0.
    quint16 ListeningPort() const;
    // The compact state message of one parameter value.
    static QString StateMessage(const QString& iParameterID, const TParameterValue& iValue);

protected:
    ~TStreamDeckRemote() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTurnOn() override;
    void DoTurnOff() override;

    // On the server's connection threads.
    virtual void HandleNewConnection(const TRESTWSConnectionInfo& iConnection);
    virtual void HandleConnectionClosed(const TRESTWSConnectionInfo& iConnection);
    // Raises for an unusable "set" value, which ends the connection.
    virtual void HandleTextData(const TRESTWSConnectionInfo& iConnection, const QString& iText);

    qint32 fPort = 10810;
    bool fAllowNetwork = false;

private:
    void SendState(quint32 iConnection, const QString& iParameterID);
    // A parameter not declared writable is refused and logged.
    void SetParameter(const QString& iParameterID, const IPersistentObject& iMessage,
                      const TRESTWSConnectionInfo& iConnection);

    // Made with the remote, started and stopped by turning it on and off.
    std::unique_ptr<TSimpleRESTServer> fServer;
};

class TStreamDeckModule : public TModule
{
    KV_CLASS(TStreamDeckModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TStreamDeckModule() override = default;
};
