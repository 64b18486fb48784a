// The plain file data and stream classes: memory blocks, stream file data,
// the stream adapter and the self-deleting temporary file.

#include "Classes/FileAccess/KestrovaStreamAdapter.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/FileAccess/StreamFileData.h"
#include "Classes/FileAccess/TempFileStream.h"

#include "Classes/Fakes/FakeInstanceData.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Pattern(qsizetype iSize)
{
    QByteArray bytes(iSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < iSize; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class FileDataTest : public testing::Test
{
protected:
    TFakeInstanceData fInstance;
};

TEST_F(FileDataTest, MemoryDataGrowsInWholeMiBBlocksAndReadsAcrossThem)
{
    const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
    const QByteArray bytes = Pattern(TMemoryFileData::cChunkSize + 1);
    EXPECT_EQ(data->Append(bytes.constData(), qint32(TMemoryFileData::cChunkSize)), TMemoryFileData::cChunkSize);
    EXPECT_EQ(data->GetSize(), TMemoryFileData::cChunkSize);
    EXPECT_EQ(data->Append(bytes.constData() + TMemoryFileData::cChunkSize, 1), 1);
    EXPECT_EQ(data->GetSize(), 1048577);
    EXPECT_EQ(data->GetDownloadPosition(), 1048577);
    EXPECT_FALSE(data->IsIncomplete());

    // Across the block boundary, both blocks' bytes in order.
    char across[10] = {};
    EXPECT_EQ(data->Read(TMemoryFileData::cChunkSize - 6, across, 10), 7);
    EXPECT_EQ(QByteArray(across, 7), bytes.mid(TMemoryFileData::cChunkSize - 6, 7));

    char tail[10] = {};
    EXPECT_EQ(data->Read(data->GetSize() - 4, tail, 10), 4);
    EXPECT_EQ(QByteArray(tail, 4), bytes.right(4));

    char untouched[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(data->Read(data->GetSize() + 10, untouched, 4), 0);
    EXPECT_EQ(QByteArray(untouched, 4), "abcd");
    EXPECT_EQ(data->GetSummary(), QStringLiteral("MemoryFileData"));
}

TEST_F(FileDataTest, MemoryDataAppendedInOddPiecesReadsBackWhole)
{
    const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
    const QByteArray bytes = Pattern(3 * TMemoryFileData::cChunkSize + 12345);
    for (qsizetype offset = 0; offset < bytes.size(); offset += 700001)
        data->Append(bytes.constData() + offset, qint32(std::min<qsizetype>(700001, bytes.size() - offset)));
    QByteArray back(bytes.size(), '\0');
    EXPECT_EQ(data->Read(0, back.data(), qint32(back.size())), bytes.size());
    EXPECT_EQ(back, bytes);
}

TEST_F(FileDataTest, StreamDataReadsAndAppendsAtTheEnd)
{
    QByteArray storage("0123456789");
    QBuffer buffer(&storage);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    {
        const TRef<TStreamFileData> data = MakeInstanceObject<TStreamFileData>(&fInstance, &buffer, false);
        char bytes[10] = {};
        EXPECT_EQ(data->Read(6, bytes, 10), 4);
        EXPECT_EQ(QByteArray(bytes, 4), "6789");
        EXPECT_EQ(data->Read(20, bytes, 10), 0);
        EXPECT_EQ(data->Append("ab", 2), 2);
        EXPECT_EQ(data->GetSize(), 12);
        EXPECT_EQ(data->GetSummary(), QStringLiteral("StreamFileData"));
    }
    // Not owned: still open after the data went.
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_EQ(storage, "0123456789ab");
}

TEST_F(FileDataTest, TempFileStreamIsDeletedWithTheDataThatOwnsIt)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("Kestrova-test.tmp"));
    {
        std::unique_ptr<TTempFileStream> stream = TTempFileStream::Create(name);
        EXPECT_EQ(QFile::permissions(name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        const TRef<TStreamFileData> data = MakeInstanceObject<TStreamFileData>(&fInstance, stream.release(), true);
        data->Append("abc", 3);
        EXPECT_TRUE(QFile::exists(name));
    }
    EXPECT_FALSE(QFile::exists(name));
}

TEST_F(FileDataTest, TempFileStreamNeverOpensAnExistingFileOrLink)
{
    QTemporaryDir folder;
    const QString victim = folder.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString link = folder.filePath(QStringLiteral("Kestrova-link.tmp"));
    ASSERT_TRUE(QFile::link(victim, link));
    EXPECT_THROW(TTempFileStream::Create(link), EFCreateError);
    EXPECT_THROW(TTempFileStream::Create(victim), EFCreateError);
    // Neither was emptied nor deleted.
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(FileDataTest, StreamAdapterCopiesUntilAShortReadAndClampsSeeks)
{
    class TCountingSource final : public TRefCounted, public IStream
    {
    public:
        explicit TCountingSource(QByteArray iBytes) : fBytes(std::move(iBytes)) {}
        void Lock() override {}
        void Unlock() override {}
        qint64 Seek(qint64, TSeekOrigin) override { return fPosition; }
        qint32 Read(void* iBuffer, qint32 iCount) override
        {
            ++Reads;
            const qint32 count = qint32(std::min<qint64>(iCount, fBytes.size() - fPosition));
            std::memcpy(iBuffer, fBytes.constData() + fPosition, size_t(count));
            fPosition += count;
            return count;
        }
        qint64 GetSize() const override { return fBytes.size(); }
        int Reads = 0;

    private:
        QByteArray fBytes;
        qint64 fPosition = 0;
    };

    QByteArray storage("head");
    auto* buffer = new QBuffer(&storage);
    ASSERT_TRUE(buffer->open(QIODevice::ReadWrite));
    const TRef<TKestrovaStreamAdapter> adapter = MakeRef<TKestrovaStreamAdapter>(buffer, true);
    const QByteArray source = Pattern(2 * TKestrovaStreamAdapter::cCopyBlockSize);
    const TRef<TCountingSource> counting = MakeRef<TCountingSource>(source);
    adapter->CopyFrom(counting.Get());
    // Exactly 2 MiB: the third read returns 0 and ends the copy.
    EXPECT_EQ(counting->Reads, 3);
    EXPECT_EQ(adapter->GetSize(), 4 + source.size());
    EXPECT_EQ(storage.mid(4), source);

    EXPECT_EQ(adapter->Seek(-5, soBeginning), 0);
    EXPECT_EQ(adapter->Seek(2, soEnd), adapter->GetSize() - 2);
    EXPECT_EQ(adapter->Seek(10, soCurrent), adapter->GetSize());
    adapter->Seek(0, soBeginning);
    EXPECT_EQ(adapter->Write("HE", 2), 2);
    char bytes[2] = {};
    EXPECT_EQ(adapter->Read(bytes, 2), 2);
    EXPECT_EQ(QByteArray(bytes, 2), "ad");
    EXPECT_EQ(storage.left(4), "HEad");
}

} // namespace
