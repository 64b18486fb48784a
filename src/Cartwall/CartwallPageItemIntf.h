#pragma once

// What the cartwall needs of playlist items that stand for its page files
// (".kcp"): dropping such an item on the cartwall opens the named page.

#include "Playlist/Items/PlaylistItemIntf.h"

#include <QString>

// The extension of cartwall page files, lower case without the dot.
inline constexpr char cCartwallPageFileExtension[] = "kcp";

class ICartwallPagePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{4F7B2C19-8E63-4A0D-B5F1-2C9E6D3A8B74}")
public:
    // The page file's path.
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;

protected:
    ~ICartwallPagePlaylistItem() override = default;
};
