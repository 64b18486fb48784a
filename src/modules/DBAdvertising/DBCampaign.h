#pragma once

// A campaign books one library item (the spot) into advertising blocks: by
// a weekly grid of weekday, hour and block within a date range, or by
// explicit calendar days (external entries), for some stations and regions,
// with a position wish and a priority.

#include "DB/DBCampaignPosition.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/ValueFormats.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <bitset>
#include <vector>

class IDBAccess;
class IPersistentObject;
class IStrings;

struct TDBCampaignExtEntry
{
    TDateTime Day; // whole day number
    int Hour = 0;  // 0..23
    int Block = 0; // 1..MAX_DB_AD_BLOCK

    friend bool operator==(const TDBCampaignExtEntry&, const TDBCampaignExtEntry&) = default;
};

// Day (compared exactly) -> hour -> the set of blocks.
class TDBExtEntriesDict
{
public:
    void SetEntries(const QList<TDBCampaignExtEntry>& iEntries);
    // Every (day, hour, block) present, in no particular order.
    QList<TDBCampaignExtEntry> GetEntries() const;
    bool HasEntry(int iHour, int iBlock, TDateTime iDay) const;
    // true adds the block; false removes it (an emptied hour or day stays).
    void SetEntry(int iHour, int iBlock, TDateTime iDay, bool iValue);

private:
    QHash<double, QHash<int, QSet<int>>> fDays;
};

class TDBCampaign
{
public:
    // The database is not kept.
    explicit TDBCampaign(IDBAccess* iDatabase = nullptr);
    TDBCampaign(const TDBCampaign&) = delete;
    TDBCampaign& operator=(const TDBCampaign&) = delete;

    TRef<IPersistentObject> Save(bool iWithItem) const;
    // Values out of range are skipped; a document never fails for them.
    void Load(const IPersistentObject& iValue);
    // A full copy, Item included.
    void Assign(const TDBCampaign& iOther);

    // False outside weekday 1..7, hour 0..23, block 1..MAX_DB_AD_BLOCK.
    bool HasEntry(int iWeekday, int iHour, int iBlock) const;
    void SetEntry(int iWeekday, int iHour, int iBlock, bool iValue);
    bool HasExtEntry(int iHour, int iBlock, TDateTime iDay) const;

    const QList<TDBCampaignExtEntry>& GetExtEntries() const { return fExtEntries; }
    // Stores the entries and rebuilds the lookup.
    void SetExtEntries(const QList<TDBCampaignExtEntry>& iEntries);

    QString Item;
    QString Description;
    TDBCampaignPosition Position = cpAnywhere;
    int Priority = 0;
    QString Reminder;
    TDateTime NotBefore; // 0: open
    TDateTime NotAfter;  // exclusive; 0: open
    bool Enabled = true;
    TRef<IStrings> Stations;
    TSetOfByte Regions; // only 1..255 are loaded

private:
    static int Cell(int iWeekday, int iHour, int iBlock);

    std::bitset<7 * 24 * MAX_DB_AD_BLOCK> fEntries;
    QList<TDBCampaignExtEntry> fExtEntries;
    TDBExtEntriesDict fExtEntriesCache;
};
