#pragma once

// The DHD actions: switch one channel's PFL or fader, all PFLs off, or a
// logic of the DHD remote at position RemoteID among the instance's DHD
// remotes (RM2200D and Control API remotes are not DHD remotes here).
// Failures (no such remote, a link that is down) are the execution's.

#include "Remotes/Core/BaseRemoteAction.h"
#include "modules/DHD/DHDActionsIntf.h"

class IDHDRemote;

class TBaseDHDAction : public TBaseRemoteAction, public virtual IDHDAction
{
    KV_CLASS(TBaseDHDAction, TBaseRemoteAction)

public:
    using TBaseRemoteAction::TBaseRemoteAction;

protected:
    ~TBaseDHDAction() override = default;

    TRef<IDHDRemote> Remote() const;
};

class TBaseDHDChannelValueAction : public TBaseDHDAction, public virtual IDHDChannelValueAction
{
    KV_CLASS(TBaseDHDChannelValueAction, TBaseDHDAction)

public:
    using TBaseDHDAction::TBaseDHDAction;

    bool GetValue() const override;
    void SetValue(bool iValue) override;

    // The fader address the console takes: a fixed fader (counted from 1
    // here, from 0 on the wire) wins over a fader channel (4096 plus its
    // number).
    static quint16 ChannelWord(qint32 iFader, qint32 iFaderChannel);

protected:
    ~TBaseDHDChannelValueAction() override = default;

    // Older settings kept the fixed fader under "Channel"; it is read, never written.
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void LoadFields(const IPersistentObject* iObject) override;

    quint16 ChannelWord() const;

    qint32 fFader = 0;
    qint32 fFaderChannel = 0;
    bool fValue = false;
};

class TDHDSetPFLAction final : public TBaseDHDChannelValueAction, public virtual IDHDSetPFLAction
{
    KV_CLASS(TDHDSetPFLAction, TBaseDHDChannelValueAction)

public:
    using TBaseDHDChannelValueAction::TBaseDHDChannelValueAction;

    bool GetAutoMute() const override;
    void SetAutoMute(bool iValue) override;

protected:
    ~TDHDSetPFLAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    bool fAutoMute = false;
};

class TDHDSetFaderOnAction final : public TBaseDHDChannelValueAction, public virtual IDHDSetFaderOnAction
{
    KV_CLASS(TDHDSetFaderOnAction, TBaseDHDChannelValueAction)

public:
    using TBaseDHDChannelValueAction::TBaseDHDChannelValueAction;

protected:
    ~TDHDSetFaderOnAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TDHDSetAllPFLOffAction final : public TBaseDHDAction, public virtual IDHDSetAllPFLOffAction
{
    KV_CLASS(TDHDSetAllPFLOffAction, TBaseDHDAction)

public:
    using TBaseDHDAction::TBaseDHDAction;

protected:
    ~TDHDSetAllPFLOffAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TDHDSetLogicAction final : public TBaseDHDAction, public virtual IDHDSetLogicAction
{
    KV_CLASS(TDHDSetLogicAction, TBaseDHDAction)

public:
    using TBaseDHDAction::TBaseDHDAction;

    qint32 GetAddress() const override;
    void SetAddress(qint32 iValue) override;
    bool GetValue() const override;
    void SetValue(bool iValue) override;

protected:
    ~TDHDSetLogicAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    qint32 fAddress = 0;
    bool fValue = false;
};
