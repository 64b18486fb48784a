/*
 * Pushes the texts and the picture of a logged event to a DHD console over HTTP. DoLog is the
 * entry: it expands the label templates and issues one GET per template in use, then, if album art
 * is on, one multipart POST with the item's picture or a default file. RequestURL and BuildUpload
 * only assemble text and bytes, while Get and Post do the network work with a client of their own
 * per call. A failure leaves Get or Post as an EMessage with the token masked and passes through
 * DoLog, so whatever was still to be sent for that event is dropped.
 */
#include "modules/DHD/DHDRESTLogInterface.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QUuid>

#include <algorithm>

namespace {

const QString cLabelPath = QStringLiteral("/action/setgloballabel");
const QString cPicturePath = QStringLiteral("/action/updatepic");

// Label numbers start at 1, as on the console, so label 1 is stored as "GlobalLabel1" and sits at
// index 0 of the template array.
QString LabelKey(int iNumber)
{
    return QStringLiteral("GlobalLabel%1").arg(iNumber);
}

// A form field's name or file name inside its quotes: quotes and line
// breaks would end the header.
QByteArray QuotedHeaderValue(const QString& iText)
{
    // For example a file named a"b.png becomes "a%22b.png", quotes included, and stays one header
    // value.
    QByteArray bytes = iText.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

// The quoted keys are the saved format: a renamed key no longer finds the value stored under the
// old one. The label templates are missing here because DoGetConfig and DoSetConfig write and read
// them by number.
KV_DEFINE_CLASS(TDHDRESTLogInterface, [](TClassInfoBuilder<TDHDRESTLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDREST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD REST API")));
    b.Implements<IDHDRESTLogInterface>();
    b.Field("fHost", &TDHDRESTLogInterface::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &TDHDRESTLogInterface::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 80));
    b.Field("fToken", &TDHDRESTLogInterface::fToken, PersistentPasswordAttribute(QStringLiteral("Token"), QString()));
    b.Field("fUseSSL", &TDHDRESTLogInterface::fUseSSL, PersistentOnOffAttribute(QStringLiteral("UseSSL"), false));
    b.Field("fCAFile", &TDHDRESTLogInterface::fCAFile, PersistentStringAttribute(QStringLiteral("CAFile"), QString()));
    b.Field("fAlbumArtEnabled", &TDHDRESTLogInterface::fAlbumArtEnabled,
            PersistentOnOffAttribute(QStringLiteral("AlbumArtEnabled"), false));
    b.Field("fAlbumArtObject", &TDHDRESTLogInterface::fAlbumArtObject,
            PersistentIntegerAttribute(QStringLiteral("AlbumArtObject"), 1));
    b.Field("fAlbumArtSize", &TDHDRESTLogInterface::fAlbumArtSize,
            PersistentIntegerAttribute(QStringLiteral("AlbumArtSize"), 512));
    b.Field("fAlbumArtDefaultFile", &TDHDRESTLogInterface::fAlbumArtDefaultFile,
            PersistentStringAttribute(QStringLiteral("AlbumArtDefaultFile"), QString()));
})

TDHDRESTLogInterface::TDHDRESTLogInterface(IInstanceData* iInstance)
    : TBaseLogInterface(iInstance)
{
}

TDHDRESTLogInterface::~TDHDRESTLogInterface() = default;

TDHDRESTLogInterfaceGlobalLabelConfig TDHDRESTLogInterface::GetGlobalLabelConfig() const
{
    return LockedRead(fGlobalLabelConfig);
}

void TDHDRESTLogInterface::SetGlobalLabelConfig(const TDHDRESTLogInterfaceGlobalLabelConfig& iValue)
{
    LockedWrite(fGlobalLabelConfig, iValue);
}

QString TDHDRESTLogInterface::GetDefaultCaption() const
{
    return QStringLiteral("%1 - %2").arg(TBaseLogInterface::GetDefaultCaption(), fHost);
}

// Writes just the templates in use, so a setup with three labels adds three keys and not 500.
// DoSetConfig relies on this: an absent key means an empty template.
TRef<IConfigValues> TDHDRESTLogInterface::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseLogInterface::DoGetConfig();
    for (int number = MIN_DHD_GLOBALLABEL; number <= MAX_DHD_GLOBALLABEL; ++number) {
        const QString& text = fGlobalLabelConfig[std::size_t(number - 1)];
        if (!text.isEmpty())
            config->WriteString(LabelKey(number), text);
    }
    return config;
}

void TDHDRESTLogInterface::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseLogInterface::DoSetConfig(iConfig);
    // The loop covers unused numbers too. Reading an absent key as empty clears a template left
    // from the previous configuration.
    for (int number = MIN_DHD_GLOBALLABEL; number <= MAX_DHD_GLOBALLABEL; ++number)
        fGlobalLabelConfig[std::size_t(number - 1)] = iConfig->ReadString(LabelKey(number), QString());
}

QString TDHDRESTLogInterface::RequestURL(const QString& iPath, bool iWithToken,
                                         const QList<std::pair<QString, QString>>& iPairs) const
{
    // Scheme, host, port and token are read under one lock, so a change of settings in between
    // cannot mix old and new values in one URL.
    return RunInRead([&] {
        const QString scheme = fUseSSL ? QStringLiteral("https") : QStringLiteral("http");
        const int defaultPort = fUseSSL ? 443 : 80;
        QString url = scheme + QStringLiteral("://") + fHost;
        // The port is written only when it differs from the scheme's default: https with 443 gives
        // no port, https with 8443 gives ":8443", and plain http with 443 gives ":443".
        if (fPort != defaultPort)
            url += QLatin1Char(':') + QString::number(fPort);
        url += iPath;
        // The token is encoded like the values: "&", "#", "+" or a blank in
        // it would otherwise cut or change the request.
        QByteArray query;
        if (iWithToken)
            query = "Token=" + PercentEncodeBytes(fToken.toUtf8());
        // Names are inserted as they are and must be plain query text; just the values are
        // encoded. A token "a&b" with ObjectID 3 gives "Token=a%26b&ObjectID=3".
        for (const auto& [name, value] : iPairs) {
            if (!query.isEmpty())
                query += '&';
            query += name.toUtf8() + '=' + PercentEncodeBytes(value.toUtf8());
        }
        if (!query.isEmpty())
            url += QLatin1Char('?') + QString::fromLatin1(query);
        return url;
    });
}

QImage TDHDRESTLogInterface::FitPicture(const QImage& iPicture, int iSize)
{
    // Small pictures are not enlarged, and a null picture, whose sides are 0, comes back unchanged
    // as well.
    if (iSize <= 0 || (iPicture.width() <= iSize && iPicture.height() <= iSize))
        return iPicture;
    // With size 512 a 1000 x 500 picture shrinks to 512 x 256 and is drawn at (0, 128), leaving
    // 128 transparent rows above and below.
    const QImage scaled = iPicture.scaled(iSize, iSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(iSize, iSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the bands would show whatever was in
    // memory.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((iSize - scaled.width()) / 2, (iSize - scaled.height()) / 2, scaled);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return square;
}

TDHDRESTLogInterface::TUpload TDHDRESTLogInterface::BuildUpload(const QString& iToken, int iObjectID,
                                                                const QString& iFilename,
                                                                const QString& iFileContentType,
                                                                const QByteArray& iFileData)
{
    // A random boundary of 32 hex digits after the prefix, new for each upload, because the same
    // line inside the file data would end the part early.
    const QByteArray boundary = "----KestrovaDHD" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    // Appends one part: the boundary line, the header lines, an empty line, the data and a line
    // break. iHeaders continues the Content-Disposition line, so a further header in it has to
    // bring its own line break, as the file part does.
    const auto field = [&](const QString& iName, const QByteArray& iHeaders, const QByteArray& iData) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + QuotedHeaderValue(iName) + iHeaders + "\r\n\r\n";
        body += iData;
        body += "\r\n";
    };
    field(QStringLiteral("Token"), QByteArray(), iToken.toUtf8());
    field(QStringLiteral("ObjectID"), QByteArray(), QByteArray::number(iObjectID));
    // The type goes into a header line without quotes, so line breaks are removed; one left in
    // would start another header.
    QByteArray type = iFileContentType.toLatin1();
    type.replace('\r', "").replace('\n', "");
    field(QStringLiteral("file"), "; filename=" + QuotedHeaderValue(iFilename) + "\r\nContent-Type: " + type, iFileData);
    // The two extra dashes mark the end of the whole body; a multipart parser waits for further
    // parts without them.
    body += "--" + boundary + "--\r\n";
    return {body, QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary)};
}

void TDHDRESTLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    SendLabels(iEvent);
    if (fAlbumArtEnabled)
        SendAlbumArt(iEvent);
}

// An empty template means the label is not managed here and gets no request. A template that
// merely expands to an empty text is still sent, with an empty Name. The requests run one after
// the other, so 20 templates cost 20 round trips on the logging thread.
void TDHDRESTLogInterface::SendLabels(const TInternalLoggingEvent& iEvent) const
{
    for (int number = MIN_DHD_GLOBALLABEL; number <= MAX_DHD_GLOBALLABEL; ++number) {
        const QString& text = fGlobalLabelConfig[std::size_t(number - 1)];
        if (text.isEmpty())
            continue;
        const QString name = ExpandVariables(text, iEvent);
        Get(RequestURL(cLabelPath, true,
                       {{QStringLiteral("ObjectID"), QString::number(number)}, {QStringLiteral("Name"), name}}));
    }
}

// Walks from the event's item to its file and on to the album art service. Any missing link, such
// as an item without a file or an instance without the GUI module, gives a null picture and not an
// error, and SendAlbumArt then turns to the default file.
QImage TDHDRESTLogInterface::ItemPicture(const TInternalLoggingEvent& iEvent) const
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iEvent.Event.Item.Get());
    if (!file)
        return {};
    IModuleList* modules = Instance()->GetModules();
    const TRef<ICoreGUIModule> gui = modules ? modules->Find<ICoreGUIModule>(false) : TRef<ICoreGUIModule>();
    const TRef<IAlbumArtService> albumArt = gui ? gui->GetAlbumArtService() : TRef<IAlbumArtService>();
    QString mimeType;
    QByteArray bytes;
    if (!albumArt || !albumArt->ExtractArtwork(file->GetFilename(), mimeType, bytes))
        return {};
    // A tag may claim anything; a picture this large is not decoded.
    if (bytes.size() > cMaxPictureSize)
        return {};
    QImage picture;
    // Data in a format Qt cannot decode leaves the picture null, which the caller treats like no
    // artwork.
    picture.loadFromData(bytes);
    return picture;
}

void TDHDRESTLogInterface::SendAlbumArt(const TInternalLoggingEvent& iEvent) const
{
    const QImage picture = ItemPicture(iEvent);
    // Without the token in the query, because BuildUpload carries it as a form field.
    const QString url = RequestURL(cPicturePath, false, {});
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        FitPicture(picture, fAlbumArtSize).save(&buffer, "PNG");
        Post(url, BuildUpload(fToken, fAlbumArtObject, QStringLiteral("albumart.png"), QStringLiteral("image/png"), png));
        return;
    }
    // Without artwork and without a default file nothing is posted, so no request replaces the
    // picture sent for an earlier item.
    if (fAlbumArtDefaultFile.isEmpty())
        return;
    // The default file goes out byte for byte; unlike artwork it is neither decoded nor scaled to
    // fAlbumArtSize.
    const QByteArray file = ReadFileBytes(fAlbumArtDefaultFile, cMaxPictureSize);
    Post(url, BuildUpload(fToken, fAlbumArtObject, QFileInfo(fAlbumArtDefaultFile).fileName(),
                          QStringLiteral("image/png"), file));
}

namespace {

// The client's message without the token, which a URL in it may carry.
[[noreturn]] void RaiseWithoutToken(const Exception& iError, const QString& iToken)
{
    QString message = iError.Message();
    // An empty search text would match between all characters and fill the message with asterisks.
    // Both spellings are masked because a token "a&b" stands in a URL as "a%26b" but may be quoted
    // plainly elsewhere.
    if (!iToken.isEmpty()) {
        message.replace(QString::fromLatin1(PercentEncodeBytes(iToken.toUtf8())), QStringLiteral("***"));
        message.replace(iToken, QStringLiteral("***"));
    }
    throw EMessage(QStringLiteral("DHD: %1").arg(message));
}

} // namespace

// Returns the console's answer, which SendLabels ignores; a failed request is noticed through the
// exception alone. Callers see EMessage whatever exception the client raised.
QString TDHDRESTLogInterface::Get(const QString& iURL) const
{
    TIdHTTPEx client(Instance(), true, cRequestTimeout);
    client.SetCAFile(fCAFile);
    try {
        return client.Get(iURL);
    } catch (const Exception& error) {
        RaiseWithoutToken(error, fToken);
    }
}

void TDHDRESTLogInterface::Post(const QString& iURL, const TUpload& iUpload) const
{
    TIdHTTPEx client(Instance(), true, cRequestTimeout);
    client.SetCAFile(fCAFile);
    // This type names the boundary used inside the body, so both must come from the same TUpload.
    client.Request().ContentType = iUpload.ContentType;
    try {
        client.Post(iURL, iUpload.Body);
    } catch (const Exception& error) {
        RaiseWithoutToken(error, fToken);
    }
}
