/*
 * Runs SQL on a database through one connection that is kept in fConnection. DoConnect of the
 * configurable class builds the connection string and sets the field, DoCloseConnection clears it,
 * and DoExecuteSQL and FillTreeFromQuery use it directly, so they need a connected object.
 * GetConnection checks the connection state itself before it hands out the reference.
 */
#include "DB/SQL/SQLDatabase.h"

#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/KestrovaAttributes.h"

#include <QRegularExpression>

KV_DEFINE_CLASS(TBaseSQLDatabase, [](TClassInfoBuilder<TBaseSQLDatabase>& b) {
    b.Implements<ISQLDatabase>();
})

TRef<ISQLConnection> TBaseSQLDatabase::GetConnection()
{
    // The update scope lasts for the whole method, so the connection cannot be replaced under that
    // lock between the check and the copy.
    const TUpdateScope<TBaseSQLDatabase> update(*this);
    CheckConnected();
    return fConnection;
}

void TBaseSQLDatabase::DoCloseConnection()
{
    // Drops just this object's reference; a caller that still holds one from GetConnection keeps
    // the connection alive.
    RunInUpdate([&] { fConnection.Reset(); });
}

void TBaseSQLDatabase::DoExecuteSQL(const QString& iSQL)
{
    fConnection->PrepareStatement(iSQL)->ExecuteUpdatePrepared();
}

void TBaseSQLDatabase::FillTreeFromQuery(IDatabaseTree* iTree, quint32 iParent, const QString& iSQL,
                                         const QVariantList& iParameters, TDatabaseTreeNodeType iNodeType,
                                         const QString& iCaptionFormat, const QList<qint32>& iCaptionColumns,
                                         const QString& iDataFormat, const QList<qint32>& iDataColumns,
                                         qint32 iDurationColumn, bool iExpectChildren)
{
    const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(iSQL);
    // Statement parameters count from 1, the list from 0.
    for (int i = 0; i < iParameters.size(); ++i)
        statement->SetValue(i + 1, iParameters[i]);
    const TRef<ISQLResultSet> rows = statement->ExecuteQueryPrepared();
    const auto format = [&](const QString& iFormat, const QList<qint32>& iColumns) {
        QString text = iFormat;
        // Caption and data columns count from 0: the format "%1 (%2)" with columns 0 and 2 reads
        // result columns 1 and 3 of the current row.
        for (const qint32 column : iColumns)
            text = text.arg(rows->GetString(column + 1));
        return text;
    };
    while (rows->Next()) {
        const QString caption = format(iCaptionFormat, iCaptionColumns);
        const QString data = iDataColumns.isEmpty() ? QString() : format(iDataFormat, iDataColumns);
        // Unlike the other columns this one already counts from 1 and is passed on unchanged; 0 or
        // less means there is no duration.
        const double duration = iDurationColumn >= 1 ? rows->GetFloat(iDurationColumn) : 0.0;
        iTree->AddNode(iParent, this, iNodeType, caption, iExpectChildren, duration, data, QString(), 0, nullptr);
    }
}

KV_DEFINE_CLASS(TBaseConfigurableSQLDatabase, [](TClassInfoBuilder<TBaseConfigurableSQLDatabase>& b) {
    using C = TBaseConfigurableSQLDatabase;
    b.Implements<IConfigurableSQLDatabase>();
    b.Field("fProtocol", &C::fProtocol, PersistentStringAttribute(QStringLiteral("Protocol"), QString()));
    b.Field("fHost", &C::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fDatabase", &C::fDatabase, PersistentStringAttribute(QStringLiteral("Database"), QString()));
    b.Field("fUser", &C::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
})

QString TBaseConfigurableSQLDatabase::GetUniqueID() const
{
    // Protocol, user and password do not enter the text, so changing them keeps the identifier.
    return GetID() + u':' + LockedRead(fHost) + u':' + LockedRead(fDatabase);
}

QString TBaseConfigurableSQLDatabase::GetDefaultDatabaseCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TBaseSQLDatabase::GetDefaultDatabaseCaption(), LockedRead(fHost));
}

QString TBaseConfigurableSQLDatabase::ConnectionString(const QString& iProtocol, const QString& iHost,
                                                       const QString& iDatabase, const QString& iUser,
                                                       const QString& iPassword)
{
    // The settings have no port of their own: a host written "name:port"
    // reaches a server on another port than its engine's default.
    static const QRegularExpression cHostAndPort(QStringLiteral(R"(^([^:]+|\[[^\]]*\]):(\d{1,5})$)"));
    // "db1:5433" gives host "db1" and port 5433, and "[::1]:5433" keeps its brackets. A bare "::1"
    // does not match, because an unbracketed host may hold no colon, and stays whole. "db1:99999"
    // matches, but the parser's range check refuses it.
    const QRegularExpressionMatch hostAndPort = cHostAndPort.match(iHost);
    QString host = iHost;
    QString port;
    if (hostAndPort.hasMatch()) {
        host = hostAndPort.captured(1);
        // The leading ";" belongs to the port part, so that without a port "%3" vanishes and
        // leaves no empty pair.
        port = QStringLiteral(";Port=") + hostAndPort.captured(2);
    }
    // All values go into a single arg call. Chained calls would search the values already
    // inserted, and a password containing "%6" would be altered.
    return QStringLiteral("DriverID=%1;Server=%2%3;Database=%4;User_name=%5;Password=%6")
        .arg(TBaseSQLDBConnection::QuotedValue(iProtocol), TBaseSQLDBConnection::QuotedValue(host), port,
             TBaseSQLDBConnection::QuotedValue(iDatabase), TBaseSQLDBConnection::QuotedValue(iUser),
             TBaseSQLDBConnection::QuotedValue(iPassword));
}

void TBaseConfigurableSQLDatabase::DoConnect()
{
    const QString text = ConnectionString(LockedRead(fProtocol), LockedRead(fHost), LockedRead(fDatabase),
                                          LockedRead(fUser), LockedRead(fPassword));
    // Opened outside the update lock, so other threads are not held up meanwhile; if it raises,
    // fConnection keeps its former value.
    const TRef<ISQLConnection> connection = CreateSQLConnection(text);
    RunInUpdate([&] { fConnection = connection; });
}
