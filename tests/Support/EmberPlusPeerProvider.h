#pragma once

// An Ember+ provider of another implementation than ours: the npm package
// node-emberplus run by Node (tests/Support/EmberPlusPeerProvider.js). It
// listens on 127.0.0.1 (Port()), publishes the tree of a JSON file, takes
// the values a consumer sets and reports them as records; tests read its
// own tree with Dump and its keep-alive counts with Stats. The package is
// installed into the build by scripts/emberplus-peer.sh (the CTest fixture
// EmberPlusPeer); Unavailable() gives the reason to skip when it is not.

#include "Support/PythonTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>

#ifndef KESTROVA_TEST_DATA_DIR
#error "tests define KESTROVA_TEST_DATA_DIR"
#endif
#ifndef KESTROVA_EMBERPLUS_PEER_DIR
#error "tests of the Ember+ peer define KESTROVA_EMBERPLUS_PEER_DIR"
#endif

// A peer process that prints one JSON record per line with its "event";
// the records are kept in order.
class TEmberPlusPeerProcess : public TPythonTestServer
{
public:
    QList<QJsonObject> Records(const QString& iEvent) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject& record : fRecords)
            if (record.value(QStringLiteral("event")).toString() == iEvent)
                result.append(record);
        return result;
    }
    int Count(const QString& iEvent) const { return int(Records(iEvent).size()); }
    bool WaitFor(const QString& iEvent, int iCount = 1, int iTimeoutMs = 10000)
    {
        ReadRecordsUntil([&] { return Count(iEvent) >= iCount; }, iTimeoutMs);
        return Count(iEvent) >= iCount;
    }

protected:
    void OnRecord(const QJsonObject& iRecord) override { fRecords.append(iRecord); }

private:
    QList<QJsonObject> fRecords;
};

class TEmberPlusPeerProvider final : public TEmberPlusPeerProcess
{
public:
    explicit TEmberPlusPeerProvider(const QString& iTreeFile = DefaultTree(), int iBulkParameters = 0)
    {
        if (const QString reason = Unavailable(); !reason.isEmpty()) {
            Fail(reason);
            return;
        }
        QStringList arguments{QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../Support/EmberPlusPeerProvider.js"),
                              QStringLiteral("--modules"), PackageDir(), QStringLiteral("--tree"), iTreeFile};
        if (iBulkParameters > 0)
            arguments += QStringList{QStringLiteral("--parameters"), QString::number(iBulkParameters)};
        QByteArray firstLine;
        if (!StartProgram(QStringLiteral("/usr/bin/node"), arguments, firstLine) && Error().isEmpty())
            Fail(QStringLiteral("The node-emberplus provider did not start: %1 %2")
                     .arg(QString::fromUtf8(firstLine), QString::fromUtf8(ReadStandardError())));
    }

    static QString DefaultTree() { return QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/emberplus/console-tree.json"); }
    static QString PackageDir() { return QStringLiteral(KESTROVA_EMBERPLUS_PEER_DIR); }

    // Empty once the package is installed, else why it is not (no registry, no npm).
    static QString Unavailable()
    {
        const QDir dir(PackageDir());
        if (dir.exists(QStringLiteral("node_modules/node-emberplus/package.json")))
            return {};
        QFile failure(dir.filePath(QStringLiteral("install-failed.txt")));
        if (failure.open(QIODevice::ReadOnly))
            return QStringLiteral("node-emberplus is not installed: ") + QString::fromUtf8(failure.read(4096)).trimmed();
        return QStringLiteral("node-emberplus is not installed in %1 (the EmberPlusPeerInstall test, or "
                              "scripts/emberplus-peer.sh %1, installs it)")
            .arg(PackageDir());
    }

    // Installs the package when it is not there yet (for the benchmark, which
    // runs outside CTest's fixtures); the script itself is quick once it is.
    static QString Install()
    {
        QProcess script;
        script.start(QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../../scripts/emberplus-peer.sh"),
                     QStringList{PackageDir()});
        script.waitForFinished(300000);
        return Unavailable();
    }

    // The provider's own tree, in the form FakeEmberProvider.py dumps its.
    QJsonArray Dump(int iTimeoutMs = 10000) { return Ask("dump", "tree", iTimeoutMs).value(QStringLiteral("elements")).toArray(); }
    // Keep-alive counts of the first client: {"keepAliveRequests": {"rx", "tx"}, "keepAliveResponses": ...}.
    QJsonObject Stats(int iTimeoutMs = 10000)
    {
        return Ask("stats", "stats", iTimeoutMs).value(QStringLiteral("clients")).toArray().at(0).toObject();
    }

    // The provider's own change of a parameter's value (identifier path).
    bool Set(const QString& iIdentifierPath, const QJsonValue& iValue, int iTimeoutMs = 10000)
    {
        const int before = Count(QStringLiteral("changed"));
        WriteLine("set " + QJsonDocument(QJsonArray{iIdentifierPath, iValue}).toJson(QJsonDocument::Compact));
        return WaitFor(QStringLiteral("changed"), before + 1, iTimeoutMs);
    }

private:
    QJsonObject Ask(const QByteArray& iCommand, const QString& iEvent, int iTimeoutMs)
    {
        const int before = Count(iEvent);
        WriteLine(iCommand);
        if (!WaitFor(iEvent, before + 1, iTimeoutMs))
            return {};
        return Records(iEvent).last();
    }
};
