#pragma once

// An Ember+ provider stood in for by tests/Support/FakeEmberProvider.py: it
// listens on 127.0.0.1 (Port()), publishes the tree of a JSON file, answers
// directory requests and value changes, and reports what it received as
// records (see the script). Tests change values with Set, send keep-alive
// requests with KeepAlive, read the provider's own tree with Dump, and wait
// for records with WaitFor, each with a deadline.

#include "Support/PythonTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#ifndef KESTROVA_TEST_DATA_DIR
#error "tests define KESTROVA_TEST_DATA_DIR"
#endif

class TFakeEmberProvider final : public TPythonTestServer
{
public:
    explicit TFakeEmberProvider(const QString& iTreeFile = DefaultTree(), int iBulkParameters = 0)
    {
        QStringList arguments{QStringLiteral("--tree"), iTreeFile};
        if (iBulkParameters > 0)
            arguments += QStringList{QStringLiteral("--parameters"), QString::number(iBulkParameters)};
        QByteArray firstLine;
        if (!StartFile(QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../Support/FakeEmberProvider.py"),
                       arguments, firstLine))
            Fail(QStringLiteral("The fake Ember+ provider did not start: %1 %2")
                     .arg(QString::fromUtf8(firstLine), QString::fromUtf8(ReadStandardError())));
    }

    static QString DefaultTree() { return QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/emberplus/console-tree.json"); }

    void Set(const QString& iIdentifierPath, const QJsonValue& iValue)
    {
        const QJsonObject change{{QStringLiteral("path"), iIdentifierPath}, {QStringLiteral("value"), iValue}};
        WriteLine("set " + QJsonDocument(change).toJson(QJsonDocument::Compact));
    }
    void KeepAlive() { WriteLine("keepalive"); }
    void CloseConnection() { WriteLine("close"); }
    // The provider's own tree, as the script dumps it.
    QJsonArray Dump(int iTimeoutMs = 10000)
    {
        const int before = Count(QStringLiteral("tree"));
        WriteLine("dump");
        if (!WaitFor(QStringLiteral("tree"), before + 1, iTimeoutMs))
            return {};
        return Records(QStringLiteral("tree")).last().value(QStringLiteral("elements")).toArray();
    }

    QList<QJsonObject> Records(const QString& iEvent)
    {
        QMutexLocker lock(&fLock);
        QList<QJsonObject> result;
        for (const QJsonObject& record : fRecords)
            if (record.value(QStringLiteral("event")).toString() == iEvent)
                result.append(record);
        return result;
    }
    int Count(const QString& iEvent) { return int(Records(iEvent).size()); }
    bool WaitFor(const QString& iEvent, int iCount = 1, int iTimeoutMs = 10000)
    {
        ReadRecordsUntil([&] { return Count(iEvent) >= iCount; }, iTimeoutMs);
        return Count(iEvent) >= iCount;
    }
    void Settle(int iMs = 300) { ReadRecordsAfter(iMs); }

protected:
    void OnRecord(const QJsonObject& iRecord) override
    {
        QMutexLocker lock(&fLock);
        fRecords.append(iRecord);
    }

private:
    QMutex fLock;
    QList<QJsonObject> fRecords;
};
