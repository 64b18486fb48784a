#pragma once

// The settings of one Nexus server connection and the list of them.
//
// Beside its persistent keys a connection stores, in its configuration
// section, "CuePositionFormat_<key>" per cue position and each station's
// mapping under "Default_" and "Master_". Both passwords are stored as
// password values and never shown: captions redact the URL's user
// information.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "modules/Nexus/NexusIntf.h"

#include <array>

class TNexusBackendSettings : public TConfigObject, public virtual INexusBackendSettings
{
    KV_CLASS(TNexusBackendSettings, TConfigObject)

public:
    static inline const QString cDefaultURL = QStringLiteral("http://127.0.0.1:8080/");

    explicit TNexusBackendSettings(IInstanceData* iInstance);

    QString GetURL() const override { return LockedRead(fURL); }
    void SetURL(const QString& iValue) override { LockedWrite(fURL, iValue); }
    QString GetUser() const override { return LockedRead(fUser); }
    void SetUser(const QString& iValue) override { LockedWrite(fUser, iValue); }
    QString GetPassword() const override { return LockedRead(fPassword); }
    void SetPassword(const QString& iValue) override { LockedWrite(fPassword, iValue); }
    QString GetNexusUser() const override { return LockedRead(fNexusUser); }
    void SetNexusUser(const QString& iValue) override { LockedWrite(fNexusUser, iValue); }
    QString GetNexusPassword() const override { return LockedRead(fNexusPassword); }
    void SetNexusPassword(const QString& iValue) override { LockedWrite(fNexusPassword, iValue); }
    QString GetAudioPath() const override { return LockedRead(fAudioPath); }
    void SetAudioPath(const QString& iValue) override { LockedWrite(fAudioPath, iValue); }
    QString GetCacheAudioPath() const override { return LockedRead(fCacheAudioPath); }
    void SetCacheAudioPath(const QString& iValue) override { LockedWrite(fCacheAudioPath, iValue); }
    bool GetAbsoluteFilenames() const override { return LockedRead(fAbsoluteFilenames); }
    void SetAbsoluteFilenames(bool iValue) override { LockedWrite(fAbsoluteFilenames, iValue); }
    QString GetAlias() const override { return LockedRead(fAlias); }
    void SetAlias(const QString& iValue) override { LockedWrite(fAlias, iValue); }
    TCuePositionFormats GetCuePositionFormats() const override { return LockedRead(fCuePositionFormats); }
    void SetCuePositionFormats(const TCuePositionFormats& iValue) override;
    TNexusStationConfig GetStationConfig(TNexusStationType iType) const override;
    void SetStationConfig(TNexusStationType iType, const TNexusStationConfig& iValue) override;
    QString GetFullURL() const override;
    int GetAttributeFieldID(TNexusStationType iType, const QString& iName) const override;

    // A new object holding the same configuration.
    TRef<TNexusBackendSettings> CloneSettings() const;

protected:
    ~TNexusBackendSettings() override;

    // "%s - %s" of the redacted URL and the Default station ID.
    QString GetDefaultCaption() const override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    QString fURL = cDefaultURL;
    QString fUser;
    QString fPassword;
    QString fNexusUser;
    QString fNexusPassword;
    QString fAudioPath;
    QString fCacheAudioPath;
    bool fAbsoluteFilenames = false;
    QString fAlias;
    TCuePositionFormats fCuePositionFormats;
    std::array<TNexusStationConfig, 2> fStationConfig;
};

class TNexusBackendSettingsList : public TConfigObjectList, public virtual INexusBackendSettingsList
{
    KV_CLASS(TNexusBackendSettingsList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    TRef<INexusBackendSettings> GetItem(int iIndex) const override;
    TRef<INexusBackendSettings> FindByURLAndStation(const QString& iURL, const QString& iStationID) const override;

protected:
    ~TNexusBackendSettingsList() override;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

// The connection list's failure to find a connection.
[[noreturn]] void RaiseUnknownNexusAPI(const QString& iURL, const QString& iStationID);
