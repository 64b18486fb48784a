#pragma once

// Runs Debian's cuetools on a sheet written by a test, so the tests check
// that a real CUE reader accepts what we write.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct TCueToolResult
{
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// iProgram with iArguments and the sheet's file name last.
inline TCueToolResult RunCueTool(const QString& iProgram, const QStringList& iArguments, const QStringList& iSheet)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const QString filename = folder.filePath(QStringLiteral("sheet.cue"));
    QFile file(filename);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((iSheet.join(u'\n') + u'\n').toUtf8());
    file.close();

    QProcess process;
    process.start(iProgram, iArguments + QStringList{filename});
    EXPECT_TRUE(process.waitForFinished(30000)) << iProgram.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
