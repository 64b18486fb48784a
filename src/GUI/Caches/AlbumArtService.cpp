/*
 * Answers artwork requests by going from the cheapest source to the dearest and stopping at the
 * first that yields a picture. Connect sets up the table and its index on each opening, so pruning
 * and lookup can both rely on them. The lastaccess column has two uses: compared with the audio
 * file's date it shows whether a row is stale, and compared with the lifetime it shows whether a
 * row is unused.
 */
#include "GUI/Caches/AlbumArtService.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PathTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TPictureCandidate
{
    QString Filename;
    const char* MIMEType;
};

// For "song.live.flac" the names are song.live.jpg, song.live.png, song.live.flac.jpg and
// song.live.flac.png, because completeBaseName cuts only the last suffix.
QList<TPictureCandidate> PictureCandidates(const QString& iFilename)
{
    const QFileInfo info(iFilename);
    const QString base = info.dir().filePath(info.completeBaseName());
    return {{base + QStringLiteral(".jpg"), "image/jpeg"},
            {base + QStringLiteral(".png"), "image/png"},
            {iFilename + QStringLiteral(".jpg"), "image/jpeg"},
            {iFilename + QStringLiteral(".png"), "image/png"}};
}

void LogWarning(IInstanceData* iInstance, const QString& iText)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcWarning, iText);
}

} // namespace

KV_DEFINE_CLASS(TAlbumArtService, [](TClassInfoBuilder<TAlbumArtService>& b) {
    b.Implements<IAlbumArtService>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AlbumArtService")));
})

TAlbumArtService::TAlbumArtService(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
    , fFilename(QDir(iInstance->GetRootFolder()).filePath(QStringLiteral("AlbumArt.db")))
{
}

TAlbumArtService::~TAlbumArtService() = default;

TRef<ISQLConnection> TAlbumArtService::Connect() const
{
    // The arg call applies to the last literal alone, before the parts are joined, so a percent
    // sign in the path is not taken for a placeholder.
    const TRef<ISQLConnection> connection =
        CreateSQLConnection(QStringLiteral("Database=") + fFilename +
                            QStringLiteral(";Synchronous=off;SharedCache=False;LockingMode=Normal;"
                                           "DateTimeFormat=String;BusyTimeout=%1;DriverID=SQLite")
                                .arg(cCacheBusyTimeout));
    // The primary key on filename is what lets INSERT OR REPLACE overwrite a file's old row
    // instead of adding a second one.
    connection
        ->PrepareStatement(QStringLiteral("CREATE TABLE IF NOT EXISTS albumart (filename VARCHAR NOT NULL PRIMARY KEY, "
                                          "mimetype VARCHAR NOT NULL, lastaccess TIMESTAMP NOT NULL, data BLOB)"))
        ->ExecuteUpdatePrepared();
    connection
        ->PrepareStatement(
            QStringLiteral("CREATE INDEX IF NOT EXISTS albumart_lastaccess_idx ON albumart(lastaccess)"))
        ->ExecuteUpdatePrepared();
    return connection;
}

void TAlbumArtService::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // An error while pruning is logged and swallowed, so a locked or unreadable database does not
    // stop the service from being made.
    try {
        // The cut-off is bound, in the local time the rows are written in.
        const TRef<ISQLPreparedStatement> prune =
            Connect()->PrepareStatement(QStringLiteral("DELETE FROM albumart WHERE lastaccess < :cutoff"));
        // Date arithmetic is in days: a row last used 31 days ago goes, one used 29 days ago
        // stays.
        prune->SetTimestampByName(QStringLiteral("cutoff"),
                                  Instance()->FakeNow() - cAlbumArtLifetimeDays);
        prune->ExecuteUpdatePrepared();
    } catch (const Exception& e) {
        LogWarning(Instance(), QStringLiteral("Error pruning album art cache: %1").arg(e.Message()));
    }
}

bool TAlbumArtService::ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture)
{
    // Cleared before the first return, so a false result never leaves the caller's old picture in
    // place.
    oMIMEType.clear();
    oPicture.clear();
    // Names of another kind, such as stream addresses, get no picture from here and never reach
    // the database.
    if (ClassifyFileName(iFilename) != fnkLocal)
        return false;
    for (const TPictureCandidate& candidate : PictureCandidates(iFilename)) {
        if (!QFileInfo(candidate.Filename).isFile())
            continue;
        try {
            oPicture = ReadFileBytes(candidate.Filename, cMaxAlbumArtSize);
            oMIMEType = QString::fromLatin1(candidate.MIMEType);
            return true;
        } catch (const Exception&) {
            // Unreadable or too large: as if it were not there.
            oPicture.clear();
        }
    }

    bool result = false;
    try {
        const QFileInfo info(iFilename);
        const TDateTime fileDate =
            info.exists() ? TDateTime::FromQDateTime(info.lastModified()) : TDateTime();
        const TRef<ISQLConnection> connection = Connect();
        // A row last used on the 12th serves a file modified on the 10th. Once the file is
        // modified on the 15th the row no longer matches, and the tags are read again.
        const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(
            QStringLiteral("SELECT mimetype, data FROM albumart WHERE filename=:filename AND lastaccess >= :lastaccess"));
        select->SetStringByName(QStringLiteral("filename"), iFilename);
        select->SetTimestampByName(QStringLiteral("lastaccess"), fileDate);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        const TDateTime now = Instance()->FakeNow();
        if (rows->Next()) {
            oMIMEType = rows->GetString(1);
            oPicture = rows->GetBinaryStream(2);
            // Set before the time stamp is renewed, so an error in the update is logged and the
            // picture already read is still returned.
            result = true;
            const TRef<ISQLPreparedStatement> touch = connection->PrepareStatement(
                QStringLiteral("UPDATE albumart SET lastaccess=:lastaccess WHERE filename=:filename"));
            touch->SetTimestampByName(QStringLiteral("lastaccess"), now);
            touch->SetStringByName(QStringLiteral("filename"), iFilename);
            touch->ExecuteUpdatePrepared();
            return true;
        }

        IFactory* factory = Instance()->GetFactory();
        if (!factory)
            return false;
        // The empty task set asks for no import work, since the item is needed only to find a
        // metadata handler.
        const TRef<IFilePlaylistItem> item =
            Query<IFilePlaylistItem>(factory->CreateFilePlaylistItem(iFilename, TFileImportTasks()));
        const TRef<IMetadataHandler> handler = item ? factory->CreateMetadataHandler(item.Get()) : nullptr;
        if (!handler)
            return false;
        result = handler->ReadAlbumArt(oMIMEType, oPicture);
        // An oversized picture is not stored either, so the tags of such a file are read again on
        // the next call.
        if (result && oPicture.size() > cMaxAlbumArtSize) {
            oMIMEType.clear();
            oPicture.clear();
            return false;
        }
        // Only a real picture makes a row. A file without artwork leaves nothing in the cache and
        // has its tags read each time.
        if (result && !oPicture.isEmpty()) {
            const TRef<ISQLPreparedStatement> insert = connection->PrepareStatement(
                QStringLiteral("INSERT OR REPLACE INTO albumart (filename, mimetype, lastaccess, data) "
                               "VALUES (:filename, :mimetype, :lastaccess, :data)"));
            insert->SetStringByName(QStringLiteral("filename"), iFilename);
            insert->SetStringByName(QStringLiteral("mimetype"), oMIMEType);
            insert->SetTimestampByName(QStringLiteral("lastaccess"), now);
            insert->SetBinaryStreamByName(QStringLiteral("data"), oPicture);
            insert->ExecuteUpdatePrepared();
        }
    } catch (const Exception& e) {
        // The two-argument form of arg replaces both places in one pass, so a "%2" inside the
        // filename stays as it is.
        LogWarning(Instance(), QStringLiteral("Error loading album art for %1: %2").arg(iFilename, e.Message()));
        SaveBugReport(Instance(), false);
    }
    // Still true when only storing the picture failed, because the tags had already delivered it.
    return result;
}
