#pragma once

// TDHDRESTLogInterface ("DHDREST"): an item log output that sets up to 500
// global labels of a DHD console through its REST API for every event,
// each label a template expanded for the event, and, when enabled, uploads
// the item's album art as a PNG to one picture object of the console.
//
// Every request opens its own client and blocks the logging thread until
// answered or timed out; the first failed request ends the event (the
// remaining labels and the picture are skipped) and goes to the logging
// base. The token travels percent-encoded like every value and never
// appears in a log line; HTTPS checks the console's certificate against
// the system's authorities or the CA file set here.

#include "logging/BaseLogInterface.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

class IDHDRESTLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{8B5E6C6A-5A45-41BA-B959-0AD00A3C97A4}")
public:
    // A copy of the 500 templates.
    virtual TDHDRESTLogInterfaceGlobalLabelConfig GetGlobalLabelConfig() const = 0;
    // Marks the output changed only when a template differs.
    virtual void SetGlobalLabelConfig(const TDHDRESTLogInterfaceGlobalLabelConfig& iValue) = 0;

protected:
    ~IDHDRESTLogInterface() override = default;
};

class TDHDRESTLogInterface : public TBaseLogInterface, public virtual IDHDRESTLogInterface
{
    KV_CLASS(TDHDRESTLogInterface, TBaseLogInterface)

public:
    // Album art and the default file are refused beyond this before decoding.
    static constexpr qint64 cMaxPictureSize = 32 * 1048576;
    static constexpr qint32 cRequestTimeout = 10000;

    explicit TDHDRESTLogInterface(IInstanceData* iInstance);

    TDHDRESTLogInterfaceGlobalLabelConfig GetGlobalLabelConfig() const override;
    void SetGlobalLabelConfig(const TDHDRESTLogInterfaceGlobalLabelConfig& iValue) override;

    // scheme://host[:port]path[?query]: the token first when iWithToken,
    // then the pairs, every value UTF-8 and percent-encoded.
    QString RequestURL(const QString& iPath, bool iWithToken,
                       const QList<std::pair<QString, QString>>& iPairs) const;

    // The picture as uploaded: unchanged when it fits iSize (or iSize <= 0),
    // else scaled to fit, centred in an iSize square with transparent bands.
    static QImage FitPicture(const QImage& iPicture, int iSize);

    struct TUpload
    {
        QByteArray Body;
        QString ContentType;
    };
    // The multipart/form-data body: "Token", "ObjectID", "file".
    static TUpload BuildUpload(const QString& iToken, int iObjectID, const QString& iFilename,
                               const QString& iFileContentType, const QByteArray& iFileData);

protected:
    ~TDHDRESTLogInterface() override;

    QString GetDefaultCaption() const override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    void SendLabels(const TInternalLoggingEvent& iEvent) const;
    void SendAlbumArt(const TInternalLoggingEvent& iEvent) const;
    // Null when the item has no picture that decodes.
    QImage ItemPicture(const TInternalLoggingEvent& iEvent) const;
    QString Get(const QString& iURL) const;
    void Post(const QString& iURL, const TUpload& iUpload) const;

    QString fHost;
    qint32 fPort = 80;
    QString fToken;
    bool fUseSSL = false;
    QString fCAFile;
    bool fAlbumArtEnabled = false;
    qint32 fAlbumArtObject = 1;
    qint32 fAlbumArtSize = 512;
    QString fAlbumArtDefaultFile;
    TDHDRESTLogInterfaceGlobalLabelConfig fGlobalLabelConfig;
};
