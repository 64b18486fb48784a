#pragma once

// Deliveries to an object that plays an item (an audio source, a source
// control) take the item's lock, which is its playlist's, before the
// object's own: a thread holding the playlist may wait for the object, so
// the other order deadlocks. A busy playlist keeps the message for later.
// The object calls these from its LockForMessage, TryLockForMessage and
// UnlockAfterMessage with its base's own lock calls.

#include "Playlist/Items/PlaylistItemIntf.h"

#include <QtGlobal>

#include <vector>

class TItemFirstMessageLock
{
public:
    // Waits for the item in slices, giving up when iDeleting says so.
    template <class LockOwn, class Deleting>
    bool Lock(IPlaylistItem* iItem, LockOwn&& iLockOwn, Deleting&& iDeleting)
    {
        // In slices, as the base waits for its own.
        constexpr quint32 cSlice = 100;
        while (iItem && !iItem->BeginUpdateWithTimeout(cSlice))
            if (iDeleting())
                return false;
        return Entered(iItem, iLockOwn());
    }

    template <class TryLockOwn>
    bool TryLock(IPlaylistItem* iItem, TryLockOwn&& iTryLockOwn)
    {
        if (iItem && !iItem->BeginUpdateWithTimeout(0))
            return false;
        return Entered(iItem, iTryLockOwn());
    }

    // Under the object's own level still: the entries are its own.
    template <class UnlockOwn>
    void Unlock(IPlaylistItem* iItem, UnlockOwn&& iUnlockOwn)
    {
        const bool entered = !fEntered.empty() && fEntered.back();
        if (!fEntered.empty())
            fEntered.pop_back();
        iUnlockOwn();
        if (entered && iItem)
            iItem->EndUpdate();
    }

private:
    bool Entered(IPlaylistItem* iItem, bool iOwnLocked)
    {
        if (!iOwnLocked) {
            if (iItem)
                iItem->EndUpdate();
            return false;
        }
        fEntered.push_back(iItem != nullptr);
        return true;
    }

    // Per delivery level: whether it entered the item.
    std::vector<bool> fEntered;
};
