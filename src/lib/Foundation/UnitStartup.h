#pragma once

// The process's unit table: the start-up routines that prepare process-wide
// state (registries, dispatch threads, settings) before the program body
// runs, and their shutdowns, run in reverse. main() builds the table
// explicitly, so nothing depends on the order of static initialisers.

#include <QString>

#include <functional>
#include <vector>

struct TUnitEntry
{
    // Names the unit in error texts; an entry listed twice under one name
    // acts once, at its first position, and is undone once.
    QString Name;
    std::function<void()> Startup;
    std::function<void()> Shutdown;
};

class TUnitTable
{
public:
    explicit TUnitTable(std::vector<TUnitEntry> iEntries);
    ~TUnitTable();
    TUnitTable(const TUnitTable&) = delete;
    TUnitTable& operator=(const TUnitTable&) = delete;

    // Runs every start-up in table order. When one raises, the units started
    // so far are shut down again (so their threads end) and the error goes on
    // to the caller, which ends the start with its message.
    void Startup();
    // Runs the shutdowns of the started units in reverse order; safe to call
    // twice (the destructor calls it too).
    void Shutdown();

private:
    std::vector<TUnitEntry> fEntries;
    // Entries whose start-up ran, in the order they ran.
    std::vector<const TUnitEntry*> fStarted;
};
