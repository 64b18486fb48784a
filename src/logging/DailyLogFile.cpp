/*
 * Turns a log entry into one line of text and appends it to the file of the entry's own date, so
 * an entry handed over after midnight still lands in the file of the day it carries.
 */
#include "logging/DailyLogFile.h"

#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/LogEntryFormats.h"

#include <QDir>

#include <utility>

TDailyLogFile::TDailyLogFile(QString iPrefix) : fPrefix(std::move(iPrefix))
{
}

QString TDailyLogFile::FileNameFor(TDateTime iTimestamp) const
{
    return fPrefix + DateToISO(iTimestamp) + QStringLiteral(".log");
}

void TDailyLogFile::Append(const QString& iFolder, const TSystemLogEntry& iEntry) const
{
    // Built first: an entry that cannot be converted touches no file.
    const QByteArray line = (LogEntryToJSONText(iEntry) + QStringLiteral("\r\n")).toLatin1();
    // Also succeeds when the folder already exists, so it can run for every entry.
    if (!QDir().mkpath(iFolder))
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(iFolder)));
    const QString path = QDir(iFolder).filePath(FileNameFor(iEntry.Timestamp));
    AppendFileBytes(path, line);
}
