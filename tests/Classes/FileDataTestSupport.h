#pragma once

// Helpers for tests of file data objects: test files written and read back
// whole, waiting for a background copy or download, and a fixture whose
// instance keeps its temporary files in a folder of its own.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The same bytes for the same seed.
inline QByteArray RandomBytes(qsizetype iSize, quint32 iSeed = 1)
{
    QByteArray bytes(iSize, Qt::Uninitialized);
    QRandomGenerator generator(iSeed);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Makes the folder when it is missing.
inline void WriteFile(const QString& iName, const QByteArray& iBytes)
{
    QDir().mkpath(QFileInfo(iName).absolutePath());
    QFile file(iName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(iBytes), iBytes.size());
}

inline QByteArray ReadAll(IFileData& iData)
{
    QByteArray bytes(iData.GetSize(), '\0');
    EXPECT_EQ(iData.Read(0, bytes.data(), qint32(bytes.size())), bytes.size());
    return bytes;
}

template <class F>
bool WaitUntil(F&& iCondition, std::chrono::milliseconds iTimeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + iTimeout;
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TTempFolderTest : public testing::Test
{
protected:
    void SetUp() override { fInstance.SetTempFolder(fTemp.path()); }

    int TempFileCount() const { return int(QDir(fTemp.path()).entryList(QDir::Files).size()); }

    QTemporaryDir fTemp;
    TFakeInstanceData fInstance;
};
