#pragma once

// The actions of the category "Livewire": they address one Axia Livewire
// GPIO remote (TBaseLivewireAction finds it by the action's remote ID) and
// change the device's GPI pins. TLivewireSetGPIAction ("LivewireSetGPI")
// sends "GPI <port> <five pins>": "H" high, "L" low, "x" unchanged.

#include "Remotes/Core/BaseRemoteAction.h"
#include "modules/Axia/AxiaRemoteIntf.h"

class TBaseLivewireAction : public TBaseRemoteAction, public virtual ILivewireAction
{
    KV_CLASS(TBaseLivewireAction, TBaseRemoteAction)

public:
    explicit TBaseLivewireAction(IInstanceData* iInstance);

protected:
    ~TBaseLivewireAction() override;

    // Raises "No such item" when there is no Axia remote at the remote ID.
    TRef<IAxiaRemote> FindAxiaRemote() const;
};

class TLivewireSetGPIAction final : public TBaseLivewireAction, public virtual ILivewireSetGPIAction
{
    KV_CLASS(TLivewireSetGPIAction, TBaseLivewireAction)

public:
    explicit TLivewireSetGPIAction(IInstanceData* iInstance);

    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;
    QString GetState() const override;
    void SetState(const QString& iValue) override;
    // "Set GPI <port> <state>".
    QString GetCaption() const override;

    // The five pin characters of iState: cut or padded with "x", every
    // character but "H" and "L" made "x".
    static QString PinStates(const QString& iState);

protected:
    ~TLivewireSetGPIAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    qint32 fPort = 1;
    QString fState = QStringLiteral("xxxxx");
};
