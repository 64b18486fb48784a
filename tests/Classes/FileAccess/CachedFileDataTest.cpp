#include "Classes/FileAccess/CachedFileData.h"

#include "Classes/FileDataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class CachedFileDataTest : public TTempFolderTest
{
protected:
    QTemporaryDir fFolder;
};

TEST_F(CachedFileDataTest, ScrambledCopyReadsBackByteIdenticalAndDiffersOnDisk)
{
    const QString source = fFolder.filePath(QStringLiteral("song.mp3"));
    const QByteArray bytes = RandomBytes(3 * TCachedFileData::cBlockSize + 777, 42);
    WriteFile(source, bytes);
    const TRef<TCachedFileData> data = MakeInstanceObject<TCachedFileData>(&fInstance, source, true, false, false);
    ASSERT_TRUE(data->TempFilename().startsWith(fTemp.path() + QStringLiteral("/Kestrova-")));
    EXPECT_TRUE(data->TempFilename().endsWith(QStringLiteral(".mp3")));
    EXPECT_EQ(data->GetSummary(), QStringLiteral("Source: %1, target: %2").arg(source, data->TempFilename()));
    ASSERT_TRUE(WaitUntil([&] { return data->IsCached(); }));

    EXPECT_EQ(ReadAll(*data), bytes);
    char range[100];
    EXPECT_EQ(data->Read(TCachedFileData::cBlockSize - 50, range, 100), 100);
    EXPECT_EQ(QByteArray(range, 100), bytes.mid(TCachedFileData::cBlockSize - 50, 100));

    QFile copy(data->TempFilename());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray scrambled = copy.readAll();
    ASSERT_EQ(scrambled.size(), bytes.size());
    qsizetype same = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        same += scrambled[i] == bytes[i] ? 1 : 0;
    // Only where a key byte is 0: a few in 256.
    EXPECT_LT(same, bytes.size() / 16);
    EXPECT_EQ(copy.permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
}

TEST_F(CachedFileDataTest, TheTemporaryCopyGoesWithTheData)
{
    const QString source = fFolder.filePath(QStringLiteral("noext"));
    WriteFile(source, RandomBytes(100000, 42));
    QString copy;
    {
        const TRef<TCachedFileData> data = MakeInstanceObject<TCachedFileData>(&fInstance, source, true, false, false);
        copy = data->TempFilename();
        EXPECT_TRUE(copy.endsWith(QStringLiteral(".tmp")));
        ASSERT_TRUE(WaitUntil([&] { return data->IsCached(); }));
        EXPECT_TRUE(QFile::exists(copy));
    }
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(CachedFileDataTest, DestroyingTheDataWhileItCopiesStopsAndDeletesTheCopy)
{
    const QString source = fFolder.filePath(QStringLiteral("long.wav"));
    WriteFile(source, RandomBytes(64 * TCachedFileData::cBlockSize, 42));
    {
        const TRef<TCachedFileData> data = MakeInstanceObject<TCachedFileData>(&fInstance, source, true, false, false);
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(data->TempFilename()) || data->IsCopyFinished(); }));
    }
    EXPECT_TRUE(QDir(fTemp.path()).isEmpty());
}

TEST_F(CachedFileDataTest, AFileGrowingDuringTheCopyIsStillReadFromItsSource)
{
    const QString source = fFolder.filePath(QStringLiteral("growing.wav"));
    const QByteArray bytes = RandomBytes(64 * TCachedFileData::cBlockSize, 42);
    WriteFile(source, bytes);
    const TRef<TCachedFileData> data = MakeInstanceObject<TCachedFileData>(&fInstance, source, true, false, false);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    // The dropped copy's file disappears; reads stay on the source.
    ASSERT_TRUE(WaitUntil([&] { return data->IsCopyFinished(); }));
    EXPECT_FALSE(QFile::exists(data->TempFilename()));
    EXPECT_FALSE(data->IsCached());
    EXPECT_EQ(data->GetSize(), bytes.size());
    EXPECT_EQ(ReadAll(*data), bytes);
}

TEST_F(CachedFileDataTest, MemoryCopyAndDirectReadsGiveTheSourceBytes)
{
    const QString source = fFolder.filePath(QStringLiteral("jingle.mp3"));
    const QByteArray bytes = RandomBytes(2 * TCachedFileData::cBlockSize + 3, 42);
    WriteFile(source, bytes);
    const TRef<TCachedFileData> memory = MakeInstanceObject<TCachedFileData>(&fInstance, source, true, true, false);
    const TRef<TCachedFileData> direct = MakeInstanceObject<TCachedFileData>(&fInstance, source, false, false, true);
    EXPECT_EQ(memory->GetSummary(), QStringLiteral("Source: %1, target: RAM").arg(source));
    ASSERT_TRUE(WaitUntil([&] { return memory->IsCached(); }));
    EXPECT_TRUE(QDir(fTemp.path()).isEmpty());
    EXPECT_EQ(ReadAll(*memory), bytes);
    EXPECT_EQ(ReadAll(*direct), bytes);
    EXPECT_FALSE(direct->IsCached());
}

TEST_F(CachedFileDataTest, AMissingSourceRaises)
{
    EXPECT_THROW(MakeInstanceObject<TCachedFileData>(&fInstance, fFolder.filePath(QStringLiteral("none.mp3")), true,
                                                     false, false),
                 EFOpenError);
}

TEST_F(CachedFileDataTest, ScramblingIsItsOwnInverseAtAnyPosition)
{
    TScrambleKey key{};
    for (int i = 0; i < 256; ++i)
        key[size_t(i)] = quint8(i * 13 + 1);
    QByteArray bytes = RandomBytes(1000, 42);
    const QByteArray original = bytes;
    TCachedFileData::ApplyStreamKey(key, bytes.data(), 600, 1000001);
    TCachedFileData::ApplyStreamKey(key, bytes.data() + 600, 400, 1000601);
    EXPECT_NE(bytes, original);
    TCachedFileData::ApplyStreamKey(key, bytes.data(), 1000, 1000001);
    EXPECT_EQ(bytes, original);
}

} // namespace
