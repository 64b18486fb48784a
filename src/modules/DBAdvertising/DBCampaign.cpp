/*
 * Stores a campaign's bookings and converts them to and from persistent objects. Weekly bookings
 * are bits in one flat set addressed through Cell; calendar-day bookings are a list, with a nested
 * hash beside it for quick lookups. In the stored form both kinds share the Entries array and are
 * told apart by the size of the Weekday number. Load resets the object and skips or replaces
 * unusable values, Save writes what Load reads, and Assign copies by running one after the other.
 */
#include "modules/DBAdvertising/DBCampaign.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Zero padding gives the fixed width that DateTimeOf insists on, for example 2024-03-05T07:00:00.
// Milliseconds are not written.
QString DateTimeText(TDateTime iValue)
{
    const TDateTimeParts parts = iValue.Decode();
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
        .arg(parts.Year, 4, 10, QLatin1Char('0'))
        .arg(parts.Month, 2, 10, QLatin1Char('0'))
        .arg(parts.Day, 2, 10, QLatin1Char('0'))
        .arg(parts.Hour, 2, 10, QLatin1Char('0'))
        .arg(parts.Minute, 2, 10, QLatin1Char('0'))
        .arg(parts.Second, 2, 10, QLatin1Char('0'));
}

// Absent, not matching or not a real date: 0.
TDateTime DateTimeOf(const IPersistentObject& iObject, const QString& iName)
{
    // Static, so the pattern is compiled once. It is anchored at both ends: a time zone suffix, a
    // missing time or a fraction without exactly three digits makes the whole value count as
    // absent.
    static const QRegularExpression cPattern(
        QStringLiteral("^(\\d\\d\\d\\d)-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)(\\.(\\d\\d\\d))?$"));
    const QRegularExpressionMatch match = cPattern.match(iObject.FindString(iName, QString()));
    if (!match.hasMatch())
        return TDateTime();
    TDateTimeParts parts;
    parts.Year = match.captured(1).toInt();
    parts.Month = match.captured(2).toInt();
    parts.Day = match.captured(3).toInt();
    parts.Hour = match.captured(4).toInt();
    parts.Minute = match.captured(5).toInt();
    parts.Second = match.captured(6).toInt();
    // Group 7 is the optional fraction with its dot, group 8 its digits alone; without a fraction
    // group 8 is empty.
    parts.Millisecond = match.captured(8).isEmpty() ? 0 : match.captured(8).toInt();
    TDateTime value;
    return TDateTime::TryEncode(parts, value) ? value : TDateTime();
}

// A whole number, or iDefault for anything else (huge values included).
qint64 WholeNumberOf(const IPersistentObject& iObject, const QString& iName, qint64 iDefault)
{
    const TRef<IPersistentStorage> value = iObject.FindValue(iName);
    if (!value || value->GetType() != ptNumber)
        return iDefault;
    const double number = value->AsNumber()->GetValue();
    // The limit keeps the cast below within the range of qint64, where a larger double would be
    // undefined behavior.
    if (!std::isfinite(number) || std::fabs(number) > 1e15)
        return iDefault;
    // The cast cuts off a fraction, so 7.9 gives 7.
    return qint64(number);
}

} // namespace

// ---- the external entries' lookup ----

void TDBExtEntriesDict::SetEntries(const QList<TDBCampaignExtEntry>& iEntries)
{
    // Replaces the former content. Entries given twice merge, since blocks are kept in a set.
    fDays.clear();
    for (const TDBCampaignExtEntry& entry : iEntries)
        SetEntry(entry.Hour, entry.Block, entry.Day, true);
}

QList<TDBCampaignExtEntry> TDBExtEntriesDict::GetEntries() const
{
    QList<TDBCampaignExtEntry> result;
    // Hours or days whose sets were emptied add nothing to the result.
    for (auto day = fDays.cbegin(); day != fDays.cend(); ++day)
        for (auto hour = day->cbegin(); hour != day->cend(); ++hour)
            for (const int block : *hour)
                result.append({TDateTime(day.key()), hour.key(), block});
    return result;
}

bool TDBExtEntriesDict::HasEntry(int iHour, int iBlock, TDateTime iDay) const
{
    // The day is a double used as hash key, so 45000.5 does not find an entry stored under 45000;
    // callers pass a whole day. constFind keeps a lookup from creating empty entries.
    const auto day = fDays.constFind(iDay.Value());
    if (day == fDays.cend())
        return false;
    const auto hour = day->constFind(iHour);
    return hour != day->cend() && hour->contains(iBlock);
}

void TDBExtEntriesDict::SetEntry(int iHour, int iBlock, TDateTime iDay, bool iValue)
{
    // The index operators create a missing day and hour, even when the block is then only removed.
    QSet<int>& blocks = fDays[iDay.Value()][iHour];
    if (iValue)
        blocks.insert(iBlock);
    else
        blocks.remove(iBlock);
}

// ---- the campaign ----

TDBCampaign::TDBCampaign(IDBAccess*)
    : Stations(MakeRef<TStringsAdapter>())
{
}

// Maps a booking to its bit: weekday first, then hour, then block. Weekday 2, hour 3, block 4
// gives 27 * MAX_DB_AD_BLOCK + 3, and the highest valid input gives 168 * MAX_DB_AD_BLOCK - 1, the
// last bit of fEntries. Anything out of range gives -1, which callers must check before touching
// the bitset.
int TDBCampaign::Cell(int iWeekday, int iHour, int iBlock)
{
    if (iWeekday < 1 || iWeekday > 7 || iHour < 0 || iHour > 23 || iBlock < 1 || iBlock > MAX_DB_AD_BLOCK)
        return -1;
    return ((iWeekday - 1) * 24 + iHour) * MAX_DB_AD_BLOCK + (iBlock - 1);
}

bool TDBCampaign::HasEntry(int iWeekday, int iHour, int iBlock) const
{
    const int cell = Cell(iWeekday, iHour, iBlock);
    return cell >= 0 && fEntries.test(size_t(cell));
}

// A booking outside the grid is ignored without an error.
void TDBCampaign::SetEntry(int iWeekday, int iHour, int iBlock, bool iValue)
{
    const int cell = Cell(iWeekday, iHour, iBlock);
    if (cell >= 0)
        fEntries.set(size_t(cell), iValue);
}

bool TDBCampaign::HasExtEntry(int iHour, int iBlock, TDateTime iDay) const
{
    return fExtEntriesCache.HasEntry(iHour, iBlock, iDay);
}

// The list serves saving and keeps order and duplicates, the dictionary answers HasExtEntry. They
// must change together, or a campaign would air on other days than it saves.
void TDBCampaign::SetExtEntries(const QList<TDBCampaignExtEntry>& iEntries)
{
    fExtEntries = iEntries;
    fExtEntriesCache.SetEntries(iEntries);
}

// Without iWithItem the document names no item, and loading it leaves Item empty.
TRef<IPersistentObject> TDBCampaign::Save(bool iWithItem) const
{
    const TRef<IPersistentObject> result = CreatePersistentObject();
    if (iWithItem)
        result->SetString(QStringLiteral("Item"), Item);
    result->SetString(QStringLiteral("Description"), Description);
    result->SetString(QStringLiteral("Position"), TEnum<TDBCampaignPosition>::ToKey(Position));
    result->SetNumber(QStringLiteral("Priority"), Priority);
    // Reminder and the two dates are written only when set; Load reads an absent one as empty or
    // 0, which means the same.
    if (!Reminder.isEmpty())
        result->SetString(QStringLiteral("Reminder"), Reminder);
    if (NotBefore.Value() > 0)
        result->SetString(QStringLiteral("NotBefore"), DateTimeText(NotBefore));
    if (NotAfter.Value() > 0)
        result->SetString(QStringLiteral("NotAfter"), DateTimeText(NotAfter));
    result->SetBoolean(QStringLiteral("Enabled"), Enabled);
    const TRef<IPersistentArray> stations = result->CreateArray(QStringLiteral("Stations"));
    for (int index = 0; index < Stations->GetCount(); ++index)
        stations->AddString(Stations->GetItem(index));
    const TRef<IPersistentArray> regions = result->CreateArray(QStringLiteral("Regions"));
    for (int region = 0; region < 256; ++region)
        if (Regions.test(size_t(region)))
            regions->AddNumber(region);
    const TRef<IPersistentArray> entries = result->CreateArray(QStringLiteral("Entries"));
    // The weekday is a double because this field also carries the day number of a calendar-day
    // entry.
    const auto addEntry = [&](double iWeekday, int iHour, int iBlock) {
        const TRef<IPersistentObject> entry = entries->AddObject();
        entry->SetNumber(QStringLiteral("Weekday"), iWeekday);
        entry->SetNumber(QStringLiteral("Hour"), iHour);
        entry->SetNumber(QStringLiteral("Block"), iBlock);
    };
    // Walking the grid in fixed order gives equal grids the same sequence of entries.
    for (int weekday = 1; weekday <= 7; ++weekday)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= MAX_DB_AD_BLOCK; ++block)
                if (HasEntry(weekday, hour, block))
                    addEntry(weekday, hour, block);
    // A calendar day travels as its day number in place of a weekday.
    for (const TDBCampaignExtEntry& entry : fExtEntries)
        addEntry(std::trunc(entry.Day.Value()), entry.Hour, entry.Block);
    return result;
}

void TDBCampaign::Load(const IPersistentObject& iValue)
{
    // The object may have been loaded before, and arrays absent from the new document must leave
    // nothing behind.
    fEntries.reset();
    Stations->Clear();
    Regions.reset();
    Item = iValue.FindString(QStringLiteral("Item"), QString());
    Description = iValue.FindString(QStringLiteral("Description"), QString());
    Reminder = iValue.FindString(QStringLiteral("Reminder"), QString());
    Position = TEnum<TDBCampaignPosition>::FromKeyDef(iValue.FindString(QStringLiteral("Position"), QString()),
                                                      cpAnywhere);
    const qint64 priority = WholeNumberOf(iValue, QStringLiteral("Priority"), 0);
    // Checked before narrowing: a priority beyond int becomes 0 and is not cut to the nearest
    // limit.
    Priority = (priority >= INT_MIN && priority <= INT_MAX) ? int(priority) : 0;
    NotBefore = DateTimeOf(iValue, QStringLiteral("NotBefore"));
    NotAfter = DateTimeOf(iValue, QStringLiteral("NotAfter"));
    Enabled = iValue.FindBoolean(QStringLiteral("Enabled"), true);
    TRef<IPersistentArray> array;
    if (iValue.FindArray(QStringLiteral("Stations"), array))
        for (int index = 0; index < array->GetCount(); ++index)
            if (array->GetItem(index)->GetType() == ptString)
                Stations->Add(array->GetItem(index)->AsString()->GetValue());
    if (iValue.FindArray(QStringLiteral("Regions"), array))
        for (int index = 0; index < array->GetCount(); ++index) {
            const TRef<IPersistentStorage> value = array->GetItem(index);
            if (value->GetType() != ptNumber)
                continue;
            const double region = value->AsNumber()->GetValue();
            // Compared as a double before the cast, so 256, negative numbers and NaN never reach
            // the bitset, which would throw for an index past its end.
            if (region >= 1 && region <= 255)
                Regions.set(size_t(region));
        }
    QList<TDBCampaignExtEntry> extEntries;
    if (iValue.FindArray(QStringLiteral("Entries"), array))
        for (int index = 0; index < array->GetCount(); ++index) {
            const TRef<IPersistentStorage> value = array->GetItem(index);
            if (value->GetType() != ptObject)
                continue;
            const TRef<IPersistentObject> entry = value->AsObject();
            const qint64 weekday = WholeNumberOf(*entry, QStringLiteral("Weekday"), -1);
            const qint64 hour = WholeNumberOf(*entry, QStringLiteral("Hour"), -1);
            const qint64 block = WholeNumberOf(*entry, QStringLiteral("Block"), -1);
            // A missing or non-numeric hour or block arrives as -1 and drops the entry here; 0
            // could not serve as the default, being a valid hour.
            if (hour < 0 || hour > 23 || block < 1 || block > MAX_DB_AD_BLOCK)
                continue;
            // 1 to 7 is a weekday and goes into the grid; another number is a calendar day, so 3
            // books every Wednesday and 45000 that single day.
            if (weekday >= 1 && weekday <= 7)
                SetEntry(int(weekday), int(hour), int(block), true);
            else
                extEntries.append({TDateTime(double(weekday)), int(hour), int(block)});
        }
    // Runs even when the document has no Entries, which clears the calendar days of an earlier
    // load.
    SetExtEntries(extEntries);
}

// Save finishes before Load resets anything, so assigning a campaign to itself keeps its bookings.
void TDBCampaign::Assign(const TDBCampaign& iOther)
{
    Load(*iOther.Save(true));
}
