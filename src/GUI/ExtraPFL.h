#pragma once

// The extra PFL of an item: a window of the item editor that plays one
// item in PFL beside everything else. The item editor provides the
// routines when it is loaded (SetExtraPFLRoutines); until then windows that
// offer the command (cart tiles) find them empty and do nothing.
//
// GUI thread.

#include <QString>

#include <functional>

class IInstanceData;
class IInterface;
class IPlaylistItem;
class QWidget;

struct TExtraPFLRoutines
{
    // Owner, instance, whether the item plays, the item, the context.
    using TStartEvent = std::function<void(QWidget*, IInstanceData*, bool, IPlaylistItem*, IInterface*)>;

    TStartEvent Start;
    std::function<void(IPlaylistItem*)> Stop;
    TStartEvent Toggle;
};

inline TExtraPFLRoutines& ExtraPFLRoutinesStorage()
{
    static TExtraPFLRoutines routines;
    return routines;
}

inline const TExtraPFLRoutines& ExtraPFLRoutines() { return ExtraPFLRoutinesStorage(); }
inline void SetExtraPFLRoutines(TExtraPFLRoutines iRoutines) { ExtraPFLRoutinesStorage() = std::move(iRoutines); }
