#pragma once

// What the campaign editor works with besides the campaign: the weekly
// booking as a grid of flags, the labels and weekday columns of its grid,
// the number of plays a booking gives over a period, and the assignment
// file that carries a weekly booking from one campaign to another.

#include "DB/DBTools.h"
#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"

#include <QByteArray>
#include <QString>

#include <bitset>

// The weekly booking: weekday 1 (Monday) .. 7, hour 0..23, block 1..MAX_DB_AD_BLOCK.
class TCampaignWeekEntries
{
public:
    bool Get(int iWeekday, int iHour, int iBlock) const;
    void Set(int iWeekday, int iHour, int iBlock, bool iValue);
    void Clear() { fBits.reset(); }
    // Set entries of blocks 1..iBlockCount.
    int Count(int iBlockCount) const;

private:
    static int Cell(int iWeekday, int iHour, int iBlock);
    std::bitset<7 * 24 * MAX_DB_AD_BLOCK> fBits;
};

// "%.2d / %.Nd": the hour and the block padded to the digits of iBlockCount
// (4 blocks: "07 / 3"; 10 blocks: "07 / 03").
QString AdBlockRowLabel(int iBlockCount, int iHour, int iBlock);
// The plays of the weekly booking from iStart in steps of one hour while
// the step is before iEnd: per step the set blocks 1..iBlockCount of its
// weekday and hour. 0 when the end is not after the start.
qint64 CampaignPlaysTotal(const TCampaignWeekEntries& iEntries, int iBlockCount, TDateTime iStart, TDateTime iEnd);
// The assignment file: <Entries> with one <Entry Weekday Hour Block/> per set entry.
QByteArray SaveAssignment(const TCampaignWeekEntries& iEntries);
// Raises for a document that does not parse; entries out of range are skipped.
TCampaignWeekEntries LoadAssignment(const QByteArray& iDocument);

