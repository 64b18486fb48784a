#pragma once

// Item log outputs that report what is on air to now-playing and radio-text
// services, each in the service's request format: the TuneIn AIR API, the
// Radioplayer ingestor API in two versions, the PAD import of Media
// Broadcast (DLS text of DAB multiplexes) and the PANEDA API (a DLS text
// with a bearer token). None looks at the event's scope.
//
// TuneIn, Radioplayer and PAD go to the HTTP client's bounded background
// pool and return at once; a failure is logged by the pool. PANEDA is sent
// on the output's own worker thread, one request after the other, so the
// shared "Logging" thread never waits for the service; at most
// cMaxPendingPosts wait.
//
// Every service takes secrets (partner key, passwords, token): they go over
// https (TuneIn over plain http only with UseHTTPS off), are stored as
// password values and never appear in a log line (URLs are shown without
// query and user information).

#include "logging/BaseLogInterface.h"
#include "logging/LogPostSender.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class ITuneInLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{B4E2917A-06D3-4C58-8F1B-7A3C95E0D264}")
protected:
    ~ITuneInLogInterface() override = default;
};

class IRadioplayerLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{29C7F5D0-8B41-4E36-A9D2-0F6E1B83C7A5}")
protected:
    ~IRadioplayerLogInterface() override = default;
};

class IRadioplayer2LogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{D58A03B6-4F92-4171-B6E8-2C9D07A5F3E1}")
protected:
    ~IRadioplayer2LogInterface() override = default;
};

class IMediaBroadcastPADLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{7E1B6C94-A3D5-4F20-8E7C-5B9A2D04C613}")
protected:
    ~IMediaBroadcastPADLogInterface() override = default;
};

class IPanedaAPILogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{4C90E2F7-1D6B-4A83-95E4-A07F3B8C2D59}")
protected:
    ~IPanedaAPILogInterface() override = default;
};

class TTuneInLogInterface : public TBaseLogInterface, public virtual ITuneInLogInterface
{
    KV_CLASS(TTuneInLogInterface, TBaseLogInterface)

public:
    static inline const QString cAPIHost = QStringLiteral("air.radiotime.com");

    using TBaseLogInterface::TBaseLogInterface;

    // The request for the event; empty for the not-playing event.
    QString RequestURL(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TTuneInLogInterface() override;

    // Scheme and host of the API ("https://air.radiotime.com").
    virtual QString APIBase() const;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

    bool UsesHTTPS() const { return fUseHTTPS; }

private:
    mutable std::atomic<bool> fPlainWarned{false};
    QString fPartnerID;
    QString fPartnerKey;
    QString fStationID;
    bool fUseHTTPS = true;
};

// What both Radioplayer versions share: the station, the credentials and
// the four templates.
class TBaseRadioplayerLogInterface : public TBaseLogInterface
{
    KV_CLASS(TBaseRadioplayerLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

    // The event's timestamp plus Delay seconds, as UTC "yyyy-mm-ddThh:nn:ss".
    QString StartTimeUTC(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TBaseRadioplayerLogInterface() override;

    // startTime, duration, title, artist, then description and imageUrl when
    // their templates are not empty.
    QList<std::pair<QString, QString>> CommonFields(const TInternalLoggingEvent& iEvent) const;

    QString fUser;
    QString fPassword;
    QString fStationID;
    QString fArtistFormat;
    QString fTitleFormat;
    QString fDescriptionFormat;
    QString fImageURLFormat;
};

class TRadioplayerLogInterface : public TBaseRadioplayerLogInterface, public virtual IRadioplayerLogInterface
{
    KV_CLASS(TRadioplayerLogInterface, TBaseRadioplayerLogInterface)

public:
    using TBaseRadioplayerLogInterface::TBaseRadioplayerLogInterface;

    // "https://<Host>/ingestor/metadata/v1/np/" with the credentials.
    QString RequestURL() const;
    // The form fields, in order, as name=value.
    QStringList FormFields(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TRadioplayerLogInterface() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    QString fHost;
};

class TRadioplayer2LogInterface : public TBaseRadioplayerLogInterface, public virtual IRadioplayer2LogInterface
{
    KV_CLASS(TRadioplayer2LogInterface, TBaseRadioplayerLogInterface)

public:
    using TBaseRadioplayerLogInterface::TBaseRadioplayerLogInterface;

    // URL with the credentials and the fields as its query.
    QString RequestURL(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TRadioplayer2LogInterface() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    QString fURL;
    QString fStationUID;
};

class TMediaBroadcastPADLogInterface : public TBaseLogInterface, public virtual IMediaBroadcastPADLogInterface
{
    KV_CLASS(TMediaBroadcastPADLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

    QString RequestURL(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TMediaBroadcastPADLogInterface() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    QString fHost;
    qint32 fPort = 24;
    QString fLogin;
    QString fPassword;
    QString fDLSFormat;
};

class TPanedaAPILogInterface : public TBaseLogInterface, public virtual IPanedaAPILogInterface
{
    KV_CLASS(TPanedaAPILogInterface, TBaseLogInterface)

public:
    static constexpr int cMaxPendingPosts = 64;

    explicit TPanedaAPILogInterface(IInstanceData* iInstance);

    struct TPost
    {
        QString URL;
        QByteArray Body;
    };

    // URL with the token by the client's bearer convention, and the JSON body.
    TPost BuildPost(const TInternalLoggingEvent& iEvent) const;

protected:
    ~TPanedaAPILogInterface() override;
    void AfterConstruction() override;
    // Waits for the request being sent; those still waiting are dropped.
    void BeforeDestroy() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    void Send(const TPost& iPost);

    QString fURL;
    QString fToken;
    QString fDLSFormat;
    std::unique_ptr<TLogPostSender<TPost>> fSender;
};

// Percent-encoding of bytes for a query value: bytes below 33 and from 127
// up and space # % & * + / < > [ ] as "%XX". DEL and byte 128 are encoded
// too: no URL may carry them as they are, and 128 occurs inside UTF-8.
QByteArray PercentEncodeQueryBytes(const QByteArray& iBytes);
