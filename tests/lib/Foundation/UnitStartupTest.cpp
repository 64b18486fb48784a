/*
 * Runs unit tables whose start and stop actions write to one journal, so that the order of calls
 * can be compared as text. The actions hold the journal by reference, and a table can still stop
 * units while it is destroyed, so each test declares the journal before the table.
 */
#include "Foundation/UnitStartup.h"

#include "Foundation/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TUnitEntry JournalEntry(const QString& iName, QStringList& ioJournal, bool iFailStartup = false)
{
    return {iName,
            [iName, &ioJournal, iFailStartup] {
                // Thrown before the append, so a failed start leaves no line.
                if (iFailStartup)
                    throw EMessage(QStringLiteral("Cannot start %1").arg(iName));
                ioJournal.append(QStringLiteral("Start ") + iName);
            },
            [iName, &ioJournal] { ioJournal.append(QStringLiteral("Stop ") + iName); }};
}

TEST(UnitStartupTest, StartsInOrderOnceAndStopsInReverse)
{
    QStringList journal;
    {
        TUnitTable table({JournalEntry(QStringLiteral("A"), journal), JournalEntry(QStringLiteral("B"), journal),
                          JournalEntry(QStringLiteral("A"), journal), JournalEntry(QStringLiteral("C"), journal)});
        table.Startup();
        EXPECT_EQ(journal, (QStringList{QStringLiteral("Start A"), QStringLiteral("Start B"), QStringLiteral("Start C")}));
        // Emptied while the table still lives: what follows comes from the stops run at the end of
        // its scope.
        journal.clear();
    }
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Stop C"), QStringLiteral("Stop B"), QStringLiteral("Stop A")}));
}

TEST(UnitStartupTest, FailedStartUndoesTheStartedUnitsAndRaises)
{
    QStringList journal;
    TUnitTable table({JournalEntry(QStringLiteral("A"), journal), JournalEntry(QStringLiteral("B"), journal, true),
                      JournalEntry(QStringLiteral("C"), journal)});
    try {
        table.Startup();
        FAIL() << "no exception";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot start B"));
    }
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Start A"), QStringLiteral("Stop A")}));
    // A was already stopped by the failed start, so a second stop must add no line.
    table.Shutdown();
    EXPECT_EQ(journal.size(), 2);
}

} // namespace
