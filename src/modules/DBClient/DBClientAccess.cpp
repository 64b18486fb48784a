/*
 * Handles the files of a database server's client: "dbserver:" names of its own database are
 * resolved into URLs, deleted and dated through the server, and new files go up as multipart
 * posts. FileDocument decides whether a name belongs here; for other names DeleteFile and
 * GetFileDate fall back to TDBAccess, while ResolveDBServerURL returns false. Deleting and dating
 * go through ProcessRequestForStation, but an upload uses an HTTP client of its own, with
 * TMultipartBody streaming the data between a prepared head and tail. Server URL, credentials and
 * quality mapping are constant members, fixed for the life of the access.
 */
#include "modules/DBClient/DBClientAccess.h"

#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/DBClient/DBClientBackend.h"
#include "modules/DBClient/DBServerNames.h"

#include <QIODevice>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>

KV_DEFINE_CLASS(TDBClientAccess, [](TClassInfoBuilder<TDBClientAccess>& b) { b.Implements<IDBClientAccess>(); })

namespace {

// A multipart body as curl reads it: the bytes before the file's data,
// iLength bytes of the source from its position, the bytes after.
class TMultipartBody final : public QIODevice
{
public:
    // Opened here because QIODevice refuses to read from a closed device. The source is read from
    // wherever it stands, so the caller positions it first.
    TMultipartBody(QByteArray iHead, QIODevice& iSource, qint64 iLength, QByteArray iTail)
        : fHead(std::move(iHead))
        , fSource(iSource)
        , fSourceLeft(iLength)
        , fTail(std::move(iTail))
        , fTotal(fHead.size() + iLength + fTail.size())
    {
        open(QIODevice::ReadOnly);
    }

    // A sequential device cannot be rewound, so one body serves one request.
    bool isSequential() const override { return true; }
    // For a sequential device the base would return the bytes still available, which shrink during
    // reading; the request needs the constant total.
    qint64 size() const override { return fTotal; }
    // The base class buffers what readData delivers, so bytes it holds that the reader has not
    // taken yet are added to those still to be produced.
    qint64 bytesAvailable() const override { return fTotal - fRead + QIODevice::bytesAvailable(); }

protected:
    // Fills the buffer from head, source and tail in turn, crossing the borders within one call.
    // With a head of 300 bytes, 1000 from the source and a tail of 200, calls for 512 bytes return
    // 300 + 212, then 512, then 276 + 200 = 476, and after that 0.
    qint64 readData(char* oData, qint64 iMaxSize) override
    {
        qint64 done = 0;
        if (fHeadPos < fHead.size() && done < iMaxSize) {
            const qint64 count = std::min<qint64>(iMaxSize - done, fHead.size() - fHeadPos);
            std::memcpy(oData + done, fHead.constData() + fHeadPos, size_t(count));
            fHeadPos += count;
            done += count;
        }
        if (fHeadPos == fHead.size() && fSourceLeft > 0 && done < iMaxSize) {
            // The source may deliver fewer bytes than asked for. fSourceLeft then stays above 0,
            // which keeps the tail back until later calls have read the rest.
            const qint64 count = fSource.read(oData + done, std::min(iMaxSize - done, fSourceLeft));
            // The total was announced before sending, so a source that ends early is an error, not
            // a shorter body. Head bytes already copied in this call are still returned; the next
            // call then gets the -1.
            if (count <= 0) {
                setErrorString(QStringLiteral("The file ended %1 bytes early: %2").arg(fSourceLeft).arg(fSource.errorString()));
                return done > 0 ? done : -1;
            }
            fSourceLeft -= count;
            done += count;
        }
        if (fSourceLeft == 0 && fHeadPos == fHead.size() && done < iMaxSize) {
            const qint64 count = std::min<qint64>(iMaxSize - done, fTail.size() - fTailPos);
            std::memcpy(oData + done, fTail.constData() + fTailPos, size_t(count));
            fTailPos += count;
            done += count;
        }
        fRead += done;
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray fHead;
    // Not owned: the source must outlive the body.
    QIODevice& fSource;
    qint64 fSourceLeft;
    const QByteArray fTail;
    // Must stay declared after fHead and fTail: members are initialised in the order of
    // declaration, and the sum reads both after the parameters were moved into them.
    const qint64 fTotal;
    qint64 fHeadPos = 0;
    qint64 fTailPos = 0;
    qint64 fRead = 0;
};

// A quoted header parameter: a"b.mp3 becomes "a\"b.mp3". Backslashes are doubled first, otherwise
// those added before the quotes would be doubled too. Line breaks become spaces because they would
// end the header line.
QByteArray Quoted(const QString& iText)
{
    QByteArray text = iText.toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + text + '"';
}

// Ends with the empty line that separates headers from content, so the caller appends the content
// directly. Without iFilename the part is a plain form field.
QByteArray PartHeader(const QByteArray& iBoundary, const QString& iName, const QByteArray& iContentType,
                      const QString* iFilename = nullptr)
{
    QByteArray header = "--" + iBoundary + "\r\nContent-Disposition: form-data; name=" + Quoted(iName);
    if (iFilename)
        header += "; filename=" + Quoted(*iFilename);
    header += "\r\nContent-Type: " + iContentType + "\r\nContent-Transfer-Encoding: binary\r\n\r\n";
    return header;
}

// The closing line break belongs to the delimiter that follows, so parts can be chained and the
// final delimiter appended as they are.
QByteArray TextPart(const QByteArray& iBoundary, const QString& iName, const QString& iValue,
                    const QByteArray& iContentType = "text/plain; charset=UTF-8")
{
    return PartHeader(iBoundary, iName, iContentType) + iValue.toUtf8() + "\r\n";
}

} // namespace

// fAPIURL is derived from the member fBaseURL, not from the parameter, which has been moved from
// by then; fBaseURL must therefore stay declared first. The mapping is a copy: changes made later
// on the connection do not reach this access.
TDBClientAccess::TDBClientAccess(IInstanceData* iInstance, const TDBAccessConfig& iConfig, bool iPersistentBackend,
                                 QString iBaseURL, const TDBAuthData& iAuthData, const TAudioQualityMapping& iMapping)
    : TDBAccess(iInstance, iConfig, iPersistentBackend)
    , fBaseURL(std::move(iBaseURL))
    , fAPIURL(DBServerAPIURL(fBaseURL))
    , fAuthData(iAuthData)
    , fMapping(iMapping)
{
}

TRef<TDBClientAccess> TDBClientAccess::Create(IInstanceData* iInstance, const TDBAccessConfig& iConfig,
                                              bool iPersistentBackend, const QString& iBaseURL,
                                              const TDBAuthData& iAuthData, const TAudioQualityMapping& iMapping)
{
    const TRef<TDBClientAccess> access =
        MakeInstanceObject<TDBClientAccess>(iInstance, iConfig, iPersistentBackend, iBaseURL, iAuthData, iMapping);
    // Opening comes before the registration below, so an access that fails to open registers no
    // credentials.
    access->Open();
    // Downloads of the files it names carry its credentials from now on.
    access->fAuthorization.Set(access->fAPIURL + u'/', TDBClientBackend::AuthorizationValue(iAuthData));
    return access;
}

TRef<IDBBackend> TDBClientAccess::CreateBackend()
{
    // Making a back end already sends a request for the server's capabilities, so this can raise
    // network and server errors.
    return TRef<IDBBackend>(TDBClientBackend::Create(Instance(), fAuthData, fAPIURL).Get());
}

QString TDBClientAccess::FileDocument(const QString& iFilename)
{
    TDBServerName name;
    if (!ParseDBServerName(iFilename, GetDatabaseID(), name))
        return {};
    return DBServerFileDocument(name);
}

bool TDBClientAccess::ResolveDBServerURL(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute)
{
    // On false, oURL keeps its old value.
    const QString document = FileDocument(iURL);
    if (document.isEmpty())
        return false;
    // This relative form starts below the API URL, while the one from
    // TDBClientDatabase::ResolveDBUrl includes "/api/v" and the version. The two are not
    // interchangeable.
    const QString relative = document + DBServerQualityQuery(fMapping[iPurpose]);
    oURL = iAbsolute ? fAPIURL + relative : relative;
    return true;
}

void TDBClientAccess::DeleteFile(const QString& iFilename)
{
    const QString document = FileDocument(iFilename);
    if (document.isEmpty()) {
        TDBAccess::DeleteFile(iFilename);
        return;
    }
    // Nothing is caught here: unlike in GetFileDate, a 404 for a file the server does not have
    // reaches the caller.
    ProcessRequestForStation(QStringLiteral("DELETE"), document, GetDefaultStation(), nullptr, nullptr, nullptr);
}

bool TDBClientAccess::GetFileDate(const QString& iFilename, TDateTime& oDate)
{
    const QString document = FileDocument(iFilename);
    if (document.isEmpty())
        return TDBAccess::GetFileDate(iFilename, oDate);
    // An entry without a value, sent as a query parameter with the file's own document, to which
    // ResolveDBServerURL adds a quality instead.
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("date")});
    TRef<IPersistentStorage> reply;
    try {
        reply = ProcessRequestForStation(QStringLiteral("GET"), document, GetDefaultStation(), parameters.Get(), nullptr,
                                         nullptr);
    } catch (const EDBBackendException& e) {
        // A file the server does not have has no date; other failures pass.
        if (e.Code() == 404)
            return false;
        throw;
    }
    // An empty HTTP reply arrives as a persistent null, not as a null reference, so the type has
    // to be tested too.
    if (!reply || reply->GetType() != ptString)
        return false;
    // Parsed into a local first, so oDate is left untouched whenever the result is false. A date
    // value of 0 counts as no date.
    TDateTime date;
    if (!TryISOToDateTime(reply->AsString()->GetValue(), date) || date.Value() == 0)
        return false;
    oDate = date;
    return true;
}

TRef<IFilePlaylistItem> TDBClientAccess::UploadFileFromStream(QIODevice& iStream, qint64 iLength, IPlaylistItem* iItem,
                                                              const QString& iStorageID, const QString& iFilename,
                                                              const QString& iFolder, const QString& iReplaceID,
                                                              TDBOverwritePolicy iPolicy,
                                                              IProgressIndicator* iProgressIndicator)
{
    // The length goes into the request before the data: a stream of unknown
    // length is copied into a temporary file first.
    QIODevice* source = &iStream;
    qint64 length = iLength;
    std::unique_ptr<QTemporaryFile> copy;
    // Zero or less means the length is unknown.
    if (length <= 0) {
        if (iStream.isSequential()) {
            copy = std::make_unique<QTemporaryFile>();
            if (!copy->open())
                throw EFCreateError(QStringLiteral("Cannot create a temporary file: %1").arg(copy->errorString()));
            QByteArray block;
            // Copies in blocks of 1 MiB, so memory use does not grow with the length of the
            // stream.
            while (!(block = iStream.read(1048576)).isEmpty())
                if (copy->write(block) != block.size())
                    throw EInOutError(QStringLiteral("Write error: %1").arg(copy->errorString()));
            // The body reads from the current position, hence the return to the start after
            // writing.
            if (!copy->flush() || !copy->seek(0))
                throw EInOutError(QStringLiteral("Write error: %1").arg(copy->errorString()));
            source = copy.get();
            length = copy->size();
        } else {
            // A random-access stream needs no copy: at position 200 of 1000 bytes, the remaining
            // 800 are sent.
            length = std::max<qint64>(0, iStream.size() - iStream.pos());
        }
    }

    // The data is not searched for the boundary; 128 random bits make a match with its content
    // practically impossible.
    const QByteArray boundary = "KestrovaUpload" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // Goes by the file name alone and so reads nothing from the stream. An unknown extension gives
    // "application/octet-stream".
    const QByteArray fileType =
        QMimeDatabase().mimeTypeForFile(iFilename, QMimeDatabase::MatchExtension).name().toUtf8();
    const QByteArray head = PartHeader(boundary, QStringLiteral("file"), fileType, &iFilename);
    // This line break ends the file's data. The text fields follow the file, so they are complete
    // in memory before sending starts.
    QByteArray tail = "\r\n";
    // Without an item the field is still sent, with an empty value.
    tail += TextPart(boundary, QStringLiteral("item"), iItem ? iItem->Save(0)->AsJSon(false, false) : QString(),
                     "application/json; charset=UTF8");
    tail += TextPart(boundary, QStringLiteral("filename"), iFilename);
    tail += TextPart(boundary, QStringLiteral("folder"), iFolder);
    tail += TextPart(boundary, QStringLiteral("replaceID"), iReplaceID);
    tail += TextPart(boundary, QStringLiteral("overwritePolicy"), TEnum<TDBOverwritePolicy>::ToKey(iPolicy));
    tail += "--" + boundary + "--\r\n";
    TMultipartBody body(head, *source, length, tail);

    // No read time-out unless one is configured: the server stores and
    // imports the file before it answers.
    TIdHTTPExWithProgress http(Instance(), nullptr, TRef<IProgressIndicator>(iProgressIndicator), true, 0);
    // The header must name the same boundary as the parts, or the server cannot split the body.
    http.Request().ContentType = QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary);
    http.Request().CustomHeaders.append(
        {QStringLiteral("Authorization"), QString::fromUtf8(TDBClientBackend::AuthorizationValue(fAuthData))});
    // Percent-encoding keeps the storage ID within one path segment: "a/b" becomes "a%2Fb".
    const QString url = fAPIURL + QStringLiteral("/storages/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(iStorageID)) + QStringLiteral("/files");
    QString reply;
    try {
        reply = http.PostStream(url, &body, body.size());
    } catch (const EIdHTTPProtocolException& e) {
        // Both texts go into one arg call, which replaces the placeholders in a single pass, so a
        // "%2" inside the server's message stays as it is. The status code is not carried on as a
        // value, unlike in the back end's exceptions.
        throw EMessage(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(e.ErrorMessage()), e.Message()));
    }
    const TRef<IPersistentStorage> document = JSONToPersistentStorage(reply);
    // The server has already answered without an error status, so an exception from here on does
    // not undo the upload.
    if (!document || document->GetType() != ptObject)
        throw EMessage(QStringLiteral("The server's reply to the upload is no item"));
    const TRef<IPlaylistItem> item =
        Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(document->AsObject().Get());
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item);
    if (!file)
        throw EMessage(QStringLiteral("The server's reply to the upload is no file item"));
    TranslateFilenamesForward(item.Get());
    return file;
}
