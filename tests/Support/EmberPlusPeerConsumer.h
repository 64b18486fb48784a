#pragma once

// An Ember+ consumer of another implementation than ours: the npm package
// node-emberplus run by Node (tests/Support/EmberPlusPeerConsumer.js). It
// connects to a provider on 127.0.0.1, walks to elements by identifier
// path, reads directories, records the value changes it is sent and writes
// values. The package comes from the CTest fixture EmberPlusPeer, as for
// TEmberPlusPeerProvider; Unavailable() there gives the reason to skip.

#include "Support/EmberPlusPeerProvider.h"

#include <QJsonDocument>

class TEmberPlusPeerConsumer final : public TEmberPlusPeerProcess
{
public:
    explicit TEmberPlusPeerConsumer(int iPort)
    {
        if (const QString reason = TEmberPlusPeerProvider::Unavailable(); !reason.isEmpty()) {
            Fail(reason);
            return;
        }
        const QStringList arguments{
            QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../Support/EmberPlusPeerConsumer.js"),
            QStringLiteral("--modules"), TEmberPlusPeerProvider::PackageDir(), QStringLiteral("--port"),
            QString::number(iPort)};
        QByteArray firstLine;
        if (!StartProgram(QStringLiteral("/usr/bin/node"), arguments, firstLine) && Error().isEmpty())
            Fail(QStringLiteral("The node-emberplus consumer did not connect: %1 %2")
                     .arg(QString::fromUtf8(firstLine), QString::fromUtf8(ReadStandardError())));
    }

    // The element record of the identifier path; empty when none came.
    QJsonObject Get(const QString& iIdentifierPath, int iTimeoutMs = 10000)
    {
        return Ask("get " + iIdentifierPath.toUtf8(), "element", iTimeoutMs);
    }
    QJsonObject Directory(const QString& iIdentifierPath, int iTimeoutMs = 10000)
    {
        return Ask("dir " + iIdentifierPath.toUtf8(), "directory", iTimeoutMs);
    }
    void Set(const QString& iIdentifierPath, const QJsonValue& iValue)
    {
        const QByteArray value = QJsonDocument(QJsonArray{iValue}).toJson(QJsonDocument::Compact);
        Ask("set " + iIdentifierPath.toUtf8() + ' ' + value.mid(1, value.size() - 2), "sent", 10000);
    }

    // Reads what arrives for a while (to show that nothing more comes).
    void Settle(int iMs) { ReadRecordsAfter(iMs); }
    QString Errors() const
    {
        QStringList texts;
        for (const QJsonObject& record : Records(QStringLiteral("error")))
            texts.append(record.value(QStringLiteral("text")).toString());
        return texts.join(QStringLiteral("; "));
    }

private:
    QJsonObject Ask(const QByteArray& iCommand, const QString& iEvent, int iTimeoutMs)
    {
        const int before = Count(iEvent);
        const int errorsBefore = Count(QStringLiteral("error"));
        WriteLine(iCommand);
        ReadRecordsUntil([&] { return Count(iEvent) > before || Count(QStringLiteral("error")) > errorsBefore; },
                         iTimeoutMs);
        if (Count(iEvent) <= before)
            return {};
        return Records(iEvent).last();
    }
};
