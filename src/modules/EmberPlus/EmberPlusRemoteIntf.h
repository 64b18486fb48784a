#pragma once

// The interfaces of the Ember+ consumer remotes and the Lawo remote's
// settings record.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "modules/EmberPlus/EmberPlusCommand.h"
#include "modules/EmberPlus/EmberPlusTypes.h"

#include <QString>

#include <memory>

class TEmberPlusConsumer;

class IBaseEmberPlusConsumerRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{8F0D3B62-47A9-4E1C-B5D8-2A6C9E1F7B43}")
public:
    virtual TRef<IEmberPlusCommandList> GetCommands() const = 0;
    // The value text of the parameter at the identifier path (one leading
    // "/" allowed); empty without a link or when the path names none.
    virtual QString GetParameterValue(const QString& iIDPath) const = 0;
    // Sends the text, converted to the parameter's type; raises "Not
    // connected" without a link.
    virtual void SetParameterValue(const QString& iIDPath, const QString& iValue) = 0;
    // The link while the remote is on (forms share it); else empty.
    virtual std::shared_ptr<TEmberPlusConsumer> Consumer() const = 0;

protected:
    ~IBaseEmberPlusConsumerRemote() override = default;
};

class IEmberPlusConsumerRemote : public virtual IBaseEmberPlusConsumerRemote
{
    KV_INTERFACE_ID("{2E64A9C1-0B3F-4D78-96E2-7C5A1D8B3F90}")

protected:
    ~IEmberPlusConsumerRemote() override = default;
};

// A console source tied to a player; an empty name ties nothing.
struct TLawoEmberPlusConsumerPlayerConfig
{
    QString SourceName;
    TLawoEmberPlusConsumerPlayerOptions Options{poPFL, poUsePause};

    // "SourceName", "PFL", "UsePause".
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TLawoEmberPlusConsumerPlayerConfig&,
                           const TLawoEmberPlusConsumerPlayerConfig&) = default;
};

struct TLawoEmberPlusConsumerRemoteConfigData
{
    QString ProductID;
    TPlayerConfigArray<TLawoEmberPlusConsumerPlayerConfig> PlayerConfig;

    // "ProductID", then each player of iPlayout under "Player_%d_%d_".
    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TLawoEmberPlusConsumerRemoteConfigData&,
                           const TLawoEmberPlusConsumerRemoteConfigData&) = default;
};

class ILawoEmberPlusConsumerRemote : public virtual IBaseEmberPlusConsumerRemote
{
    KV_INTERFACE_ID("{D71B5E08-93C2-4A6F-8B1D-E4F02A9C6B57}")
public:
    virtual TLawoEmberPlusConsumerRemoteConfigData GetConfigData() const = 0;
    // Marks the configuration changed only when the record differs.
    virtual void SetConfigData(const TLawoEmberPlusConsumerRemoteConfigData& iValue) = 0;

protected:
    ~ILawoEmberPlusConsumerRemote() override = default;
};
