/*
 * Reads the version as text from a single config row and converts it, so a missing row, a null and
 * text that is no integer end in the same exception.
 */
#include "DB/DBSchemaVersion.h"

#include "DB/DBExceptions.h"
#include "DB/SQL/SQLConnection.h"

int GetSchemaVersion(ISQLConnection& iConnection)
{
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='schemaversion'"))
            ->ExecuteQueryPrepared();
    if (!rows->First() || rows->IsNull(1))
        throw EDBBackendException(QStringLiteral("Unable to retrieve schema version"));
    bool ok = false;
    // Result columns count from 1.
    const int version = rows->GetString(1).trimmed().toInt(&ok);
    if (!ok)
        throw EDBBackendException(QStringLiteral("Unable to retrieve schema version"));
    return version;
}
