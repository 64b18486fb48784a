#pragma once

// The exceptions of the database subsystem.

#include "Foundation/Exceptions.h"

#include <QString>
#include <QVector>

// A failed request with an HTTP-like status: 400 a bad version or invalid
// use, 403 a missing right, 404 an unknown path or row, 409 a version
// conflict, 500 (the one-message form) an engine, driver or connection
// setting that failed. The content is what a server sends back; it is the
// message when none is given.
class EDBBackendException : public Exception
{
public:
    explicit EDBBackendException(QString iErrorMessage);
    EDBBackendException(int iCode, QString iContent, QString iErrorMessage);

    int Code() const noexcept { return fCode; }
    const QString& Content() const noexcept { return fContent; }

private:
    int fCode;
    QString fContent;
};

// Code 404, message "Not found".
class EDBBackendException404 : public EDBBackendException
{
public:
    explicit EDBBackendException404(QString iContent);
};

// A remote request went past the back end's row cap or statement
// time-out (code 413 or 408); nothing of it is kept.
class EDBRemoteLimitExceeded : public EDBBackendException
{
public:
    EDBRemoteLimitExceeded(int iCode, QString iMessage);
};

// Credentials were refused ("Access denied") or an operation the user may
// not perform.
KV_DECLARE_EXCEPTION(EAccessDenied, Exception)
// An operation the database does not offer ("not implemented", "Not
// supported").
KV_DECLARE_EXCEPTION(EDBNotSupported, Exception)
// A file that lies in no registered storage.
KV_DECLARE_EXCEPTION(EStorageNotFound, Exception)
// A malformed request: a missing or wrong upload document, an unknown
// operation.
KV_DECLARE_EXCEPTION(EInvalidRequest, Exception)
// A failed request, as scripts see it.
KV_DECLARE_EXCEPTION(ERequestError, Exception)
// An upload whose file exists while the overwrite policy is to skip.
KV_DECLARE_EXCEPTION(EFileExists, Exception)

// Whether repeating the work may help: sekRecordLocked for a lock the
// engine could not get (a busy SQLite file, a lock wait time-out), a
// deadlock or a serialisation failure; sekOther for everything else.
enum class TSQLErrorKind
{
    sekOther,
    sekRecordLocked
};
using enum TSQLErrorKind;

struct TSQLErrorEntry
{
    // The SQLite result code, the MySQL/MariaDB error number or the SQL
    // Server error number; 0 when the engine gave none.
    int NativeCode = 0;
    // The five-character SQLSTATE (PostgreSQL, ODBC); empty otherwise.
    QString SQLState;
};

// An engine reported a failure (code 500). The message never holds a bound
// value or a password.
class ESQLDatabaseError : public EDBBackendException
{
public:
    ESQLDatabaseError(QString iMessage, TSQLErrorKind iKind, QVector<TSQLErrorEntry> iErrors);

    TSQLErrorKind Kind() const noexcept { return fKind; }
    const QVector<TSQLErrorEntry>& Errors() const noexcept { return fErrors; }

private:
    TSQLErrorKind fKind;
    QVector<TSQLErrorEntry> fErrors;
};
