/*
 * Each constructor ends in the three-argument one, which settles code and content;
 * ESQLDatabaseError gets there through the one-message form and so carries code 500.
 */
#include "DB/DBExceptions.h"

#include <utility>

EDBBackendException::EDBBackendException(QString iErrorMessage)
    : EDBBackendException(500, QString(), std::move(iErrorMessage))
{
}

// The base takes a copy because fContent may still need the message: (404, "", "Not found") gives
// the content "Not found".
EDBBackendException::EDBBackendException(int iCode, QString iContent, QString iErrorMessage)
    : Exception(iErrorMessage)
    , fCode(iCode)
    , fContent(iContent.isEmpty() ? std::move(iErrorMessage) : std::move(iContent))
{
}

EDBBackendException404::EDBBackendException404(QString iContent)
    : EDBBackendException(404, std::move(iContent), QStringLiteral("Not found"))
{
}

ESQLDatabaseError::ESQLDatabaseError(QString iMessage, TSQLErrorKind iKind, QVector<TSQLErrorEntry> iErrors)
    : EDBBackendException(std::move(iMessage))
    , fKind(iKind)
    , fErrors(std::move(iErrors))
{
}

EDBRemoteLimitExceeded::EDBRemoteLimitExceeded(int iCode, QString iMessage)
    : EDBBackendException(iCode, iMessage, iMessage)
{
}
