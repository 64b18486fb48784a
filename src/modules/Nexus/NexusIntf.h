#pragma once

// The interfaces of the Nexus music scheduler link: one server connection's
// settings, the client that talks to it, the list of configured
// connections and the core module that keeps that list.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Interface.h"
#include "Foundation/SXMLDocument.h"
#include "modules/Nexus/NexusStationConfig.h"

#include <QString>
#include <QStringList>

struct TNexusRequest
{
    TRef<ISXMLDocument> Document;
    // The request's "contents" element.
    TRef<ISXMLNode> Contents;
};

struct TNexusReply
{
    TRef<ISXMLDocument> Document;
    QString Status;
    // None when the reply has no "contents".
    TRef<ISXMLNode> Contents;
    QStringList Errors;
};

class INexusBackendSettings : public virtual IConfigObject
{
    KV_INTERFACE_ID("{6B0E3F52-2C71-4E8A-9D14-7A5C0E93B2F1}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    virtual QString GetUser() const = 0;
    virtual void SetUser(const QString& iValue) = 0;
    virtual QString GetPassword() const = 0;
    virtual void SetPassword(const QString& iValue) = 0;
    virtual QString GetNexusUser() const = 0;
    virtual void SetNexusUser(const QString& iValue) = 0;
    virtual QString GetNexusPassword() const = 0;
    virtual void SetNexusPassword(const QString& iValue) = 0;
    virtual QString GetAudioPath() const = 0;
    virtual void SetAudioPath(const QString& iValue) = 0;
    virtual QString GetCacheAudioPath() const = 0;
    virtual void SetCacheAudioPath(const QString& iValue) = 0;
    virtual bool GetAbsoluteFilenames() const = 0;
    virtual void SetAbsoluteFilenames(bool iValue) = 0;
    virtual QString GetAlias() const = 0;
    virtual void SetAlias(const QString& iValue) = 0;
    virtual TCuePositionFormats GetCuePositionFormats() const = 0;
    virtual void SetCuePositionFormats(const TCuePositionFormats& iValue) = 0;
    virtual TNexusStationConfig GetStationConfig(TNexusStationType iType) const = 0;
    virtual void SetStationConfig(TNexusStationType iType, const TNexusStationConfig& iValue) = 0;
    // The URL with User and Password as its user information.
    virtual QString GetFullURL() const = 0;
    // The field of the first attribute entry with exactly that name, else 0.
    virtual int GetAttributeFieldID(TNexusStationType iType, const QString& iName) const = 0;

protected:
    ~INexusBackendSettings() override = default;
};

class INexusBackend : public virtual IInterface
{
    KV_INTERFACE_ID("{0D7A8C14-5E39-4B62-A1F0-93E2B6D4C587}")
public:
    virtual TNexusRequest PrepareRequest(const QString& iCommand, TNexusStationType iStation) = 0;
    virtual TNexusRequest PrepareRequestForStationID(const QString& iCommand, const QString& iStationID) = 0;
    virtual TNexusReply PerformRequest(const TNexusRequest& iRequest, bool iIgnoreContents) = 0;

protected:
    ~INexusBackend() override = default;
};

class INexusBackendSettingsList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{C3A91E07-6F24-4D8B-B5E2-1F07A9C3D846}")
public:
    virtual TRef<INexusBackendSettings> GetItem(int iIndex) const = 0;
    // The first connection with exactly this URL and Default station ID;
    // raises "Unknown Nexus API: %s, %s" when there is none.
    virtual TRef<INexusBackendSettings> FindByURLAndStation(const QString& iURL, const QString& iStationID) const = 0;

protected:
    ~INexusBackendSettingsList() override = default;
};

class INexusModule : public virtual IModule
{
    KV_INTERFACE_ID("{8E52D0B3-1A47-4C96-8F3D-6B2E0C71A9E4}")
public:
    virtual TRef<INexusBackendSettingsList> GetBackends() const = 0;

protected:
    ~INexusModule() override = default;
};
