#pragma once

// Byte-exact file access for tests that compare what was written on disk.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

inline QByteArray ReadTestFile(const QString& iFilename)
{
    QFile file(iFilename);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << iFilename.toStdString();
    return file.readAll();
}

// Creates missing folders on the way.
inline void WriteTestFile(const QString& iFilename, const QByteArray& iBytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(iFilename).absolutePath())) << iFilename.toStdString();
    QFile file(iFilename);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << iFilename.toStdString();
    ASSERT_EQ(file.write(iBytes), iBytes.size());
}
