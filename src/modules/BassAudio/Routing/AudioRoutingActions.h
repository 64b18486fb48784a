#pragma once

// The actions that re-assign the device of an audio routing node for
// playback or recording, optionally storing the assignment in the
// configuration (category "devices", section "Playback" or "Recording",
// node ID = device ID; an empty device ID is the default device and removes
// the node's key). Without storing, the change lasts until the next start or
// routing reload.

#include "Actions/BaseAction.h"

#include <QString>

class IAudioDeviceList;
class IAudioRouting;

class IBaseAudioRoutingAction : public virtual IInterface
{
    KV_INTERFACE_ID("{5E9B2D71-A4C3-4F08-96E1-3B7D0C8A2F54}")
public:
    virtual QString GetNodeID() const = 0;
    virtual void SetNodeID(const QString& iValue) = 0;
    // Empty: the default device.
    virtual QString GetDeviceID() const = 0;
    virtual void SetDeviceID(const QString& iValue) = 0;
    virtual bool GetSaveToConfig() const = 0;
    virtual void SetSaveToConfig(bool iValue) = 0;

protected:
    ~IBaseAudioRoutingAction() override = default;
};

// What tells the two kinds apart (their configuration forms differ).
class IPlaybackAudioRoutingAction : public virtual IBaseAudioRoutingAction
{
    KV_INTERFACE_ID("{0B7E3A52-C91D-4F68-A2E4-5D8C16F9B703}")
protected:
    ~IPlaybackAudioRoutingAction() override = default;
};

class IRecordAudioRoutingAction : public virtual IBaseAudioRoutingAction
{
    KV_INTERFACE_ID("{E4A21C96-7B5F-4D03-9E18-A6C0D3F72B45}")
protected:
    ~IRecordAudioRoutingAction() override = default;
};

class TBaseAudioRoutingAction : public TBaseAction, public virtual IBaseAudioRoutingAction
{
    KV_CLASS(TBaseAudioRoutingAction, TBaseAction)

public:
    explicit TBaseAudioRoutingAction(IInstanceData* iInstance);

    // The description, or "<description> (<node path> → <...>: <device>)"
    // with the node's readable path (its ID when unknown) and the device's
    // caption (its ID when unknown, "(Default)" when empty).
    QString GetCaption() const override;
    QString GetNodeID() const override;
    void SetNodeID(const QString& iValue) override;
    QString GetDeviceID() const override;
    void SetDeviceID(const QString& iValue) override;
    bool GetSaveToConfig() const override;
    void SetSaveToConfig(bool iValue) override;

protected:
    ~TBaseAudioRoutingAction() override;

    // Raises "Unknown audio routing node ID: %s" and changes nothing for a
    // node the routing does not know.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

    virtual TRef<IAudioRouting> GetRouting() const = 0;
    virtual TRef<IAudioDeviceList> GetDevices() const = 0;
    virtual QString GetConfigSection() const = 0;

private:
    QString fNodeID;
    QString fDeviceID;
    bool fSaveToConfig = false;
};

class TPlaybackAudioRoutingAction final : public TBaseAudioRoutingAction, public virtual IPlaybackAudioRoutingAction
{
    KV_CLASS(TPlaybackAudioRoutingAction, TBaseAudioRoutingAction)

public:
    using TBaseAudioRoutingAction::TBaseAudioRoutingAction;

protected:
    ~TPlaybackAudioRoutingAction() override = default;

    TRef<IAudioRouting> GetRouting() const override;
    TRef<IAudioDeviceList> GetDevices() const override;
    QString GetConfigSection() const override;
};

class TRecordAudioRoutingAction final : public TBaseAudioRoutingAction, public virtual IRecordAudioRoutingAction
{
    KV_CLASS(TRecordAudioRoutingAction, TBaseAudioRoutingAction)

public:
    using TBaseAudioRoutingAction::TBaseAudioRoutingAction;

protected:
    ~TRecordAudioRoutingAction() override = default;

    TRef<IAudioRouting> GetRouting() const override;
    TRef<IAudioDeviceList> GetDevices() const override;
    QString GetConfigSection() const override;
};
