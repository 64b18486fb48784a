#pragma once

// The text commands of one playlist, read from a command line: the
// "AUTOMATION n ..." and "PLAYLIST n ..." forms (n = playlist index + 1)
// and "ALL PLAYERS c", which every playlist executes. Forms are tried in
// the order of TPlaylistCommandKind; the first that matches is the command.
// Keywords are upper case and compared exactly.

#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlaybackControlOptionTypes.h"

#include <QString>

#include <optional>

enum class TPlaylistCommandKind : quint8 {
    AutomationOn,
    AutomationOff,
    AutomationToggle,
    AutomationPlay,
    AutomationNext,
    AutomationForceNext,
    AutomationStop,
    AutomationBreak,
    AssistNext,
    AutoMix,
    Swap,
    Option,
    Check,
    Clear,
    Load,
    Insert,
    Append,
    AddFile,
    InsertFile,
    AddID,
    InsertID,
    InsertIDAt,
    AllPlayers,
};

enum class TOptionSwitch : quint8 { On, Off, Toggle };

struct TPlaylistTextCommand
{
    TPlaylistCommandKind Kind = TPlaylistCommandKind::AutomationOn;
    // The file name or database ID as written (LOAD ... INSERTIDAT).
    QString Argument;
    // Swap: the two players, 0-based. InsertIDAt: First is the list index.
    int First = -1;
    int Second = -1;
    TPlaybackControlOption Option = plcoAllowAutomation;
    TOptionSwitch Switch = TOptionSwitch::On;
    TPlayerCommand PlayerCommand = pcNone;
};

// Nothing for a text of another playlist, an unknown text, a SWAP of a
// player number below 1 (or too large to read), an INSERTIDAT index too
// large to read, and an OPTION naming no option but AllowAutomation.
std::optional<TPlaylistTextCommand> ParsePlaylistTextCommand(const QString& iText, int iPlaylistIndex);

// The option's key: its name without "plco" ("CleanUpHistory").
QString PlaybackControlOptionKey(TPlaybackControlOption iOption);
