/*
 * Keeps the weekly grid of weekday, hour and advertising block in which a campaign plays, counts
 * its plays over a period and converts it to and from XML. Cell maps the three coordinates to one
 * bit, and Get and Set go through it, so coordinates outside the grid read as false and are
 * ignored on writing.
 */
#include "modules/DBAdvertising/CampaignWeekEntries.h"

#include "Foundation/Exceptions.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBEditCampaignForm", iText);
}

// ISO weekday (1 Monday .. 7 Sunday) of a day number (day 0 is a Saturday).
int WeekdayOfDay(qint64 iDay)
{
    // C++ % keeps the sign of the dividend, so 7 is added before the second %. Day 0 gives 5 + 1 =
    // 6, Saturday; day -6 gives 6 + 1 = 7, Sunday.
    return int(((iDay + 5) % 7 + 7) % 7) + 1;
}

qint64 SecondsOf(TDateTime iValue)
{
    // Rounds because a day fraction such as 1/24 is not exact in binary; truncating could land one
    // second early, in the previous hour.
    return qint64(std::llround(iValue.Value() * 86400.0));
}

} // namespace

int TCampaignWeekEntries::Cell(int iWeekday, int iHour, int iBlock)
{
    if (iWeekday < 1 || iWeekday > 7 || iHour < 0 || iHour > 23 || iBlock < 1 || iBlock > MAX_DB_AD_BLOCK)
        return -1;
    // Blocks vary fastest, then hours, then weekdays: Tuesday 03:00, block 1 is cell (24 + 3) *
    // MAX_DB_AD_BLOCK.
    return ((iWeekday - 1) * 24 + iHour) * MAX_DB_AD_BLOCK + iBlock - 1;
}

bool TCampaignWeekEntries::Get(int iWeekday, int iHour, int iBlock) const
{
    const int cell = Cell(iWeekday, iHour, iBlock);
    return cell >= 0 && fBits.test(size_t(cell));
}

void TCampaignWeekEntries::Set(int iWeekday, int iHour, int iBlock, bool iValue)
{
    const int cell = Cell(iWeekday, iHour, iBlock);
    if (cell >= 0)
        fBits.set(size_t(cell), iValue);
}

int TCampaignWeekEntries::Count(int iBlockCount) const
{
    int count = 0;
    // A block count above the grid's limit is capped, and zero or less counts nothing.
    for (int weekday = 1; weekday <= 7; ++weekday)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= std::min(iBlockCount, MAX_DB_AD_BLOCK); ++block)
                count += Get(weekday, hour, block) ? 1 : 0;
    return count;
}

QString AdBlockRowLabel(int iBlockCount, int iHour, int iBlock)
{
    // The width follows the largest block number: for 12 blocks log10 gives 1.08, so two digits,
    // and hour 7, block 3 reads "07 / 03".
    const int digits = iBlockCount > 0 ? int(std::trunc(std::log10(double(iBlockCount)))) + 1 : 1;
    return QStringLiteral("%1 / %2").arg(iHour, 2, 10, QLatin1Char('0')).arg(iBlock, digits, 10, QLatin1Char('0'));
}


qint64 CampaignPlaysTotal(const TCampaignWeekEntries& iEntries, int iBlockCount, TDateTime iStart, TDateTime iEnd)
{
    const qint64 start = SecondsOf(iStart);
    const qint64 end = SecondsOf(iEnd);
    if (end <= start)
        return 0;
    // The steps repeat every week (168 steps): count each step of one week
    // once, weighted by how often it comes in the period.
    const qint64 steps = (end - start + 3599) / 3600;
    // A started hour counts as a whole step, so 90 minutes make 2. For 200 steps weeks is 1 and
    // rest is 32: the first 32 steps count twice, the other 136 once.
    const qint64 weeks = steps / 168;
    const qint64 rest = steps % 168;
    const int blocks = std::clamp(iBlockCount, 0, MAX_DB_AD_BLOCK);
    qint64 total = 0;
    for (qint64 step = 0; step < std::min<qint64>(steps, 168); ++step) {
        const qint64 moment = start + step * 3600;
        // Rounds down for moments before day 0, where plain division would round toward zero:
        // -3600 gives day -1, and the hour below becomes 23.
        const qint64 day = moment >= 0 ? moment / 86400 : -((-moment + 86399) / 86400);
        const int hour = int((moment - day * 86400) / 3600);
        const int weekday = WeekdayOfDay(day);
        int set = 0;
        for (int block = 1; block <= blocks; ++block)
            set += iEntries.Get(weekday, hour, block) ? 1 : 0;
        total += set * (weeks + (step < rest ? 1 : 0));
    }
    return total;
}

// Writes just the set cells, so an empty grid gives a bare root element.
QByteArray SaveAssignment(const TCampaignWeekEntries& iEntries)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Entries"));
    for (int weekday = 1; weekday <= 7; ++weekday)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= MAX_DB_AD_BLOCK; ++block)
                if (iEntries.Get(weekday, hour, block)) {
                    writer.writeEmptyElement(QStringLiteral("Entry"));
                    writer.writeAttribute(QStringLiteral("Weekday"), QString::number(weekday));
                    writer.writeAttribute(QStringLiteral("Hour"), QString::number(hour));
                    writer.writeAttribute(QStringLiteral("Block"), QString::number(block));
                }
    writer.writeEndElement();
    writer.writeEndDocument();
    return document;
}

TCampaignWeekEntries LoadAssignment(const QByteArray& iDocument)
{
    TCampaignWeekEntries entries;
    QXmlStreamReader reader(iDocument);
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!root) {
            if (reader.name() != QLatin1String("Entries"))
                throw EMessage(Tr("This is no assignment file: its root element is not \"Entries\"."));
            root = true;
            continue;
        }
        // Other elements are skipped without an error, and so are entries with a missing,
        // non-numeric or out-of-range attribute.
        if (reader.name() != QLatin1String("Entry"))
            continue;
        bool okWeekday = false;
        bool okHour = false;
        bool okBlock = false;
        const QXmlStreamAttributes attributes = reader.attributes();
        const int weekday = attributes.value(QStringLiteral("Weekday")).toInt(&okWeekday);
        const int hour = attributes.value(QStringLiteral("Hour")).toInt(&okHour);
        const int block = attributes.value(QStringLiteral("Block")).toInt(&okBlock);
        if (okWeekday && okHour && okBlock && weekday >= 1 && weekday <= 7 && hour >= 0 && hour <= 23 && block >= 1 &&
            block <= MAX_DB_AD_BLOCK)
            entries.Set(weekday, hour, block, true);
    }
    // Malformed XML also ends the loop, so this check keeps a half-read file from being returned
    // as a complete assignment.
    if (reader.hasError())
        throw EMessage(Tr("The assignment file does not read: %1 (line %2)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber()));
    if (!root)
        throw EMessage(Tr("This is no assignment file: it is empty."));
    return entries;
}

