#pragma once

// How deep items that hold other items (containers, region containers,
// embedded playlists) may nest, and what keeps it so.
//
// A container never ends up inside itself: every list of a holder (and a
// region container's filler) records each holder it takes in a process-wide
// graph of holders, which refuses a link that would close a circle or nest
// holders more than cMaxContainerNesting deep. The graph has its own small
// lock and touches no item, so the check takes no item lock (a walk of the
// new item's content under the holder's lock would lock a parent inside
// its child whenever the new item holds the holder).
//
// Besides, every recursive piece of container work (walks, layouts, source
// builds, saves, loads, checks) counts its levels on its thread and stops
// with EContainerNesting beyond the limit.

#include "Foundation/Exceptions.h"

class IPlaylistItem;

KV_DECLARE_EXCEPTION(EContainerNesting, EMessage)

// Holders inside one another, the outermost counted.
inline constexpr int cMaxContainerNesting = 32;

// The kinds of recursive work, each counted on its own: one may run inside
// another (a source build walks the content), so they do not add up.
enum TContainerWork { cwWalk, cwLayout, cwBuild, cwStore, cwCheck, cwCount };

// One level of iWork on this thread for the guard's life; raises
// EContainerNesting "Containers are nested more than %d levels deep." past
// the limit (the level is then not taken).
class TContainerNestingLevel
{
public:
    explicit TContainerNestingLevel(TContainerWork iWork);
    ~TContainerNestingLevel();
    TContainerNestingLevel(const TContainerNestingLevel&) = delete;
    TContainerNestingLevel& operator=(const TContainerNestingLevel&) = delete;

private:
    const TContainerWork fWork;
};

// Before iItem goes into a list of iHolder: records the link, or raises
// EContainerNesting "A container cannot hold itself." when iItem is iHolder
// or holds it, and the nesting text when the holders would nest too deep.
// An item that holds no items needs no link.
void LinkContainerItem(IPlaylistItem* iHolder, IPlaylistItem* iItem);
// When iItem leaves that list (one link per time it was taken in).
void UnlinkContainerItem(IPlaylistItem* iHolder, IPlaylistItem* iItem);
// A holder that goes: its own links go with it.
void ForgetContainer(const IPlaylistItem* iHolder);
