#include "Classes/FileAccess/CachedHTTPFileData.h"

#include "Classes/FileDataTestSupport.h"
#include "Classes/HTTPTestServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

QByteArray Body(qsizetype iSize)
{
    QByteArray bytes(iSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < iSize; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

using CachedHTTPFileDataTest = TTempFolderTest;

TEST_F(CachedHTTPFileDataTest, AChunkedResponseGoesToATemporaryFileWhateverTheLimit)
{
    const QByteArray body = Body(70000);
    TTestHTTPServer server([&](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (qsizetype offset = 0; offset < body.size(); offset += 30000) {
            const QByteArray chunk = body.mid(offset, 30000);
            answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        TTestHTTPServer::Send(iSocket, answer + "0\r\n\r\n");
    });
    {
        const TRef<TCachedHTTPFileData> data =
            MakeInstanceObject<TCachedHTTPFileData>(&fInstance, server.URL(QStringLiteral("/c.mp3")), qint64(1) << 40);
        data->WaitForPosition(body.size() + 1);
        EXPECT_EQ(data->State(), csReady);
        EXPECT_FALSE(data->IsIncomplete());
        EXPECT_EQ(data->GetSize(), data->GetDownloadPosition());
        EXPECT_EQ(ReadAll(*data), body);
        EXPECT_EQ(TempFileCount(), 1);
        // At the end of a complete download: what is there, without waiting.
        char tail[100];
        EXPECT_EQ(data->Read(body.size() - 10, tail, 100), 10);
    }
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(CachedHTTPFileDataTest, WhereTheBytesGoDependsOnTheAnnouncedLength)
{
    struct TRow
    {
        const char* Name;
        QByteArray Answer;
        qint64 MemoryLimit;
        int TempFiles;
    };
    const QByteArray body = Body(5000);
    const TRow rows[] = {
        {"length within the limit", TTestHTTPServer::Answer("200 OK", body), 5000, 0},
        {"length above the limit", TTestHTTPServer::Answer("200 OK", body), 4999, 1},
        // No length: it may never end, so it goes to disk.
        {"no length", "HTTP/1.0 200 OK\r\n\r\n" + body, qint64(1) << 40, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TTestHTTPServer server([&](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
            TTestHTTPServer::Send(iSocket, row.Answer);
        });
        const TRef<TCachedHTTPFileData> data =
            MakeInstanceObject<TCachedHTTPFileData>(&fInstance, server.URL(QStringLiteral("/f")), row.MemoryLimit);
        data->WaitForPosition(body.size() + 1);
        EXPECT_EQ(ReadAll(*data), body);
        EXPECT_EQ(TempFileCount(), row.TempFiles);
    }
}

TEST_F(CachedHTTPFileDataTest, AnUnfinishedDownloadHasNoSizeAndIsIncomplete)
{
    TTestHTTPServer server([](const TTestHTTPRequest&, TTestHTTPServer& iServer, int iSocket) {
        TTestHTTPServer::Send(iSocket, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + Body(1000));
        iServer.WaitForRelease();
    });
    const TRef<TCachedHTTPFileData> data =
        MakeInstanceObject<TCachedHTTPFileData>(&fInstance, server.URL(QStringLiteral("/slow.mp3")), 0);
    ASSERT_TRUE(WaitUntil([&] { return data->GetDownloadPosition() == 1000; }, 10s));
    EXPECT_EQ(data->GetSize(), -1);
    EXPECT_TRUE(data->IsIncomplete());
    char bytes[10];
    EXPECT_EQ(data->Read(990, bytes, 10), 10);
    EXPECT_EQ(data->GetSummary(), QStringLiteral("CachedHTTPFileData for %1").arg(server.URL(QStringLiteral("/slow.mp3"))));
    // Destroying it ends the transfer (the server is released only after).
}

TEST_F(CachedHTTPFileDataTest, FailuresSurfaceAtTheFirstRead)
{
    int port = 0;
    {
        TTestHTTPServer probe([](const TTestHTTPRequest&, TTestHTTPServer&, int) {});
        port = probe.Port();
    }
    const TRef<TCachedHTTPFileData> unreachable = MakeInstanceObject<TCachedHTTPFileData>(
        &fInstance, QStringLiteral("http://user:hunter2@127.0.0.1:%1/x.mp3").arg(port), 0);
    char byte;
    try {
        unreachable->Read(0, &byte, 1);
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("hunter2")));
    }
    EXPECT_EQ(unreachable->State(), csError);
    EXPECT_FALSE(unreachable->IsIncomplete());
    EXPECT_THROW(unreachable->GetSize(), EMessage);
    EXPECT_EQ(unreachable->GetSummary(), QStringLiteral("CachedHTTPFileData for http://***@127.0.0.1:%1/x.mp3").arg(port));

    TTestHTTPServer missing([](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer("404 Not Found", "gone"));
    });
    const TRef<TCachedHTTPFileData> notFound =
        MakeInstanceObject<TCachedHTTPFileData>(&fInstance, missing.URL(QStringLiteral("/gone.mp3")), 0);
    try {
        notFound->WaitForPosition(1);
        FAIL() << "no error raised";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 404 Not Found"));
    }
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(CachedHTTPFileDataTest, ADownloadStopsAtTheSizeCap)
{
    TTestHTTPServer server([](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        // A stream without end, as a radio stream used as a file.
        QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray chunk = Body(4096);
        for (int i = 0; i < 64; ++i)
            answer += "1000\r\n" + chunk + "\r\n";
        TTestHTTPServer::Send(iSocket, answer);
    });
    const TRef<TCachedHTTPFileData> data =
        MakeInstanceObject<TCachedHTTPFileData>(&fInstance, server.URL(QStringLiteral("/stream")), 0, 100000);
    EXPECT_THROW(data->WaitForPosition(1 << 30), EMessage);
    EXPECT_LE(data->GetDownloadPosition(), 100000);
}

} // namespace
