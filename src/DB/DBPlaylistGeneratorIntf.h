#pragma once

// The playlist generator as the facade and the generate-playlists action
// use it: one generator serves one run of one station and builds the
// playlist of one slot per call.

#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QString>

class IPlaylist;
class IProgressIndicator;

class IDBPlaylistGenerator : public virtual IInterface
{
    KV_INTERFACE_ID("{5E2D8A41-C7B3-4F19-8D6E-A30F9B12C754}")
public:
    // The playlist of iSlot (0: none) from the hour template iTemplateID;
    // the music and transition template IDs may be empty. iProgress may be
    // null. Raises what the requests raise.
    virtual TRef<IPlaylist> GenerateSinglePlaylist(const QString& iTemplateID, const QString& iMusicTemplateID,
                                                   const QString& iTransitionTemplateID, TDateTime iSlot,
                                                   double iTargetDuration, IProgressIndicator* iProgress) = 0;

protected:
    ~IDBPlaylistGenerator() override = default;
};
