#pragma once

// Writes file data to disk and asks real audio readers (ffprobe, sox) what
// they make of it.

#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/FileDataStream.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

// The bytes of iData read through a stream; false when the file could not
// be written.
inline bool WriteFileData(IFileData* iData, const QString& iPath)
{
    QFile file(iPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const TRef<IStream> stream = MakeRef<TFileDataStream>(TRef<IFileData>(iData));
    QByteArray buffer(64 * 1024, '\0');
    for (qint32 count = stream->Read(buffer.data(), qint32(buffer.size())); count > 0;
         count = stream->Read(buffer.data(), qint32(buffer.size()))) {
        if (file.write(buffer.constData(), count) != count)
            return false;
    }
    return true;
}

// The program's standard output, trimmed; empty when it failed.
inline QString RunReader(const QString& iProgram, const QStringList& iArguments)
{
    QProcess process;
    process.start(iProgram, iArguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// ffprobe's key=value lines for the first audio stream.
inline QHash<QString, QString> ProbeStream(const QString& iPath)
{
    const QString output = RunReader(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,sample_rate,channels,duration_ts"),
         QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), iPath});
    QHash<QString, QString> result;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator > 0)
            result.insert(line.left(separator).trimmed(), line.mid(separator + 1).trimmed());
    }
    return result;
}

// sox's view: "<rate> <channels> <samples>".
inline QString SoxInfo(const QString& iPath)
{
    QStringList parts;
    for (const char* option : {"-r", "-c", "-s"})
        parts.append(RunReader(QStringLiteral("sox"), {QStringLiteral("--i"), QString::fromLatin1(option), iPath}));
    return parts.join(QLatin1Char(' '));
}
