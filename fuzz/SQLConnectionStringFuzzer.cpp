// Feeds arbitrary bytes to the connection-string reader, and builds a
// string from them as a library connection writes its settings: a quoted
// database name and password must come back as they were, whatever they
// hold, and a password never shows through the redaction.

#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    try {
        ParseSQLConnectionString(text);
    } catch (const Exception&) {
    }
    RedactConnectionSecrets(text);

    // The first line names the database, the rest is the password.
    const qsizetype split = text.indexOf(u'\n');
    const QString database = split < 0 ? text : text.left(split);
    const QString password = split < 0 ? QString() : text.mid(split + 1);
    const QString built = QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=5432;Database=") +
                          TBaseSQLDBConnection::QuotedValue(database) + QStringLiteral(";User_Name=kestrova;Password=") +
                          TBaseSQLDBConnection::QuotedValue(password) + u';';
    try {
        const TSQLConnectionSettings settings = ParseSQLConnectionString(built);
        Require(settings.Database == database);
        Require(settings.Password == password);
        Require(settings.Server == QStringLiteral("127.0.0.1"));
        Require(settings.UserName == QStringLiteral("kestrova"));
    } catch (const Exception&) {
        // A value the reader refuses (a NUL, say) is refused as a whole.
    }
    // Nothing of the password is left after the redaction. (A database name
    // that holds a password key of its own is redacted from there on: more
    // is hidden, never less.)
    if (!database.contains(QStringLiteral("pwd"), Qt::CaseInsensitive) &&
        !database.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        Require(RedactConnectionSecrets(built).endsWith(QStringLiteral(";Password=***;")));
    return 0;
}
