/*
 * Writes a test's songs, folders, settings and past schedules as rows into a library database,
 * then runs a generator over that same database. A test usually fills the rows first, then calls
 * Generator(), then Pick() or PickAndCount(), and reads the outcome from the pick result, the
 * generator's caches, the decision log or the database. Rows must be there before the generator or
 * folder load that reads them, because loaded data stays cached in the generator. The static
 * accessor struct reaches the generator's private members, so the tests can set the current slot,
 * count an item and look at cached entries directly.
 */
#pragma once

// A playlist generator over a real library on one test engine, for the
// folder picks and the run's statistics: short ways to add songs, folders,
// folder and database settings, past schedules and restrictions, and a
// view of the generator's caches.

#include "DB/BaseSQLDBAccess.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

// The tests' view of the generator's caches and helpers.
struct TDBPlaylistGeneratorTestAccess
{
    // The entry belongs to the generator's cache, so the pointer is borrowed and must not outlive
    // the generator. Asking again with the same folder and recursion gives the same entry.
    static TFolderCacheEntry* Load(TDBPlaylistGenerator& iGenerator, const QString& iFolder, bool iRecursive = false,
                                   IProgressIndicator* iProgress = nullptr)
    {
        return iGenerator.DoLoadFolder(iFolder, iRecursive, iProgress);
    }
    static void SetSlot(TDBPlaylistGenerator& iGenerator, TDateTime iSlot) { iGenerator.fCurrentSlot = iSlot; }
    // No time is passed here: the item is recorded at the generator's current slot, so call
    // SetSlot first when the slot matters.
    static void Count(TDBPlaylistGenerator& iGenerator, IPlaylistItem* iItem) { iGenerator.UpdateItemStatistics(iItem); }
    static QStringList Split(const TDBPlaylistGenerator& iGenerator, const QString& iText)
    {
        return iGenerator.SplitArtists(iText);
    }
    static QStringList Expand(const TDBPlaylistGenerator& iGenerator, const QStringList& iNames)
    {
        return iGenerator.ExpandArtistGroups(iNames);
    }
    // The folder holding the item must have been loaded before, since Entry finds only cached
    // items. The artist groups are prepared first because the calculation works on the prepared
    // entry. The pair is the track share and the total, and the total includes the track share: a
    // song used one hour earlier gives {4, 7} with the default settings.
    static std::pair<int, int> Penalty(TDBPlaylistGenerator& iGenerator, const QString& iID, TDateTime iSlot,
                                       const TDBSchedulerSettings& iSettings = {})
    {
        TItemCacheEntry* entry = Entry(iGenerator, iID);
        iGenerator.PrepareArtistGroups(entry);
        int track = 0;
        int total = 0;
        iGenerator.CalculateSeparationPenalty(entry, iSettings, iSlot, track, total);
        return {track, total};
    }
    // Looks up without inserting, so asking for an item that was never loaded gives nullptr and
    // leaves the cache as it was.
    static TItemCacheEntry* Entry(TDBPlaylistGenerator& iGenerator, const QString& iID)
    {
        const auto found = iGenerator.fItemCache.find(iID);
        return found == iGenerator.fItemCache.end() ? nullptr : found->second.get();
    }
    static const QHash<QString, TDateTime>& Artists(const TDBPlaylistGenerator& iGenerator)
    {
        return iGenerator.fArtistCache;
    }
    static const QHash<QString, TDateTime>& Titles(const TDBPlaylistGenerator& iGenerator)
    {
        return iGenerator.fTitleCache;
    }
    static const TDBSchedulerSettings& Defaults(const TDBPlaylistGenerator& iGenerator)
    {
        return iGenerator.fDefaultSchedulerSettings;
    }
    static QByteArray Prefix(qint64 iElapsedMs) { return TDBPlaylistGenerator::LogLinePrefix(iElapsedMs); }
    static IAdBlockScheduler* AdScheduler(const TDBPlaylistGenerator& iGenerator)
    {
        return iGenerator.fAdScheduler.Get();
    }
    static bool Flushed(const TDBPlaylistGenerator& iGenerator) { return iGenerator.fStatisticsFlushed; }
    static QStringList Separators(const TDBPlaylistGenerator& iGenerator) { return iGenerator.fArtistSeparators; }
    static QString Opener(const TDBPlaylistGenerator& iGenerator) { return iGenerator.fOpenerAttribute; }
    static QString Closer(const TDBPlaylistGenerator& iGenerator) { return iGenerator.fCloserAttribute; }
    static TRef<IPlaylistItem> ErrorItem(TDBPlaylistGenerator& iGenerator, const QString& iMessage,
                                         const QString& iDetail)
    {
        return iGenerator.CreateErrorItem(iMessage, iDetail);
    }
};

using TGenAccess = TDBPlaylistGeneratorTestAccess;

// What a pick gave.
struct TPickResult
{
    // False does not mean that Item is empty: a failed pick hands back an error item whose title
    // is the message.
    bool Ok = false;
    TRef<IPlaylistItem> Item;
    TRef<IPlaylistItem> Opener;
    TRef<IPlaylistItem> Closer;

    QString Title() const { return Item ? Item->GetTitle() : QString(); }
    QString ID() const { return Item ? Item->GetDatabaseID() : QString(); }
};

// What one pick asks for besides the folder.
struct TPickRequest
{
    // The defaults ask for nothing special: pitUnknown accepts any type and a duration limit of 0
    // means no limit on that side.
    bool Recursive = false;
    TPlaylistItemType ItemType = pitUnknown;
    QStringList Attributes; // name=value conditions
    TSoftAttributeFilterArray SoftFilters;
    QString Artist;
    bool ForceArtist = false;
    double MinDuration = 0;
    double MaxDuration = 0;
    // A missing slot and a zero slot differ: missing falls back to the fixture's Monday 10:00,
    // while an explicit TDateTime() reaches the generator as slot zero, which turns the
    // restrictions off.
    std::optional<TDateTime> Slot; // the fixture's slot when not given
};

// Not derived from a gtest class, so a test class can inherit it next to ::testing::Test and the
// property test can create several libraries within one test.
class TGeneratorSelectionFixture
{
public:
    explicit TGeneratorSelectionFixture(TSQLEngine iEngine)
        : fLibrary(iEngine)
    {
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("genlib"));
    }

    // Monday 2026-03-02 10:00, the slot of most picks.
    // Whole hours from there, exactly as the database gives such times back.
    static TDateTime Slot(int iHourOffset = 0)
    {
        // The calendar arithmetic carries over days, so Slot(-30) is 2026-03-01 04:00 and Slot(14)
        // is Tuesday 0:00. Encoding from whole parts, instead of adding fractions of a day to a
        // TDateTime, keeps rounding errors out, and the tests rely on that when they compare slots
        // for equality.
        const QDateTime slot = QDateTime(QDate(2026, 3, 2), QTime(10, 0)).addSecs(qint64(iHourOffset) * 3600);
        TDateTimeParts parts{slot.date().year(), slot.date().month(), slot.date().day(), slot.time().hour(), 0, 0, 0};
        return TDateTime::Encode(parts);
    }
    // SQL literals here use a space between date and time where the ISO text has a T.
    static QString SQLTime(TDateTime iValue) { return DateTimeToISO(iValue).replace(u'T', u' '); }

    TTestItemLibrary& Library() { return fLibrary; }
    IInstanceData* Instance() { return &fLibrary.Environment().Instance(); }

    // Created on the first call and then shared by the generators this fixture makes. It uses the
    // library's own connection string, so it reads the rows that the helpers write through
    // fLibrary.
    TRef<IDBAccess> Access()
    {
        if (!fAccess) {
            TDBAccessConfig config;
            config.DefaultStation = QStringLiteral("1");
            TSQLDBBackendSettings settings;
            settings.ServerType = fLibrary.ServerType();
            settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
            fAccess = TRef<IDBAccess>(TBaseSQLDBAccess::Create(Instance(), true, settings,
                                                               fLibrary.Database().ConnectionString(), config)
                                          .Get());
        }
        return fAccess;
    }

    qint32 Folder(const QString& iName, qint32 iParent = 0) { return fLibrary.AddFolder(iName, iParent); }

    // A file item in iFolder (0: none) with attributes ("name=value").
    qint32 Song(const QString& iArtist, const QString& iTitle, qint32 iFolder, const QStringList& iAttributes = {},
                TPlaylistItemType iType = pitMusic, double iDuration = 180)
    {
        const TRef<IPlaylistItem> item = fLibrary.FileItem(iArtist, iTitle);
        {
            // The inner block ends the update before the item is added, so the item is stored in
            // its finished state.
            const TUpdateScope update(*item);
            item->SetItemType(iType);
            item->SetDuration(iDuration);
            for (const QString& line : iAttributes)
                item->GetAttributes()->Add(line);
        }
        // The item needs its database ID before it can be linked, so adding comes first. With
        // folder 0 it stays in the library without a folder, as an opener needs that must not be
        // picked itself.
        const qint32 id = fLibrary.Add(item.Get());
        if (iFolder > 0)
            fLibrary.Link(id, iFolder);
        return id;
    }

    // A plain insert: to change a setting that already has a row, a test deletes the old row
    // first. Name and value go into one arg() call, so a percent sign in the name is not taken for
    // a placeholder of the next replacement.
    void FolderConfig(qint32 iFolder, const QString& iName, const QString& iValue)
    {
        fLibrary.Database().Execute(
            QStringLiteral("INSERT INTO folder_config (folder, station, name, value) VALUES (%1, 1, '%2', '%3')")
                .arg(iFolder)
                .arg(iName, iValue));
    }
    QString StoredFolderConfig(qint32 iFolder, const QString& iName)
    {
        const TRef<ISQLPreparedStatement> select = fLibrary.Database().Raw().PrepareStatement(
            QStringLiteral("SELECT value FROM folder_config WHERE folder=%1 AND station=1 AND name='%2'")
                .arg(iFolder)
                .arg(iName));
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        return rows->Next() ? rows->GetString(1) : QStringLiteral("<none>");
    }
    // Separators, groups and attribute names are read while the generator is constructed, so set
    // them before calling Generator().
    void Config(const QString& iName, const QString& iValue) { fLibrary.Database().SetConfigValue(iName, iValue); }
    // A station's value wins over the database-wide one of the same name, as the opener attribute
    // test shows.
    void StationConfig(const QString& iName, const QString& iValue)
    {
        fLibrary.Database().Execute(
            QStringLiteral("INSERT INTO station_config (station, name, value) VALUES (1, '%1', '%2')").arg(iName, iValue));
    }

    // The item stands in the stored playlist of the slot.
    void Scheduled(qint32 iItem, TDateTime iSlot)
    {
        // The position grows over the whole fixture, so two rows in the same slot still differ,
        // even when they name the same item.
        fLibrary.Database().Execute(QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES "
                                                   "(1, 0, '%1', %2, %3)")
                                        .arg(SQLTime(iSlot))
                                        .arg(++fPosition)
                                        .arg(iItem));
    }
    // iHours: 168 characters "0"/"1", Monday 0:00 first; empty for all.
    void Restrict(qint32 iItem, const QString& iHours, std::optional<TDateTime> iNotBefore = {},
                  std::optional<TDateTime> iNotAfter = {})
    {
        // A limit that is not given becomes SQL NULL, without quotes, which leaves that side open.
        // The quotes are part of the inserted text for this reason and do not stand in the
        // statement.
        fLibrary.Database().Execute(
            QStringLiteral("INSERT INTO item_restrictions (item, station, hours, not_before, not_after) VALUES "
                           "(%1, 1, %2, %3, %4)")
                .arg(iItem)
                .arg(iHours.isEmpty() ? QStringLiteral("NULL") : u'\'' + iHours + u'\'',
                     iNotBefore ? u'\'' + SQLTime(*iNotBefore) + u'\'' : QStringLiteral("NULL"),
                     iNotAfter ? u'\'' + SQLTime(*iNotAfter) + u'\'' : QStringLiteral("NULL")));
    }
    // Every hour allowed but iDay (1 Monday) at iHour.
    static QString AllHoursBut(int iDay, int iHour)
    {
        // The index is the day's offset times 24 plus the hour: AllHoursBut(1, 10) clears
        // character 10, and day 7 at hour 23 would clear character 167, the last one.
        QString hours(168, u'1');
        hours[(iDay - 1) * 24 + iHour] = u'0';
        return hours;
    }

    TRef<TDBPlaylistGenerator> Generator(std::optional<quint32> iSeed = 1, const QString& iLogFile = {},
                                         TDateTime iReferenceSlot = Slot())
    {
        // Each call gives a generator with empty folder caches that reads the stored schedules
        // anew, while the database access is shared. A test that changed rows therefore takes a
        // new generator to see them.
        const TRef<TDBPlaylistGenerator> generator =
            MakeRef<TDBPlaylistGenerator>(Instance(), Access().Get(), QStringLiteral("1"), iReferenceSlot,
                                          TDBSeasonConfigArray{}, iLogFile);
        if (iSeed)
            generator->SetRandomSeed(*iSeed);
        // The picks are called directly here, so the current slot that the statistics use has to
        // be set by hand.
        TGenAccess::SetSlot(*generator, iReferenceSlot);
        return generator;
    }

    static TPickResult Pick(TDBPlaylistGenerator& iGenerator, qint32 iFolder, const TPickRequest& iRequest = {})
    {
        // The result starts empty on each call, so no opener or closer of an earlier pick can show
        // through. Nothing is asserted here; the caller decides whether a failed pick is expected.
        TPickResult result;
        const TRef<IStrings> attributes = MakeRef<TStringsAdapter>(iRequest.Attributes);
        result.Ok = iGenerator.PickFromFolder(QString::number(iFolder), iRequest.Recursive, iRequest.ItemType,
                                              attributes.Get(), iRequest.SoftFilters, iRequest.Artist,
                                              iRequest.ForceArtist, iRequest.MinDuration, iRequest.MaxDuration,
                                              iRequest.Slot.value_or(Slot()), result.Item, result.Opener,
                                              result.Closer, nullptr);
        return result;
    }
    // A pick counted in the statistics at iSlot, as the passes count it.
    static TPickResult PickAndCount(TDBPlaylistGenerator& iGenerator, qint32 iFolder, TDateTime iSlot,
                                    TPickRequest iRequest = {})
    {
        // Both slots are set to the same time: the request's slot decides restrictions and
        // penalties, the generator's current slot is what the statistics record. A slot already in
        // the request is overwritten, which the caller does not notice because the request is a
        // copy.
        iRequest.Slot = iSlot;
        TGenAccess::SetSlot(iGenerator, iSlot);
        TPickResult result = Pick(iGenerator, iFolder, iRequest);
        TGenAccess::Count(iGenerator, result.Item.Get());
        return result;
    }

    static QStringList ReadLines(const QString& iFile)
    {
        QFile file(iFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A file that ends with a newline gives an empty last element, which index calculations
        // from the end must allow for. A file that cannot be opened gives an empty list.
        return QString::fromUtf8(file.readAll()).split(u'\n');
    }
    // The log lines without their time prefix.
    static QStringList LogTexts(const QString& iFile)
    {
        // The prefix is six digits and two spaces, so "001500  Picked" becomes "Picked". This
        // holds for runs below 1000000 milliseconds; a seventh digit would shift the text.
        QStringList texts;
        for (const QString& line : ReadLines(iFile))
            texts.append(line.mid(8));
        return texts;
    }

protected:
    // Declared before fAccess and so destroyed after it: the access is released while the library
    // and its instance still exist.
    TTestItemLibrary fLibrary;
    TRef<IDBAccess> fAccess;
    int fPosition = 0;
};

// With penalty 0 a song that does not match is rejected, with a higher one it is only ranked
// lower. When nothing is found, the filter of the lowest priority is dropped first. A value is
// given as text, modifier, maximum count in a row (0 for no limit) and weight in the draw.
inline TSoftAttributeFilter SoftFilter(const QString& iName, qint32 iPriority, qint32 iPenalty,
                                       std::initializer_list<TSoftAttributeFilterValue> iValues)
{
    TSoftAttributeFilter filter;
    filter.Name = iName;
    filter.Priority = iPriority;
    filter.Penalty = iPenalty;
    filter.Values = iValues;
    return filter;
}
