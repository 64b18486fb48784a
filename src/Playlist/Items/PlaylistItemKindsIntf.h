#pragma once

// Kinds of playlist items that are told apart by their interface.

#include "Playlist/Items/PlaylistItemIntf.h"

#include <QString>

// An item whose audio data is held inline (in the item, not in a file of
// its own); the original file name stays for display and export.
class IInlineFilePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{9262FD45-46FA-4BAE-883E-50540CD46BA9}")
public:
    virtual QString GetOriginalFilename() const = 0;
    virtual void SetOriginalFilename(const QString& iValue) = 0;
    // Writes the item with its audio data into one file.
    virtual void SaveToKIF(const QString& iFilename) = 0;

protected:
    ~IInlineFilePlaylistItem() override = default;
};

// An item that refers to a playlist file.
class IPlaylistFilePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{53F8FFE2-59F6-466B-92D6-2872CF47F73F}")
protected:
    ~IPlaylistFilePlaylistItem() override = default;
};

// Stands for an item that is not loaded (yet); a marker on the object.
class IStubPlaylistItem : public virtual IInterface
{
    KV_INTERFACE_ID("{6233E71F-E7C6-4155-9CD5-149D09E1815D}")
protected:
    ~IStubPlaylistItem() override = default;
};
