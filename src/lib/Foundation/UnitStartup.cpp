/*
 * Runs named start-up routines once each in table order and undoes them in reverse, with fStarted
 * as the stack of what is left to undo.
 */
#include "Foundation/UnitStartup.h"

#include <QSet>

#include <utility>

TUnitTable::TUnitTable(std::vector<TUnitEntry> iEntries)
    : fEntries(std::move(iEntries))
{
}

TUnitTable::~TUnitTable()
{
    Shutdown();
}

void TUnitTable::Startup()
{
    QSet<QString> started;
    for (const TUnitEntry& entry : fEntries) {
        if (started.contains(entry.Name))
            continue;
        started.insert(entry.Name);
        try {
            if (entry.Startup)
                entry.Startup();
        } catch (...) {
            Shutdown();
            throw;
        }
        fStarted.push_back(&entry);
    }
}

void TUnitTable::Shutdown()
{
    while (!fStarted.empty()) {
        const TUnitEntry* entry = fStarted.back();
        // Taken off before the call, so a shutdown that raises is not run again by a later
        // Shutdown().
        fStarted.pop_back();
        if (entry->Shutdown)
            entry->Shutdown();
    }
}
