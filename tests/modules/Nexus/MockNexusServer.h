#pragma once

// The mock Nexus server of MockNexusServer.py beside this file, and what it
// recorded of each request.

#include "Support/PythonTestServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

struct TNexusServerRequest
{
    QString Command;
    QString Station;
    QString Token;
    QString Authorization;
    QString ContentType;
    bool WellFormed = false;
    QByteArray Body;
};

class TMockNexusServer final : public TPythonTestServer
{
public:
    // iQuiet: no records (benchmarks).
    explicit TMockNexusServer(bool iQuiet = false)
    {
        QByteArray line;
        const QString script = QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../modules/Nexus/MockNexusServer.py");
        if (!StartFile(script, iQuiet ? QStringList{QStringLiteral("quiet")} : QStringList{}, line) && Error().isEmpty())
            Fail(QStringLiteral("the mock Nexus server did not start: %1 %2")
                     .arg(QString::fromUtf8(line), QString::fromUtf8(ReadStandardError())));
    }

    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/nexus").arg(Port()); }

    // Replaces the scenario; waits until the server took it.
    void SetScenario(const QJsonObject& iScenario) { Send("scenario", iScenario); }
    // Replaces the scenario's top-level keys given.
    void Merge(const QJsonObject& iKeys) { Send("merge", iKeys); }

    // Every request recorded so far.
    QList<TNexusServerRequest> Requests()
    {
        ReadRecordsAfter(0);
        return fRequests;
    }
    QList<TNexusServerRequest> WaitForRequests(int iCount)
    {
        ReadRecordsUntil([&] { return fRequests.size() >= iCount; }, 10000);
        return fRequests;
    }
    void ClearRequests()
    {
        ReadRecordsAfter(0);
        fRequests.clear();
    }

private:
    void Send(const char* iWord, const QJsonObject& iData)
    {
        const int expected = ++fSent;
        WriteLine(QByteArray(iWord) + ' ' + QJsonDocument(iData).toJson(QJsonDocument::Compact));
        ReadRecordsUntil([&] { return fAcked >= expected; }, 10000);
    }

    void OnRecord(const QJsonObject& iRecord) override
    {
        if (iRecord.contains(QStringLiteral("ack"))) {
            fAcked = iRecord.value(QStringLiteral("ack")).toInt();
            return;
        }
        TNexusServerRequest request;
        request.Command = iRecord.value(QStringLiteral("command")).toString();
        request.Station = iRecord.value(QStringLiteral("station")).toString();
        request.Token = iRecord.value(QStringLiteral("token")).toString();
        request.Authorization = iRecord.value(QStringLiteral("authorization")).toString();
        request.ContentType = iRecord.value(QStringLiteral("contentType")).toString();
        request.WellFormed = iRecord.value(QStringLiteral("valid")).toBool();
        request.Body = QByteArray::fromBase64(iRecord.value(QStringLiteral("body")).toString().toLatin1());
        fRequests.append(request);
    }

    int fSent = 0;
    int fAcked = 0;
    QList<TNexusServerRequest> fRequests;
};
