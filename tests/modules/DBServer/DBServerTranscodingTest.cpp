// Transcoded delivery: chunked audio as the encoder makes it, which ffprobe
// reads; the cache copy served with its length; a touched source
// transcoded again; a cache copy that cannot be completed never served.

#include "modules/DBServer/DBServerTestHost.h"

#include "DB/Support/TestDatabases.h"
#include "Support/ExternalProcess.h"
#include "Support/SmallTmpfs.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ffprobe's format name and duration of a file.
std::pair<QString, double> Probe(const QString& iFilename)
{
    // With "nw=1" ffprobe prints bare "key=value" lines without section marks, which is what the
    // loop below relies on.
    const TProcessResult probe = RunExternal(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("format=format_name,duration"), QStringLiteral("-of"), QStringLiteral("default=nw=1"), iFilename});
    QString format;
    double duration = 0;
    // The offsets 12 and 9 are the lengths of "format_name=" and "duration=", so "format_name=mp3"
    // gives "mp3". If ffprobe cannot read the file, neither line appears and the result is an
    // empty format and a duration of 0.
    for (const QByteArray& line : probe.Output.split('\n')) {
        if (line.startsWith("format_name="))
            format = QString::fromLatin1(line.mid(12));
        if (line.startsWith("duration="))
            duration = line.mid(9).toDouble();
    }
    return {format, duration};
}

// The cache copy is made after the last chunk went out: waited for.
bool WaitFor(const std::function<bool()>& iCondition)
{
    // The condition is tested before the deadline, so one that already holds returns at once
    // without a sleep. Otherwise it is tried about every 20 ms for up to 30 seconds.
    QDeadlineTimer deadline(30000);
    while (!iCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class DBServerTranscodingTest : public ::testing::Test
{
protected:
    // Done here and not in a constructor because ASSERT_TRUE returns from the function, which a
    // constructor does not allow. The server is not started yet: each test first chooses its cache
    // folder through EnableHigh.
    void SetUp() override
    {
        fServed = std::make_unique<TServedLibrary>(fProgram, seSQLite);
        fSource = fServed->StorageFolder() + QStringLiteral("tone.wav");
        ASSERT_TRUE(MakeTone(fSource, 10));
    }

    void EnableHigh(const QString& iCacheFolder)
    {
        // A copy is changed and handed back before Start, so the slot is already set to MP3 at 128
        // kbit/s when the first request comes in.
        TDBServerTranscodeSettings high = fServed->Slot().GetTranscodeSettings(apHigh);
        high.Enabled = true;
        high.CacheFolder = iCacheFolder;
        high.FileEncoderSettings->SetAudioFormat(effMP3);
        high.FileEncoderSettings->SetBitrate(128);
        fServed->Slot().SetTranscodeSettings(apHigh, high);
        fServed->Start();
        ASSERT_NE(fServed->Port(), 0);
    }

    // The body also goes to iOutput.
    TCurlReply Get(const QString& iQuality, const QString& iOutput)
    {
        const TCurlReply reply = fServed->CurlAs(
            TServedLibrary::cManager, {fServed->URL(QStringLiteral("/api/v1/storages/1/files/tone.wav?quality=") + iQuality)});
        // The file is closed when the function returns, so its full size is on disk before a test
        // measures or probes it.
        QFile output(iOutput);
        EXPECT_TRUE(output.open(QIODevice::WriteOnly));
        output.write(reply.Body);
        return reply;
    }

    TTestProgram fProgram;
    std::unique_ptr<TServedLibrary> fServed;
    QString fSource;
    QTemporaryDir fWork;
};

TEST_F(DBServerTranscodingTest, HighComesChunkedThenFromTheCacheUntilTheSourceChanges)
{
    const QString cache = fWork.filePath(QStringLiteral("cache"));
    // The folder is created up front and empty, so any file found in it later was put there by the
    // server.
    QDir().mkpath(cache);
    EnableHigh(cache);

    const QString first = fWork.filePath(QStringLiteral("first.mp3"));
    const TCurlReply transcoded = Get(QStringLiteral("HIGH"), first);
    ASSERT_EQ(transcoded.Status, 200) << transcoded.Errors.toStdString();
    // The length is unknown while the encoder is still running, hence chunks and no content
    // length.
    EXPECT_EQ(transcoded.Header("transfer-encoding"), "chunked");
    EXPECT_TRUE(transcoded.Header("content-length").isEmpty());
    EXPECT_EQ(transcoded.Header("content-type"), "audio/mpeg");
    const auto [format, duration] = Probe(first);
    EXPECT_EQ(format, QStringLiteral("mp3"));
    // MP3 holds whole frames and encoders add some padding, so the duration is compared with a
    // tolerance.
    EXPECT_NEAR(duration, 10.0, 0.2);
    // The client can have its whole reply before the copy is in place; asking again without this
    // wait could start a second conversion.
    ASSERT_TRUE(WaitFor([&] { return !QDir(cache).entryList(QDir::Files).isEmpty(); }))
        << fServed->Log().join(u'\n').toStdString();
    const QStringList cached = QDir(cache).entryList(QDir::Files);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_TRUE(cached.first().endsWith(QStringLiteral(".mp3")));

    const QString second = fWork.filePath(QStringLiteral("second.mp3"));
    // Written in lower case after "HIGH" above: the quality is matched in any case, and both
    // spellings lead to the same copy.
    const TCurlReply fromCache = Get(QStringLiteral("high"), second);
    EXPECT_EQ(fromCache.Status, 200);
    EXPECT_TRUE(fromCache.Header("transfer-encoding").isEmpty());
    // A finished file has a known size, so the reply now carries a length. That it equals the
    // first download shows the copy to be complete.
    EXPECT_EQ(fromCache.Header("content-length").toLongLong(), QFileInfo(second).size());
    EXPECT_EQ(QFileInfo(second).size(), QFileInfo(first).size());

    // A source newer than the copy is converted again, and the copy replaced.
    const QDateTime copied = QFileInfo(cache + u'/' + cached.first()).lastModified();
    // Waits until the clock has passed the copy's time, so that the time given to the source below
    // is strictly newer and not equal.
    ASSERT_TRUE(WaitFor([&] { return QDateTime::currentDateTime() > copied; }));
    QFile source(fSource);
    // ReadWrite keeps the content, where WriteOnly alone would empty the file. Only the time
    // changes, so a new conversion can be put down to the time alone.
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    source.close();
    const TCurlReply again = Get(QStringLiteral("High"), fWork.filePath(QStringLiteral("third.mp3")));
    EXPECT_EQ(again.Header("transfer-encoding"), "chunked");
    // The new copy takes the old one's name, so its time overtaking the source's tells that it was
    // replaced. The count below confirms that no second file was left beside it.
    EXPECT_TRUE(WaitFor([&] {
        return QFileInfo(cache + u'/' + cached.first()).lastModified() > QFileInfo(fSource).lastModified();
    }));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
}

TEST_F(DBServerTranscodingTest, AQualityThatIsNoKeyOrNotEnabledServesTheSource)
{
    EnableHigh(QString());
    // "nonsense" names no quality, while "low" is a real one that nobody enabled. Both must bring
    // the WAV itself, recognised by its exact size.
    for (const char* quality : {"nonsense", "low"}) {
        SCOPED_TRACE(quality);
        const QString output = fWork.filePath(QLatin1String(quality));
        const TCurlReply reply = Get(QLatin1String(quality), output);
        EXPECT_EQ(reply.Status, 200);
        EXPECT_EQ(reply.Header("content-length").toLongLong(), QFileInfo(fSource).size());
        EXPECT_TRUE(reply.Header("content-disposition").isEmpty());
        EXPECT_EQ(QFileInfo(output).size(), QFileInfo(fSource).size());
    }
}

// A copy the disk cannot take leaves no cache file: the next request
// converts again instead of serving a cut file as complete.
TEST_F(DBServerTranscodingTest, ACacheCopyThatFailsLeavesNothingToServe)
{
    // The file system is meant to be too small for the copy: 10 seconds at 128 kbit/s come to
    // about 160000 bytes, against 64 * 1024 = 65536.
    TSmallTmpfs small(64);
    // Where such a file system cannot be mounted, the test is skipped with the reason and does not
    // count as a failure.
    if (!small.IsMounted())
        GTEST_SKIP() << small.Reason();
    EnableHigh(small.FilePath(QString()));
    const TCurlReply first = Get(QStringLiteral("high"), fWork.filePath(QStringLiteral("first.mp3")));
    EXPECT_EQ(first.Status, 200);
    EXPECT_EQ(first.Header("transfer-encoding"), "chunked");
    // The log line is the signal that the copy was tried and failed. Looking at the folder earlier
    // could find it empty just because copying had not begun.
    EXPECT_TRUE(WaitFor([&] { return !fServed->Log().filter(QStringLiteral("Error copying temporary file")).isEmpty(); }))
        << fServed->Log().join(u'\n').toStdString();
    // Hidden files are listed too, so a partial copy under a dotted name would also be noticed.
    EXPECT_TRUE(QDir(small.FilePath(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    const TCurlReply second = Get(QStringLiteral("high"), fWork.filePath(QStringLiteral("second.mp3")));
    EXPECT_EQ(second.Header("transfer-encoding"), "chunked");
    // More bytes than the small file system can hold, so this reply cannot have come from a cut
    // copy stored there.
    EXPECT_GT(QFileInfo(fWork.filePath(QStringLiteral("second.mp3"))).size(), 64 * 1024);
}

} // namespace
