#pragma once

// Item log outputs that set the current title of a stream through a
// streaming server's administration interface: Shoutcast ("admin.cgi",
// mode=updinfo) and Icecast 2 ("/admin/metadata" of a mount). Each event
// expands LogFormat and sends the text as one background GET of the HTTP
// client; the reply is not evaluated. The password never appears in a log
// line or thread name (the client shows URLs without query and user
// information); sent over plain http to another host it gives one warning.

#include "logging/BaseLogInterface.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class IBaseStreamingLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{D16F4B38-9A02-4E75-8C1D-3B7E05A9F24C}")
protected:
    ~IBaseStreamingLogInterface() override = default;
};

class IShoutcastLogInterface : public virtual IBaseStreamingLogInterface
{
    KV_INTERFACE_ID("{47A8C3E0-5D16-4B9F-A2E7-90F1C6B3D85A}")
protected:
    ~IShoutcastLogInterface() override = default;
};

class IIcecast2LogInterface : public virtual IBaseStreamingLogInterface
{
    KV_INTERFACE_ID("{E2095D71-B84C-4F3A-9D60-1C7A5E38B4F2}")
protected:
    ~IIcecast2LogInterface() override = default;
};

class TBaseStreamingLogInterface : public TBaseLogInterface, public virtual IBaseStreamingLogInterface
{
    KV_CLASS(TBaseStreamingLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

    // The request that sets iTitle.
    virtual QString TitleURL(const QString& iTitle) const = 0;

protected:
    ~TBaseStreamingLogInterface() override;

    // "%s - %s": the class description and the URL.
    QString GetDefaultCaption() const override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;
    virtual void SendTitle(const QString& iTitle);

    // URL with "http://" in front when it names no scheme, and iPath appended.
    QString BaseURLWith(const QString& iPath) const;
    void WarnOnPlainPassword(const QString& iURL) const;

    QString fURL;
    QString fPassword;
    QString fLogFormat;

private:
    mutable std::atomic<bool> fPlainPasswordWarned{false};
};

class TShoutcastLogInterface : public TBaseStreamingLogInterface, public virtual IShoutcastLogInterface
{
    KV_CLASS(TShoutcastLogInterface, TBaseStreamingLogInterface)

public:
    using TBaseStreamingLogInterface::TBaseStreamingLogInterface;

    QString TitleURL(const QString& iTitle) const override;

protected:
    ~TShoutcastLogInterface() override;
};

class TIcecast2LogInterface : public TBaseStreamingLogInterface, public virtual IIcecast2LogInterface
{
    KV_CLASS(TIcecast2LogInterface, TBaseStreamingLogInterface)

public:
    using TBaseStreamingLogInterface::TBaseStreamingLogInterface;

    QString TitleURL(const QString& iTitle) const override;
    // Mount with "/" in front ("/" for an empty one).
    QString GetMountPath() const;

protected:
    ~TIcecast2LogInterface() override;

private:
    QString fMount;
    QString fUser;
};
