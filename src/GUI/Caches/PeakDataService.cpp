/*
 * Keeps blocks of waveform peaks in SQLite and hands them back one at a time or all together. The
 * database methods take the update scope first and open a connection second, so the schema
 * statements in Connect also run under the lock. GetPeakData renews the time stamps that pruning
 * goes by, while FillCache only reads. SetPeakData prunes as a side effect and notes the time in
 * fLastPruneCheck, which it reads and writes under the same lock.
 */
#include "GUI/Caches/PeakDataService.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Caches/AlbumArtService.h"
#include "logging/SystemLogIntf.h"

#include <QDir>

#include <cstring>

namespace {

constexpr int cBlockBytes = static_cast<int>(sizeof(TPeakData));
// Stored blobs are raw copies of TPeakData. Changing its size would make CopyBlock refuse the rows
// already on disk, so such a change needs a new table, as peakdata2 replaced peakdata.
static_assert(cBlockBytes == 16384, "a stored peak block is 16384 bytes");

QString PeakDataFilename(IInstanceData* iInstance)
{
    const QDir root(iInstance->GetRootFolder());
    IConfiguration* config = iInstance->GetConfig();
    const QString name = config ? config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                                     QStringLiteral("PeakdataFile"), QString())
                                : QString();
    // A blank or whitespace-only setting falls back to the default name. QDir returns an absolute
    // path unchanged, so the setting may also point outside the root folder.
    return root.filePath(name.trimmed().isEmpty() ? QStringLiteral("peakdata.db") : name.trimmed());
}

void CopyBlock(const QByteArray& iBytes, TPeakData& oData)
{
    // Checked before the copy, so a blob of any other size raises with oData untouched and memcpy
    // never reads past the end of the bytes.
    if (iBytes.size() != cBlockBytes)
        throw Exception(QStringLiteral("Invalid peak data size: %1").arg(iBytes.size()));
    std::memcpy(oData.data(), iBytes.constData(), cBlockBytes);
}

} // namespace

KV_DEFINE_CLASS(TPeakDataService, [](TClassInfoBuilder<TPeakDataService>& b) {
    b.Implements<IPeakDataService>();
    b.Attribute(ClassIDAttribute(QStringLiteral("PeakDataService")));
})

TPeakDataService::TPeakDataService(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fFilename(PeakDataFilename(iInstance))
{
}

TPeakDataService::~TPeakDataService() = default;

TRef<ISQLConnection> TPeakDataService::Connect() const
{
    // The timeout constant comes from the album art header, so both caches wait equally long for a
    // lock.
    const TRef<ISQLConnection> connection = CreateSQLConnection(
        QStringLiteral("Database=") + fFilename +
        QStringLiteral(";Synchronous=off;SharedCache=False;LockingMode=Normal;DateTimeFormat=String;"
                       "StringFormat=Unicode;BusyTimeout=%1;DriverID=SQLite")
            .arg(cCacheBusyTimeout));
    // A table of the older layout is dropped.
    connection->PrepareStatement(QStringLiteral("DROP TABLE IF EXISTS peakdata"))->ExecuteUpdatePrepared();
    // The table name differs from the dropped one, so the DROP on each connection leaves current
    // rows alone. The key starts with url, which lets SQLite also use it for statements that
    // filter by url only.
    connection
        ->PrepareStatement(QStringLiteral("CREATE TABLE IF NOT EXISTS peakdata2 (url VARCHAR NOT NULL, level INT NOT NULL, "
                                          "idx INT NOT NULL, lastaccess TIMESTAMP NOT NULL, data BLOB, "
                                          "PRIMARY KEY (url,level,idx))"))
        ->ExecuteUpdatePrepared();
    connection
        ->PrepareStatement(QStringLiteral("CREATE INDEX IF NOT EXISTS peakdata2_lastaccess ON peakdata2(lastaccess)"))
        ->ExecuteUpdatePrepared();
    return connection;
}

void TPeakDataService::Warn(const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, iText);
}

double TPeakDataService::GetCacheThreshold() { return LockedRead(fCacheThreshold); }

void TPeakDataService::SetCacheThreshold(double iValue) { LockedWrite(fCacheThreshold, iValue, 1); }

bool TPeakDataService::GetPeakData(const QString& iURL, int iLevel, TPeakData& oData, TDateTime iFileDate,
                                   int iIndex)
{
    // The scope ends the update on every way out, including the early returns and an exception.
    const TUpdateScope<TUpdateObject> update(*this);
    try {
        const TRef<ISQLConnection> connection = Connect();
        const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(
            QStringLiteral("SELECT data, lastaccess FROM peakdata2 WHERE url=:url AND level=:level AND idx=:idx "
                           "AND lastaccess >= :lastaccess"));
        select->SetStringByName(QStringLiteral("url"), iURL);
        select->SetIntByName(QStringLiteral("level"), iLevel);
        select->SetIntByName(QStringLiteral("idx"), iIndex);
        select->SetTimestampByName(QStringLiteral("lastaccess"), iFileDate);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        if (!rows->Next())
            return false;
        // Raises on a damaged block before the update below, so such a row does not get its life
        // extended by this read.
        CopyBlock(rows->GetBinaryStream(1), oData);
        // The stamp is written for the whole URL and not just this block, so reading one block
        // keeps all blocks of that source from being pruned.
        const TRef<ISQLPreparedStatement> touch =
            connection->PrepareStatement(QStringLiteral("UPDATE peakdata2 SET lastaccess=:lastaccess WHERE url=:url"));
        touch->SetTimestampByName(QStringLiteral("lastaccess"), Instance()->FakeNow());
        touch->SetStringByName(QStringLiteral("url"), iURL);
        touch->ExecuteUpdatePrepared();
        return true;
    } catch (const Exception& e) {
        // An error after the copy also ends here, so oData is to be used only when the result is
        // true.
        Warn(QStringLiteral("Error reading peak data for %1: %2").arg(iURL, e.Message()));
        return false;
    }
}

void TPeakDataService::SetPeakData(const QString& iURL, int iLevel, const TPeakData& iData, int iIndex)
{
    const TUpdateScope<TUpdateObject> update(*this);
    try {
        const TRef<ISQLConnection> connection = Connect();
        const TDateTime now = Instance()->FakeNow();
        // Writing the same url, level and idx again replaces the block and its time stamp.
        const TRef<ISQLPreparedStatement> insert = connection->PrepareStatement(
            QStringLiteral("INSERT OR REPLACE INTO peakdata2 (url,level,idx,lastaccess,data) "
                           "VALUES (:url, :level, :idx, :lastaccess, :data)"));
        insert->SetStringByName(QStringLiteral("url"), iURL);
        insert->SetIntByName(QStringLiteral("level"), iLevel);
        insert->SetIntByName(QStringLiteral("idx"), iIndex);
        insert->SetTimestampByName(QStringLiteral("lastaccess"), now);
        insert->SetBinaryStreamByName(QStringLiteral("data"),
                                      QByteArray(reinterpret_cast<const char*>(iData.data()), cBlockBytes));
        insert->ExecuteUpdatePrepared();
        // 1.0 / 24 is one hour, as dates count in days. After a prune at 10:00 a write at 10:30
        // skips this and one at 11:01 prunes again. The time is kept in memory only, so a new
        // service starts its own count.
        if (now > fLastPruneCheck + 1.0 / 24) {
            // The cut-off is bound, in the local time the rows are written in.
            const TRef<ISQLPreparedStatement> prune =
                connection->PrepareStatement(QStringLiteral("DELETE FROM peakdata2 WHERE lastaccess < :cutoff"));
            prune->SetTimestampByName(QStringLiteral("cutoff"), now - cPeakDataLifetimeDays);
            prune->ExecuteUpdatePrepared();
            // Set only after the delete went through, so a failed prune is tried again on the next
            // write.
            fLastPruneCheck = now;
        }
    } catch (const Exception& e) {
        Warn(QStringLiteral("Error writing peak data for %1: %2").arg(iURL, e.Message()));
    }
}

void TPeakDataService::DeletePeakData(const QString& iURL)
{
    const TUpdateScope<TUpdateObject> update(*this);
    // Removes every level and index of the URL. A URL without rows deletes nothing and is no
    // error.
    const TRef<ISQLPreparedStatement> remove =
        Connect()->PrepareStatement(QStringLiteral("DELETE FROM peakdata2 WHERE url=:url"));
    remove->SetStringByName(QStringLiteral("url"), iURL);
    remove->ExecuteUpdatePrepared();
}

void TPeakDataService::FillCache(const QString& iURL, IPeakAnalyzer* iAnalyzer, TDateTime iFileDate)
{
    // Returns before the lock is taken or the file is opened.
    if (!iAnalyzer)
        return;
    const TUpdateScope<TUpdateObject> update(*this);
    try {
        const TRef<ISQLPreparedStatement> select = Connect()->PrepareStatement(
            QStringLiteral("SELECT level, idx, data FROM peakdata2 WHERE url=:url AND lastaccess >= :lastaccess"));
        select->SetStringByName(QStringLiteral("url"), iURL);
        select->SetTimestampByName(QStringLiteral("lastaccess"), iFileDate);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        // One buffer serves all rows and is overwritten by the next one, so the analyzer must be
        // done with it when SetCacheData returns.
        TPeakData block;
        while (rows->Next()) {
            CopyBlock(rows->GetBinaryStream(3), block);
            iAnalyzer->SetCacheData(static_cast<int>(rows->GetInt(1)), static_cast<int>(rows->GetInt(2)), block);
        }
    } catch (const Exception& e) {
        // Blocks handed over before the failing row stay with the analyzer; the rows after it are
        // not read.
        Warn(QStringLiteral("Error reading peak data for %1: %2").arg(iURL, e.Message()));
    }
}
