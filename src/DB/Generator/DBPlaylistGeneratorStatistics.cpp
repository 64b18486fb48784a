// The run's statistics of what was scheduled, and the decision log.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "DB/DBExceptions.h"

// SCAFFOLD: to be written.
void TDBPlaylistGenerator::OpenLogFile(const QString&) {}
void TDBPlaylistGenerator::UpdateItemStatistics(IPlaylistItem*) {}
void TDBPlaylistGenerator::UpdateSingleItemStatistics(IPlaylistItem*) {}
void TDBPlaylistGenerator::UpdateLastUse(QHash<QString, TDateTime>& ioCache, const QString& iKey, TDateTime iTime)
{
    auto it = ioCache.find(iKey);
    if (it == ioCache.end())
        ioCache.insert(iKey, iTime);
    else if (iTime > it.value())
        it.value() = iTime;
}
void TDBPlaylistGenerator::LogLastUseTable(const QHash<QString, TDateTime>&) {}
void TDBPlaylistGenerator::FlushStatistics() { fStatisticsFlushed = true; }
void TDBPlaylistGenerator::CloseLogFile() { fLogFileClosed = true; }
void TDBPlaylistGenerator::WriteLogLine(const QString&) { ++fLogLine; }
