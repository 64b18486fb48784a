#pragma once

// What the DHD Control API remote reads of the console's JSON messages and
// how it reaches the console: the WebSocket URL built from the configured
// one, the walk of a value into leaves with their full node paths, and the
// node paths the remote acts on. Plain functions over values; no locks.

#include "Foundation/PersistentStorage.h"

#include <QString>

#include <functional>

// Scheme "http" becomes "ws", "https" "wss", none "ws"; the path gets a
// trailing "/" and then "api/ws". Other schemes stay as they are (the
// connection refuses them).
QString DHDControlAPIWebSocketURL(const QString& iURL);

// Calls iLeaf(path, value) for every value below iValue that is no object
// and no array: object members extend iPath by "/" and the member's name,
// array elements by "/" and the index. Nesting below 64 levels is not
// walked (no node of the console lies that deep).
using TDHDControlAPILeafProc = std::function<void(const QString& iPath, const IPersistentStorage& iValue)>;
void WalkDHDControlAPIValue(const IPersistentStorage& iValue, const QString& iPath, const TDHDControlAPILeafProc& iLeaf);

enum TDHDControlAPINodeKind : quint8
{
    cnkNone,
    // "/control/logics/<l>/value", l below 4096.
    cnkLogic,
    // "/audio/mixers/<m>/faders/<f>/" with m 0..3, f 0..95 and then
    // "sourceid", "_faderstart", "pfl1" or "fader".
    cnkSourceID,
    cnkFaderStart,
    cnkPFL,
    cnkFaderLevel,
};

struct TDHDControlAPINode
{
    TDHDControlAPINodeKind Kind = cnkNone;
    int Logic = -1;
    // Both from 0, as in the path.
    int Mixer = -1;
    int Fader = -1;
};

// cnkNone for any other path and for numbers out of range.
TDHDControlAPINode ParseDHDControlAPINode(const QString& iPath);

// "/audio/mixers/%d/faders/%d" with both numbers from 0.
QString DHDControlAPIFaderPath(int iMixer, int iFader);
