// The request side of TDBServerSlot: authentication, the versioned path,
// storage files (download, date, upload, delete) and the forwarding of
// every other request to the back end.

#include "modules/DBServer/DBServerSlot.h"

#include "Actions/HTTPServerTypes.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBAccess.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/REST/MultipartFormData.h"
#include "Remotes/REST/RESTFileReply.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTTransfer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// HandleForward also compares this with the request's content type, so a change here alters which
// bodies are read as documents, not just what replies declare.
const QString cJSON = QStringLiteral("application/json");

// A storage ID is one path segment: a file below a folder named "files"
// stays in its storage.
const QRegularExpression& StorageFilePattern()
{
    // For "/storages/music/files/a/files/b.mp3" the groups are "music" and "a/files/b.mp3", the
    // latter without a leading slash. The second group may be empty, which is left to
    // StorageFilename.
    static const QRegularExpression pattern(QStringLiteral("^/storages/([^/]+)/files/(.*)$"));
    return pattern;
}

const QRegularExpression& StorageUploadPattern()
{
    // Ends right after "files", so "/storages/music/files/" is no upload path but matches the
    // pattern for single files.
    static const QRegularExpression pattern(QStringLiteral("^/storages/([^/]+)/files$"));
    return pattern;
}

// A null value is sent as the JSON text null with status 200, so callers can pass on a result
// without checking it.
void ReplyJSON(TRESTTransfer& ioTransfer, const IPersistentStorage* iValue)
{
    const QByteArray body = iValue ? iValue->AsJSon(true, true).toUtf8() : QByteArray("null");
    ioTransfer.Reply(200, QString(), cJSON, body);
}

// The value of the first line "name=value"; iFound whether there is one.
QString LineValue(const QStringList& iLines, const QString& iName, bool* oFound = nullptr)
{
    // The "=" in the prefix keeps "station" from matching "stationID=3". Everything behind it is
    // returned, so "filter=a=b" gives "a=b". The comparison is case-sensitive.
    const QString prefix = iName + u'=';
    for (const QString& line : iLines)
        if (line.startsWith(prefix)) {
            if (oFound)
                *oFound = true;
            return line.mid(prefix.size());
        }
    // A missing name and a line "name=" both return an empty string; oFound is what tells them
    // apart.
    if (oFound)
        *oFound = false;
    return {};
}

// Wider than the test in LineValue: a bare "station" without a value counts too, while
// "stationID=3" does not.
bool IsNameOfLine(const QString& iLine, const QString& iName)
{
    return iLine == iName || iLine.startsWith(iName + u'=');
}

// Looks at the prefix only and ignores case, so "RAM:x" is caught while "C:/music/" passes as a
// folder on disk.
bool IsRemoteOrSpecialLocation(const QString& iFolder)
{
    for (const char* prefix : {"http:", "https:", "ftp:", "ram:", "dbserver:"})
        if (iFolder.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

[[noreturn]] void RaiseAccessDenied()
{
    throw ERESTException(403, QStringLiteral("Access denied"));
}

} // namespace

// ---- the handler ----

void TDBServerSlot::ServerHandleRequest(TRESTTransfer& ioTransfer)
{
    const TRESTTransferRequest& request = ioTransfer.Request();
    // The order matters: client check, token request, credentials, then the path. As the login
    // comes before the path, an unknown path gives 404 only to a caller who has logged in.
    // Exceptions that match neither handler below pass on to the caller.
    try {
        if (request.UserAgent.contains(QLatin1String("Kestrova/6.1")))
            throw ERESTException(400, QStringLiteral("Incompatible API"));
        // Has to come before the credential check, because a token request carries its user and
        // password in the parameter lines and may have no AuthUser at all.
        if (request.Method == QLatin1String("POST") && request.Document == QLatin1String("/auth/token")) {
            HandleTokenRequest(ioTransfer);
            return;
        }
        // A password login as DB_ADMIN_USER is answered like a missing login, with a challenge,
        // and does not reach CreateRequestAccess.
        if (request.AuthUser != cBearerAuthUsername &&
            (request.AuthUser.isEmpty() || request.AuthUser == DB_ADMIN_USER)) {
            const QByteArray realm = (QStringLiteral("KestrovaDB ") + fRunState->DatabaseID).toUtf8();
            ioTransfer.Reply(401, QString(), QStringLiteral("text/plain"), "Unauthorized",
                             {{"WWW-Authenticate", "Basic realm=\"" + realm + '"'}});
            return;
        }
        // This reference keeps the access alive for the whole request; Dispatch and the handlers
        // receive a raw pointer and must not keep it.
        const TRef<IDBAccess> access = CreateRequestAccess(request.AuthUser, request.AuthPassword, request.PeerAddress);

        static const QRegularExpression versioned(QStringLiteral("^/api/v(\\d+)(/.*)$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
        // "/api/v12/storages/music/files" splits into "12" and "/storages/music/files"; the second
        // part keeps its leading slash, which the storage patterns and Dispatch rely on.
        const QRegularExpressionMatch match = versioned.match(request.Document);
        if (!match.hasMatch())
            throw ERESTException(404, QStringLiteral("Not found"));
        // The pattern admits more digits than a qlonglong holds. The conversion then fails, and
        // the message quotes the digits as sent.
        bool isNumber = false;
        const qlonglong version = match.captured(1).toLongLong(&isNumber);
        if (!isNumber || version != DBAPIVersion)
            throw ERESTException(400, QStringLiteral("Invalid API Version"),
                                 QStringLiteral("Invalid API Version %1, supported by this server: %2 to %3")
                                     .arg(isNumber ? QString::number(version) : match.captured(1))
                                     .arg(MinDBAPIVersion)
                                     .arg(DBAPIVersion));
        Dispatch(ioTransfer, access.Get(), int(version), match.captured(2));
    } catch (const EDBBackendException& e) {
        // A reply that has begun can no longer change its status, so an error after that point is
        // swallowed here.
        if (!ioTransfer.ReplyStarted())
            ioTransfer.Reply(e.Code(), e.Message(), QStringLiteral("text/plain"), e.Content().toUtf8());
    } catch (const EAccessDenied&) {
        if (!ioTransfer.ReplyStarted())
            ioTransfer.Reply(403, QStringLiteral("Access denied"), QStringLiteral("text/plain"), "Access denied");
    }
}

TRef<IDBAccess> TDBServerSlot::CreateRequestAccess(const QString& iUser, const QString& iPassword,
                                                   const QString& iPeer)
{
    // With a bearer login, iPassword holds the token and iUser is the same constant for every
    // client, so in the throttle only the peer tells such clients apart.
    const bool bearer = iUser == cBearerAuthUsername;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Thrown outside the try block below, so an attempt made while blocked is neither checked
    // against the connection nor recorded as another failure.
    if (fLoginThrottle.IsBlocked(iUser, iPeer, now))
        throw EAccessDenied(QStringLiteral("Access denied"));
    const TDBAuthData auth = bearer ? TDBAuthData::NewToken(iPassword) : TDBAuthData::NewCredentials(iUser, iPassword);
    try {
        const TRef<IDBAccess> access = fConnection->CreateAccessWithAuthentication(auth, fRunState->PersistentBackend);
        fLoginThrottle.RecordSuccess(iUser, iPeer);
        return access;
    } catch (const EAccessDenied&) {
        // Only a refused login counts. Any other exception passes through and leaves the throttle
        // as it was.
        fLoginThrottle.RecordFailure(iUser, iPeer, now);
        throw;
    }
}

void TDBServerSlot::HandleTokenRequest(TRESTTransfer& ioTransfer)
{
    const QStringList& lines = ioTransfer.Request().ParameterLines;
    if (LineValue(lines, QStringLiteral("grant_type")) != QLatin1String("password"))
        throw ERESTException(400, QStringLiteral("Invalid grant_type"));
    const QString user = LineValue(lines, QStringLiteral("username"));
    const QString password = LineValue(lines, QStringLiteral("password"));
    const QString peer = ioTransfer.Request().PeerAddress;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Shares the throttle with CreateRequestAccess, so logins on both ways are recorded together
    // under user and peer.
    if (fLoginThrottle.IsBlocked(user, peer, now))
        RaiseAccessDenied();
    QString token;
    QString refreshToken;
    try {
        fConnection->CreateAuthClient()->RequestToken(user, password, token, refreshToken);
    } catch (const EAccessDenied&) {
        fLoginThrottle.RecordFailure(user, peer, now);
        // Raised as an ERESTException with code 403, the same answer a blocked login gets, so the
        // caller cannot tell the two apart.
        RaiseAccessDenied();
    }
    fLoginThrottle.RecordSuccess(user, peer);
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    reply->SetString(QStringLiteral("access_token"), token);
    reply->SetString(QStringLiteral("refresh_token"), refreshToken);
    reply->SetString(QStringLiteral("token_type"), QStringLiteral("bearer"));
    ReplyJSON(ioTransfer, reply.Get());
}

// Tries the paths answered here first and forwards the rest. A method that fits no storage pattern
// is therefore not refused: PUT on a storage file goes to the back end like any other request.
void TDBServerSlot::Dispatch(TRESTTransfer& ioTransfer, IDBAccess* iAccess, int iVersion, const QString& iDocument)
{
    const QString& method = ioTransfer.Request().Method;
    const bool get = method == QLatin1String("GET");
    if (iDocument == QLatin1String("/permissions")) {
        if (!get)
            throw ERESTException(400, QStringLiteral("Invalid method"));
        // The query may give null when the permissions object lacks this interface; the reply is
        // then an empty object. Parsing the text and writing it again gives it the same JSON form
        // as other replies.
        const TRef<ISimpleAuthPermissions> permissions = Query<ISimpleAuthPermissions>(iAccess->GetPermissions());
        ioTransfer.Reply(200, QString(), cJSON,
                         JSONToPersistentStorage(permissions ? permissions->AsString() : QStringLiteral("{}"))
                             ->AsJSon(true, true)
                             .toUtf8());
        return;
    }
    if (iDocument == QLatin1String("/capabilities")) {
        if (!get)
            throw ERESTException(400, QStringLiteral("Invalid method"));
        const TRef<IPersistentArray> keys = CreatePersistentArray();
        // Lists the keys of the whole enumeration without asking the access, so the answer does
        // not depend on the user.
        for (const QString& key : TEnum<TDBCapability>::GetKeys())
            keys->AddString(key);
        ReplyJSON(ioTransfer, keys.Get());
        return;
    }
    if (get || method == QLatin1String("DELETE")) {
        const QRegularExpressionMatch file = StorageFilePattern().match(iDocument);
        if (file.hasMatch()) {
            if (get)
                HandleDownload(ioTransfer, file.captured(1), file.captured(2));
            else
                HandleDelete(ioTransfer, iAccess, file.captured(1), file.captured(2));
            return;
        }
    }
    if (method == QLatin1String("POST")) {
        const QRegularExpressionMatch upload = StorageUploadPattern().match(iDocument);
        if (upload.hasMatch()) {
            HandleUpload(ioTransfer, iAccess, upload.captured(1));
            return;
        }
    }
    HandleForward(ioTransfer, iAccess, iVersion, iDocument);
}

// ---- storage files ----

QString TDBServerSlot::StorageFilename(const QString& iStorage, const QString& iPath) const
{
    // An unknown storage ID yields an empty folder, so it is refused just like a storage without
    // one.
    const QString folder = fRunState->StorageFolders.value(iStorage);
    if (folder.isEmpty())
        throw ERESTException(400, QStringLiteral("Invalid storage"));
    if (IsRemoteOrSpecialLocation(folder))
        throw ERESTException(400, QStringLiteral("Invalid storage type"));
    // Lexically: "." parts go, ".." takes the part before it; the disk is not asked.
    const QString name = QDir::cleanPath(folder + iPath);
    // With folder "/data/music/", the path "a/../b.mp3" becomes "/data/music/b.mp3" and passes,
    // while "../x" becomes "/data/x" and is refused. Folder and path are joined without a
    // separator and compared as text, so the configured folder must end in a slash and already be
    // in the form cleanPath gives.
    if (!name.startsWith(folder))
        throw ERESTException(400, QStringLiteral("Invalid filename: %1").arg(name));
    return name;
}

void TDBServerSlot::HandleDownload(TRESTTransfer& ioTransfer, const QString& iStorage, const QString& iPath)
{
    const QString name = StorageFilename(iStorage, iPath);
    const QFileInfo info(name);
    if (!info.isFile())
        throw ERESTException(404, QStringLiteral("File not found"));
    const QStringList& lines = ioTransfer.Request().ParameterLines;
    // Needs the bare line "date"; "date=1" does not match. It wins over "quality" when both are
    // given.
    if (lines.contains(QStringLiteral("date"))) {
        const QDateTime modified = info.lastModified();
        if (!modified.isValid()) {
            ioTransfer.Reply(200, QString(), cJSON, "null");
            return;
        }
        const QDate date = modified.date();
        const QTime time = modified.time();
        // Gives for example "2024-03-05T07:08:09", in the server's local time and without an
        // offset.
        const QString text = QString::asprintf("%.04d-%.02d-%.02dT%.02d:%.02d:%.02d", date.year(), date.month(),
                                               date.day(), time.hour(), time.minute(), time.second());
        ReplyJSON(ioTransfer, CreatePersistentString(text).Get());
        return;
    }
    const QString quality = LineValue(lines, QStringLiteral("quality"));
    // "quality=" with no value counts as absent, and the file is sent as it is.
    if (!quality.isEmpty()) {
        ServeAudioFile(ioTransfer, name, quality);
        return;
    }
    ReplyRESTFile(ioTransfer, name);
}

void TDBServerSlot::HandleDelete(TRESTTransfer& ioTransfer, IDBAccess* iAccess, const QString& iStorage,
                                 const QString& iPath)
{
    const TRef<IDBPermissions> permissions = iAccess->GetPermissions();
    // Both rights are required, and they are checked before the name is resolved. The calls return
    // nothing that is tested, so a refusal has to arrive as an exception.
    permissions->RequireUserLevel(QString(), dbulManager, QString());
    permissions->RequireGeneralPermission(gpDeleteFiles);
    const QString name = StorageFilename(iStorage, iPath);
    QFile file(name);
    // A folder is no file here and gives 404, so only single files can be removed.
    if (!QFileInfo(name).isFile())
        throw ERESTException(404, QStringLiteral("File not found"));
    if (!file.remove())
        throw ERESTException(500, file.errorString());
    ioTransfer.Reply(200, QString(), cJSON, "\"OK\"");
}

void TDBServerSlot::HandleUpload(TRESTTransfer& ioTransfer, IDBAccess* iAccess, const QString& iStorage)
{
    iAccess->GetPermissions()->RequireUserLevel(QString(), dbulVTDJ, QString());
    const TRESTTransferRequest& request = ioTransfer.Request();
    QIODevice* body = request.SpooledBody;
    const QByteArray boundary = MultipartBoundary(request.ContentType);
    // The parts are read from the spooled body, not from the Body bytes, so a request without that
    // device is refused like one without a boundary.
    if (!request.HasBody || !body || boundary.isEmpty())
        throw ERESTException(400, QStringLiteral("Form data missing"));
    QList<TMultipartPart> parts;
    try {
        parts = ParseMultipartFormData(*body, boundary);
    } catch (const EMultipartFormError& e) {
        // Malformed form data gets the same short message as missing data; the parser's own
        // message goes along as the detail.
        throw ERESTException(400, QStringLiteral("Form data missing"), e.Message());
    }
    const TMultipartPart* file = FindMultipartPart(parts, QStringLiteral("file"));
    if (!file)
        throw ERESTException(400, QStringLiteral("No file data found"));
    if (iStorage.isEmpty())
        throw ERESTException(400, QStringLiteral("Storage was not specified"));
    // Reads a text field by name. A missing part gives an empty string, so optional fields need no
    // separate test, and a part that cannot be read ends the request with 400.
    const auto text = [&](const QString& iName) {
        const TMultipartPart* part = FindMultipartPart(parts, iName);
        try {
            return part ? ReadMultipartText(*body, *part) : QString();
        } catch (const EMultipartFormError& e) {
            throw ERESTException(400, e.Message());
        }
    };
    QString filename = text(QStringLiteral("filename"));
    if (filename.isEmpty())
        filename = file->Filename;
    // The name takes the way of every storage file: one that leaves the
    // storage is refused before anything is written.
    const QString local = StorageFilename(iStorage, filename);
    // Cuts the folder off the checked name: "/data/music/a/b.mp3" becomes "a/b.mp3". Taking it
    // from the cleaned name means no ".." parts remain in it.
    const QString relative = local.mid(fRunState->StorageFolders.value(iStorage).size());
    // Empty when the cleaned name is the folder itself, as with the folder "/" and the name ".".
    if (relative.isEmpty())
        throw ERESTException(400, QStringLiteral("Invalid filename: %1").arg(local));
    // A missing or unknown policy falls back to opRename instead of failing the upload.
    const TDBOverwritePolicy policy =
        TEnum<TDBOverwritePolicy>::FromKeyDef(text(QStringLiteral("overwritePolicy")), opRename);

    IFactory* factory = Instance()->GetFactory();
    const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(relative, TFileImportTasks());
    const QString itemText = text(QStringLiteral("item"));
    // The item starts out from the filename alone, and the client's JSON is then loaded into it.
    // Blank text skips this step, and so does a factory that gave no item.
    if (!itemText.trimmed().isEmpty() && item) {
        try {
            item->Load(JSONToPersistentStorage(itemText).Get());
        } catch (const Exception& e) {
            throw ERESTException(400, QStringLiteral("Invalid item: %1").arg(e.Message()));
        }
    }
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(iAccess);
    if (!body->seek(file->Offset))
        throw ERESTException(500, QStringLiteral("Cannot read the upload"));
    const TRef<IFilePlaylistItem> result =
        access->UploadFileFromStream(*body, file->Length, item.Get(), iStorage, relative, text(QStringLiteral("folder")),
                                     text(QStringLiteral("replaceID")), policy, nullptr);
    if (!result)
        throw ERESTException(500, QStringLiteral("The upload gave no item"));
    // Set before Save, so that the reply carries the adjusted filename.
    result->SetFilename(access->AdjustSingleFilenameBackward(result->GetFilename()));
    ReplyJSON(ioTransfer, result->Save(0).Get());
}

// ---- forwarded requests ----

TRef<IPersistentStorage> TDBServerSlot::ForwardRequest(IDBAccess* iAccess, const TDBRequest& iRequest)
{
    // Works on a copy, so the caller's request keeps its own Remote value.
    TDBRequest request = iRequest;
    request.Remote = true;
    return iAccess->GetBackend()->ProcessRequest(request, nullptr);
}

void TDBServerSlot::HandleForward(TRESTTransfer& ioTransfer, IDBAccess* iAccess, int iVersion,
                                  const QString& iDocument)
{
    const TRESTTransferRequest& request = ioTransfer.Request();
    QStringList lines = request.ParameterLines;
    // A missing station and an empty one both lead to the connection's default station.
    QString station = LineValue(lines, QStringLiteral("station"));
    if (station.isEmpty())
        station = fConnection->GetDefaultStation();
    TRef<IPersistentStorage> upload;
    // With a JSON body, "$doc" is not read at all, yet it is still removed from the parameters
    // below.
    if (request.ContentType == cJSON) {
        upload = JSONToPersistentStorage(QString::fromUtf8(request.Body));
    } else {
        bool hasDocument = false;
        const QString document = LineValue(lines, QStringLiteral("$doc"), &hasDocument);
        // Tests for the line, not its content: an empty "$doc=" still goes to the JSON parser,
        // while without the line the upload stays null.
        if (hasDocument)
            upload = JSONToPersistentStorage(document);
    }
    // Neither reaches the back end as a parameter, in any form.
    lines.removeIf([](const QString& iLine) {
        // Runs after both values have been read, since it also removes the lines they came from.
        // Repeated lines go too, although only the first one was used.
        return IsNameOfLine(iLine, QStringLiteral("station")) || IsNameOfLine(iLine, QStringLiteral("$doc"));
    });

    TDBRequest forwarded;
    forwarded.APIVersion = iVersion;
    forwarded.Method = request.Method;
    forwarded.Document = iDocument;
    forwarded.Station = station;
    forwarded.Parameters = MakeRef<TStringsAdapter>(lines);
    forwarded.UploadDocument = upload;
    // Errors of the back end are not handled here; they reach ServerHandleRequest, which turns
    // them into a reply.
    const TRef<IPersistentStorage> reply = ForwardRequest(iAccess, forwarded);
    ReplyJSON(ioTransfer, reply.Get());
}
