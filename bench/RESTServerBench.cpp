// Requests per second of the REST server for an authenticated GET, driven
// by wrk with 50 connections over loopback (the token is checked on every
// request). Counter "requests_per_second" is the figure; "errors" must stay 0.

#include "DB/Auth/SimpleAuthManager.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/REST/SimpleRESTServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// One user is created, given its permissions and logged in before the server starts, because wrk
// needs the finished token for its header.
void BM_RESTStatusWithToken(benchmark::State& state)
{
    // Declared first and so destroyed last: the folder with auth.db goes only after the server,
    // manager and connection objects declared below it.
    QTemporaryDir dir;
    const TRef<ISQLConnection> db = TSimpleAuthManager::CreateLocalAuthDB(dir.filePath(QStringLiteral("auth.db")));
    const auto manager = std::make_shared<TSimpleAuthManager>(db, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
    const TStoredPassword password = TSimpleAuthManager::StorePassword(QStringLiteral("pw"), 10);
    const TRef<ISQLPreparedInsertStatement> insert = db->PrepareInsertStatement(
        QStringLiteral("id"), QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES ('u', :salt, :hash)"));
    insert->SetStringByName(QStringLiteral("salt"), password.Salt);
    insert->SetStringByName(QStringLiteral("hash"), password.Hash);
    const qint64 user = insert->ExecuteInsert();
    // INSERT ... SELECT writes one row per scope in auth_scopes, so three scopes give the user
    // three grants.
    const TRef<ISQLPreparedStatement> grant = db->PrepareStatement(QStringLiteral(
        "INSERT INTO auth_user_scopes (user_id, scope_id, permissions) SELECT :user, id, 'GeneralRead' FROM auth_scopes"));
    grant->SetIntByName(QStringLiteral("user"), user);
    grant->ExecuteUpdatePrepared();
    QString refresh, token;
    // Name and password must match the row inserted above; token then goes into wrk's
    // Authorization header.
    manager->RequestToken(QStringLiteral("u"), QStringLiteral("pw"), refresh, token, QStringLiteral("127.0.0.1"));

    TSimpleRESTHandlers handlers;
    // A constant reply for one path keeps the handler's own work small; other paths get a null
    // storage.
    handlers.JSONAuthenticated = [](const TSimpleRESTRequestContext& iContext, const TRef<IPersistentStorage>&) {
        return iContext.Document == QLatin1String("/status/onair") ? TRef<IPersistentStorage>(CreatePersistentBoolean(false))
                                                                    : TRef<IPersistentStorage>();
    };
    // The server gets the same manager that issued the token, not a second one.
    TSimpleAuthRESTServer server(handlers, [&](TSimpleAuthRESTServer&, std::shared_ptr<TSimpleAuthManager>& oManager) {
        oManager = manager;
    });
    TSimpleRESTServerSettings settings;
    // Port 0 lets the system pick a free port, so the URL is built only after Start.
    settings.Port = 0;
    settings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
    server.Start(settings);
    const QString url = QStringLiteral("http://127.0.0.1:%1/status/onair").arg(server.HTTPPort());

    for (auto _ : state) {
        QProcess wrk;
        wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t4"), QStringLiteral("-c50"), QStringLiteral("-d3s"),
                                          QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token, url});
        // wrk runs for 3 s, so 30 s leaves ample room for its start and summary.
        wrk.waitForFinished(30000);
        const QString output = QString::fromUtf8(wrk.readAllStandardOutput());
        const QRegularExpressionMatch rate = QRegularExpression(QStringLiteral(R"(Requests/sec:\s+([\d.]+))")).match(output);
        // wrk prints this line only if such responses occurred, so no match counts as 0 errors.
        const QRegularExpressionMatch errors =
            QRegularExpression(QStringLiteral(R"(Non-2xx or 3xx responses:\s+(\d+))")).match(output);
        state.counters["requests_per_second"] = rate.captured(1).toDouble();
        state.counters["errors"] = errors.hasMatch() ? errors.captured(1).toDouble() : 0.0;
    }
    server.Stop();
}
// One iteration is a whole wrk run, and a further one would overwrite the counters.
BENCHMARK(BM_RESTStatusWithToken)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
