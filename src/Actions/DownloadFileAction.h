#pragma once

// TDownloadFileAction ("DownloadFile"): fetches a file over http, https or
// ftp, directly or as the enclosure of the newest item of an RSS feed, and
// stores it under a local file name, typically ahead of an event that plays
// it. The transfer goes to a temporary file of the instance; the local file
// is replaced only when the whole download succeeded, so a failed one
// leaves the previous file in place.
//
// Safety: an enclosure must be an http or https URL (a feed cannot point at
// a local file or another protocol); a feed with a DTD is refused, so no
// entity is ever expanded; every transfer stops at cMaxDownloadSize; URLs
// are logged without their credentials.

#include "Actions/BaseAction.h"
#include "Actions/DownloadFileTypes.h"

#include <QString>

class IDownloadFileAction : public virtual IInterface
{
    KV_INTERFACE_ID("{71C3E9A4-5B28-4D6F-8E01-A9D4C7B25E36}")
public:
    virtual TDownloadType GetDownloadType() const = 0;
    virtual void SetDownloadType(TDownloadType iValue) = 0;
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    virtual QString GetLocalFilename() const = 0;
    virtual void SetLocalFilename(const QString& iValue) = 0;
    virtual QString GetUser() const = 0;
    virtual void SetUser(const QString& iValue) = 0;
    virtual QString GetPassword() const = 0;
    virtual void SetPassword(const QString& iValue) = 0;

protected:
    ~IDownloadFileAction() override = default;
};

class TDownloadFileAction final : public TBaseAction, public virtual IDownloadFileAction
{
    KV_CLASS(TDownloadFileAction, TBaseAction)

public:
    // 1 GiB: far above any bulletin or podcast, far below a full disk.
    static constexpr qint64 cMaxDownloadSize = 1024LL * 1048576;

    explicit TDownloadFileAction(IInstanceData* iInstance);

    // "Download file: <URL>", without the URL's credentials.
    QString GetCaption() const override;
    TDownloadType GetDownloadType() const override;
    void SetDownloadType(TDownloadType iValue) override;
    QString GetURL() const override;
    void SetURL(const QString& iValue) override;
    QString GetLocalFilename() const override;
    void SetLocalFilename(const QString& iValue) override;
    QString GetUser() const override;
    void SetUser(const QString& iValue) override;
    QString GetPassword() const override;
    void SetPassword(const QString& iValue) override;

protected:
    ~TDownloadFileAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    void DownloadHTTP(const QString& iURL, const QString& iLocal, const QString& iTemp) const;
    void DownloadFTP(const QString& iURL, const QString& iLocal, const QString& iTemp) const;
    void LogInfo(const QString& iText) const;

    TDownloadType fDownloadType = dtDirect;
    QString fURL;
    QString fLocalFilename;
    QString fUser;
    QString fPassword;
};
