#pragma once

// A console stood in for by tests/Support/FakeConsole.py: it listens on
// 127.0.0.1 (Port()) or talks on the peer end of a pseudo-terminal pair,
// reads and writes one of the consoles' framings, and reports what it
// received as records (see the script). Tests script it with Send,
// SendPacket and SendFrame and wait for what arrived with the Wait...
// calls, each with a deadline.
//
// Framings: "dhd-tcp", "dhd-firmware", "dhd-rm3200d", "rm2200d", "sas", and the
// text protocols "lwrp", "lwcp", "wheatnet", "oxygen". A new
// console adds its framing to the script; the driver stays as it is.

#include "Support/PythonTestServer.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#ifndef KESTROVA_TEST_DATA_DIR
#error "tests define KESTROVA_TEST_DATA_DIR"
#endif

class TFakeConsole final : public TPythonTestServer
{
public:
    // On TCP when iSerialDevice is empty, else on that device.
    explicit TFakeConsole(const QString& iFraming, const QString& iSerialDevice = QString())
    {
        QStringList arguments{QStringLiteral("--framing"), iFraming};
        arguments += iSerialDevice.isEmpty() ? QStringList{QStringLiteral("--tcp")}
                                             : QStringList{QStringLiteral("--serial"), iSerialDevice};
        QByteArray firstLine;
        if (!StartFile(ScriptPath(), arguments, firstLine))
            Fail(QStringLiteral("The fake console did not start: %1 %2")
                     .arg(QString::fromUtf8(firstLine), QString::fromUtf8(ReadStandardError())));
    }

    static QString ScriptPath()
    {
        return QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../Support/FakeConsole.py");
    }

    void Send(const QByteArray& iBytes) { WriteLine("send " + iBytes.toHex()); }
    void SendPacket(quint32 iID, const QByteArray& iData)
    {
        WriteLine("packet " + QByteArray::number(iID, 16) + ' ' + iData.toHex());
    }
    void SendFrame(const QByteArray& iData) { WriteLine("frame " + iData.toHex()); }
    // A line of a text protocol, with CR LF.
    void SendLine(const QString& iText) { Send(iText.toUtf8() + "\r\n"); }
    // Ends the current TCP connection; the console accepts the next one.
    void CloseConnection() { WriteLine("close"); }

    struct TPacket
    {
        quint32 ID = 0;
        QByteArray Data;
        friend bool operator==(const TPacket&, const TPacket&) = default;
    };

    QList<QJsonObject> Records(const QString& iEvent = QString())
    {
        QMutexLocker lock(&fLock);
        if (iEvent.isEmpty())
            return fRecords;
        QList<QJsonObject> result;
        for (const QJsonObject& record : fRecords)
            if (record.value(QStringLiteral("event")).toString() == iEvent)
                result.append(record);
        return result;
    }
    // Packets (framings with identifiers) and frames (those without), in order.
    QList<TPacket> Packets()
    {
        QList<TPacket> result;
        for (const QJsonObject& record : Records(QStringLiteral("packet")))
            result.append({quint32(record.value(QStringLiteral("id")).toDouble()),
                           QByteArray::fromHex(record.value(QStringLiteral("data")).toString().toLatin1())});
        return result;
    }
    QList<QByteArray> Frames()
    {
        QList<QByteArray> result;
        for (const QJsonObject& record : Records(QStringLiteral("frame")))
            result.append(QByteArray::fromHex(record.value(QStringLiteral("data")).toString().toLatin1()));
        return result;
    }
    // The messages of a text protocol, in order.
    QStringList Lines()
    {
        QStringList result;
        for (const QJsonObject& record : Records(QStringLiteral("line")))
            result.append(record.value(QStringLiteral("text")).toString());
        return result;
    }
    // Every byte received, over all connections.
    QByteArray ReceivedBytes()
    {
        QByteArray result;
        for (const QJsonObject& record : Records(QStringLiteral("bytes")))
            result += QByteArray::fromHex(record.value(QStringLiteral("hex")).toString().toLatin1());
        return result;
    }
    int Count(const QString& iEvent) { return int(Records(iEvent).size()); }

    // True once iEvent was recorded iCount times; false after iTimeoutMs.
    bool WaitFor(const QString& iEvent, int iCount = 1, int iTimeoutMs = 10000)
    {
        ReadRecordsUntil([&] { return Count(iEvent) >= iCount; }, iTimeoutMs);
        return Count(iEvent) >= iCount;
    }
    bool WaitForPackets(int iCount, int iTimeoutMs = 10000) { return WaitFor(QStringLiteral("packet"), iCount, iTimeoutMs); }
    // Lets records in flight arrive, for checks that nothing more came.
    void Settle(int iMs = 300) { ReadRecordsAfter(iMs); }
    void Forget()
    {
        Settle(0);
        QMutexLocker lock(&fLock);
        fRecords.clear();
    }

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
