/*
 * Checks a stream that adds a read position to file data addressed by offset: seeks are clamped to
 * the data, and reads wait for the bytes they ask for, then advance by what arrived. The fake file
 * data keeps its bytes in memory and records the waits, so they can be compared. The last test
 * lets a read fail to show that the lock is given back when the exception leaves the stream.
 */
#include "Playlist/Sources/FileDataStream.h"

#include "Foundation/Exceptions.h"
#include "Foundation/Mutex.h"
#include "Playlist/Fakes/FakeMemoryFileData.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

namespace {

QByteArray Numbered(int iCount)
{
    QByteArray result(iCount, '\0');
    for (int index = 0; index < iCount; ++index)
        result[index] = char(index);
    return result;
}

TEST(FileDataStreamTest, SeeksAreClampedAndCountBackFromTheEnd)
{
    struct TRow
    {
        const char* Name;
        qint64 Start;
        qint64 Offset;
        TSeekOrigin Origin;
        qint64 Expected;
    };
    // Offsets from soEnd count backwards: 10 gives 100 - 10 = 90, and -20 gives 120, which is
    // clamped to 100.
    const QList<TRow> rows{
        {"from the end", 0, 10, soEnd, 90},
        {"from the end, zero", 30, 0, soEnd, 100},
        {"past the start from the end", 0, 200, soEnd, 0},
        {"past the end from the end", 0, -20, soEnd, 100},
        {"before the start", 50, -5, soBeginning, 0},
        {"from the start", 50, 42, soBeginning, 42},
        {"forward", 30, 20, soCurrent, 50},
        {"past the end", 30, 500, soCurrent, 100},
        {"back past the start", 30, -31, soCurrent, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IStream> stream = MakeRef<TFileDataStream>(MakeRef<TFakeMemoryFileData>(Numbered(100)));
        ASSERT_EQ(stream->Seek(row.Start, soBeginning), row.Start);
        EXPECT_EQ(stream->Seek(row.Offset, row.Origin), row.Expected);
    }
}

TEST(FileDataStreamTest, ReadsWaitForTheirBytesAndAdvanceByWhatArrived)
{
    const TRef<TFakeMemoryFileData> data = MakeRef<TFakeMemoryFileData>(Numbered(100));
    const TRef<IStream> stream = MakeRef<TFileDataStream>(data);
    EXPECT_EQ(stream->GetSize(), 100);

    QByteArray trailer(8, '\0');
    stream->Seek(8, soEnd);
    EXPECT_EQ(stream->Read(trailer.data(), 8), 8);
    EXPECT_EQ(trailer, Numbered(100).right(8));

    QByteArray buffer(10, '\0');
    stream->Seek(95, soBeginning);
    EXPECT_EQ(stream->Read(buffer.data(), 10), 5);
    EXPECT_EQ(buffer.left(5), Numbered(100).right(5));
    EXPECT_EQ(stream->Seek(0, soCurrent), 100);
    EXPECT_EQ(stream->Read(buffer.data(), 10), 0);
    // A wait names the end of the requested range, not of the data: 92 + 8 = 100, 95 + 10 = 105,
    // and 100 + 10 = 110 although that read returns nothing.
    EXPECT_EQ(data->WaitedFor(), (QList<qint64>{100, 105, 110}));
}

TEST(FileDataStreamTest, AStillGrowingDownloadCanBeSeekedForward)
{
    const TRef<TFakeMemoryFileData> data = MakeRef<TFakeMemoryFileData>(Numbered(100));
    // A size of -1 must not serve as the upper bound, or the seek to 60 would be cut short. The
    // lower bound still holds: 60 - 80 gives 0.
    data->SetReportedSize(-1);
    const TRef<IStream> stream = MakeRef<TFileDataStream>(data);
    EXPECT_EQ(stream->Seek(60, soBeginning), 60);
    EXPECT_EQ(stream->Seek(-80, soCurrent), 0);
}

TEST(FileDataStreamTest, ReadErrorsReachTheCallerAndReleaseTheLock)
{
    const TRef<TFakeMemoryFileData> data = MakeRef<TFakeMemoryFileData>(Numbered(100));
    data->SetFailReads(true);
    const TRef<IStream> stream = MakeRef<TFileDataStream>(data);
    QByteArray buffer(10, '\0');
    EXPECT_THROW(stream->Read(buffer.data(), 10), EInOutError);
    EXPECT_EQ(stream->Seek(0, soCurrent), 0);
    EXPECT_THROW(stream->Unlock(), ELockNotOwned) << "the read left the lock held";

    // The lock nests: two Locks take two Unlocks, and a third Unlock throws.
    stream->Lock();
    stream->Lock();
    stream->Unlock();
    stream->Unlock();
    EXPECT_THROW(stream->Unlock(), ELockNotOwned);
    EXPECT_THROW(MakeRef<TFileDataStream>(TRef<IFileData>()), EAssertionFailed);
}

} // namespace
