// The run's statistics of what was scheduled, and the decision log.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "Classes/Config/ConfigStringList.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Generator/DBPlaylistGeneratorFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

using GeneratorFormat::Column;
using GeneratorFormat::Time;

// Keeps the decision log and the figures on what a run has scheduled. Log lines go through
// WriteLogLine, which is silent until the log has been opened and again once it is closed. When an
// item is scheduled, its artists, titles and cache entry are stamped with the current slot, in the
// same caches that the constructor filled, so later picks see it as used. At the end
// FlushStatistics writes changed advanced rotation positions back to the folders' configuration;
// the time stamps are not written there.
void TDBPlaylistGenerator::OpenLogFile(const QString& iFileName)
{
    // A log, written line by line as the run goes: a plain stream, not a
    // document, so no atomic save. The folder is made when missing.
    const QFileInfo info(iFileName);
    QDir().mkpath(info.absolutePath());
    fLogFile.setFileName(iFileName);
    if (!fLogFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iFileName, fLogFile.errorString()));
    // Set only after the file is open, so a failed open leaves WriteLogLine silent.
    fLogging = true;
}

// Pads the milliseconds to at least six digits, so 1234 gives "001234" and two spaces. Longer
// values are not cut. The clamp keeps the cast to int in range, which is reached after almost 25
// days.
QByteArray TDBPlaylistGenerator::LogLinePrefix(qint64 iElapsedMs)
{
    return QString::asprintf("%.06d  ", static_cast<int>(std::clamp<qint64>(iElapsedMs, 0, INT_MAX))).toLatin1();
}

void TDBPlaylistGenerator::WriteLogLine(const QString& iText)
{
    if (!fLogging)
        return;
    ++fLogLine;
    QByteArray line = LogLinePrefix(fStartTS.elapsed());
    line += iText.toUtf8();
    line += '\n';
    // The comparison is in bytes of UTF-8, not characters. The file is buffered, so a full disk
    // may show up only at the flush in CloseLogFile.
    if (fLogFile.write(line) != line.size())
        throw EInOutError(QStringLiteral("Cannot write to \"%1\". %2").arg(fLogFile.fileName(), fLogFile.errorString()));
}

void TDBPlaylistGenerator::CloseLogFile()
{
    if (fLogFileClosed)
        return;
    // Marked first, so a second call, such as the destructor's after an explicit one, does nothing
    // even when the first one threw.
    fLogFileClosed = true;
    if (fLogging) {
        fLogging = false;
        // The result is taken before closing and raised afterwards, so the file is closed also
        // when the flush fails.
        const bool flushed = fLogFile.flush();
        fLogFile.close();
        if (!flushed)
            throw EInOutError(QStringLiteral("Cannot write to \"%1\".").arg(fLogFile.fileName()));
    }
}

// Moves a time forward only, so the order in which entries arrive does not matter. A new key is
// stored even with a zero time.
void TDBPlaylistGenerator::UpdateLastUse(QHash<QString, TDateTime>& ioCache, const QString& iKey, TDateTime iTime)
{
    auto it = ioCache.find(iKey);
    if (it == ioCache.end())
        ioCache.insert(iKey, iTime);
    else if (iTime > it.value())
        it.value() = iTime;
}

void TDBPlaylistGenerator::LogLastUseTable(const QHash<QString, TDateTime>& iCache)
{
    // Spares the copying and sorting of all names when there is no log.
    if (!fLogging)
        return;
    QStringList names = iCache.keys();
    std::sort(names.begin(), names.end());
    WriteLogLine(QString());
    WriteLogLine(QStringLiteral("Last use:"));
    WriteLogLine(QString());
    for (const QString& name : std::as_const(names))
        WriteLogLine(Column(name, 40) + QStringLiteral("  ") + Time(iCache.value(name)));
    WriteLogLine(QString());
}

// Counts a scheduled item together with the items nested in it; null is ignored.
void TDBPlaylistGenerator::UpdateItemStatistics(IPlaylistItem* iItem)
{
    if (!iItem)
        return;
    iItem->Traverse([this](IPlaylistItem* iNested) { UpdateSingleItemStatistics(iNested); }, true);
}

// Artist and title times are set for an item from any source, even one without a database ID. Only
// items of this database that are in the item cache go on to the folder lists. The insert calls
// replace whatever time was stored before.
void TDBPlaylistGenerator::UpdateSingleItemStatistics(IPlaylistItem* iItem)
{
    const TDateTime t = fCurrentSlot;
    const auto countArtist = [&](const QString& iArtist) {
        for (const QString& name : ExpandArtistGroups(SplitArtists(iArtist)))
            fArtistCache.insert(name, t);
    };
    const QString artist = iItem->GetArtist();
    if (!artist.isEmpty())
        countArtist(artist);
    if (!fAlternativeArtistAttribute.isEmpty())
        for (const QString& alternative : SplitAlternatives(iItem->GetAttributes()->GetValue(fAlternativeArtistAttribute)))
            countArtist(alternative);
    const QString title = iItem->GetTitle();
    if (!title.isEmpty())
        fTitleCache.insert(NormalizeTitle(title), t);
    if (!fAlternativeTitleAttribute.isEmpty())
        for (const QString& alternative : SplitAlternatives(iItem->GetAttributes()->GetValue(fAlternativeTitleAttribute)))
            fTitleCache.insert(NormalizeTitle(alternative), t);

    const QString id = iItem->GetDatabaseID();
    if (id.isEmpty())
        return;
    // Asked for once, on the first item with an ID, and then reused.
    if (fDatabaseUniqueID.isNull())
        fDatabaseUniqueID = fDBAccess->GetDatabaseUniqueID();
    // The same ID in another database means a different item, so it must not touch this cache.
    if (iItem->GetDatabase() != fDatabaseUniqueID)
        return;
    const auto found = fItemCache.find(id);
    if (found == fItemCache.end())
        return;
    TItemCacheEntry* entry = found->second.get();
    entry->LastUse = t;
    // The least recently used stay in front; the advanced rotation order
    // does not change.
    for (TFolderCacheEntry* folder : std::as_const(entry->InFolders)) {
        const qsizetype index = folder->Items.indexOf(entry);
        // With Items A, B, C and B just scheduled, the list becomes A, C, B. Picks rely on this
        // order to find the least recently used first.
        if (index >= 0)
            folder->Items.move(index, folder->Items.size() - 1);
    }
}

// Runs once per generator. The flag is set only at the end, so after an exception the next call
// starts over and writes the changed folders again.
void TDBPlaylistGenerator::FlushStatistics()
{
    if (fStatisticsFlushed)
        return;
    for (const auto& cache : fFolderCache) {
        // In folder ID order, so a run writes the same way every time.
        QList<TFolderCacheEntry*> folders;
        for (const auto& [id, entry] : cache)
            folders.append(entry.get());
        std::sort(folders.begin(), folders.end(),
                  [](const TFolderCacheEntry* iA, const TFolderCacheEntry* iB) { return iA->ID < iB->ID; });
        for (TFolderCacheEntry* folder : std::as_const(folders)) {
            // Folders in other selection modes, or whose position did not move, cost no request.
            if (folder->SchedulerSettings.SelectionMode != smAdvancedRotation
                || folder->AdvancedRotationNextIndex == folder->OriginalAdvancedRotationNextIndex)
                continue;
            const QString path = QStringLiteral("/folders/%1/config").arg(folder->ID);
            const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
            // The folder's current settings are read first and sent back whole with one value
            // replaced, so its other settings are kept.
            values->LoadMap(fDBAccess->ProcessRequestForStation(QStringLiteral("GET"), path, fStation, nullptr, nullptr,
                                                                nullptr)
                                .Get());
            values->SetValue(QStringLiteral("AdvancedRotationNextIndex"),
                             QString::number(folder->AdvancedRotationNextIndex));
            const TRef<IPersistentObject> upload = values->SaveMap();
            fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), path, fStation, nullptr, upload.Get(), nullptr);
        }
    }
    fStatisticsFlushed = true;
}
