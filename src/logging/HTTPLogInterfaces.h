#pragma once

// Item log outputs that report each event to a web server: the values of
// the parameter templates as the query of a GET (THTTPGetLogInterface), as
// the fields of a form POST (THTTPPostLogInterface) or as the parts of a
// multipart/form-data POST, which may carry the playing file's album art
// (THTTPPostMultipartLogInterface).
//
// GET and form POST go to the HTTP client's bounded background pool and
// return at once. The multipart POST is sent on the output's own worker
// thread, one request after the other in event order, so a slow server never
// holds up the shared "Logging" thread; at most cMaxPendingPosts wait.
//
// Credentials travel as the user information of the URL (basic
// authentication by the client) and never appear in a log line or a thread
// name. Sending them over plain http to another host than this one gives
// one warning per output.

#include "logging/BaseLogInterface.h"
#include "logging/LogPostSender.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

class IStrings;

class IBaseHTTPLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{83C0E5A9-1F7D-4B42-9E36-A52D8B0C7F61}")
public:
    virtual QString GetBaseURL() const = 0;
    virtual void SetBaseURL(const QString& iValue) = 0;
    virtual QString GetUser() const = 0;
    virtual void SetUser(const QString& iValue) = 0;
    virtual QString GetPassword() const = 0;
    virtual void SetPassword(const QString& iValue) = 0;
    // A copy.
    virtual TRef<IStrings> GetParameters() const = 0;
    // Copies the name=value lines; an active output restarts.
    virtual void SetParameters(const IStrings* iValue) = 0;
    virtual bool GetUTF8Encoding() const = 0;
    virtual void SetUTF8Encoding(bool iValue) = 0;

protected:
    ~IBaseHTTPLogInterface() override = default;
};

class TBaseHTTPLogInterface : public TBaseLogInterface, public virtual IBaseHTTPLogInterface
{
    KV_CLASS(TBaseHTTPLogInterface, TBaseLogInterface)

public:
    explicit TBaseHTTPLogInterface(IInstanceData* iInstance);

    QString GetBaseURL() const override;
    void SetBaseURL(const QString& iValue) override;
    QString GetUser() const override;
    void SetUser(const QString& iValue) override;
    QString GetPassword() const override;
    void SetPassword(const QString& iValue) override;
    TRef<IStrings> GetParameters() const override;
    void SetParameters(const IStrings* iValue) override;
    bool GetUTF8Encoding() const override;
    void SetUTF8Encoding(bool iValue) override;

protected:
    ~TBaseHTTPLogInterface() override;

    // "%s - %s": the class description and the base URL.
    QString GetDefaultCaption() const override;
    // The parameters as "Param<n>"/"Value<n>" pairs from 0.
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

    // BaseURL with User and Password as its user information; iQuery, when
    // given, replaces its query (an empty one removes it).
    QString TargetURL(const QByteArray* iQuery) const;

    QString fBaseURL;
    QString fUser;
    QString fPassword;
    bool fUTF8Encoding = true;
    TRef<IStrings> fParameters;

private:
    void WarnOnPlainCredentials(const QString& iURL) const;

    mutable std::atomic<bool> fPlainCredentialsWarned{false};
};

class THTTPGetLogInterface : public TBaseHTTPLogInterface
{
    KV_CLASS(THTTPGetLogInterface, TBaseHTTPLogInterface)

public:
    using TBaseHTTPLogInterface::TBaseHTTPLogInterface;

    // The query for the event: "name=value" per parameter, joined by "&".
    QByteArray BuildQuery(const TInternalLoggingEvent& iEvent) const;

protected:
    ~THTTPGetLogInterface() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;
};

class THTTPPostLogInterface : public TBaseHTTPLogInterface
{
    KV_CLASS(THTTPPostLogInterface, TBaseHTTPLogInterface)

public:
    using TBaseHTTPLogInterface::TBaseHTTPLogInterface;

protected:
    ~THTTPPostLogInterface() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;
};

class THTTPPostMultipartLogInterface : public TBaseHTTPLogInterface
{
    KV_CLASS(THTTPPostMultipartLogInterface, TBaseHTTPLogInterface)

public:
    static constexpr int cMaxPendingPosts = 64;

    explicit THTTPPostMultipartLogInterface(IInstanceData* iInstance);

    struct TPost
    {
        QString URL;
        QByteArray Body;
        QString ContentType;
    };

    // The request for the event (boundary and parts).
    TPost BuildPost(const TInternalLoggingEvent& iEvent) const;

protected:
    ~THTTPPostMultipartLogInterface() override;
    void AfterConstruction() override;
    // Waits for the request being sent; those still waiting are dropped.
    void BeforeDestroy() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    void Send(const TPost& iPost);

    std::unique_ptr<TLogPostSender<TPost>> fSender;
};

// Every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex): the
// encoding of values in URLs that need no form encoding.
QByteArray PercentEncodeAllReserved(const QByteArray& iBytes);
