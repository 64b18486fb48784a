#pragma once

// Rendering a playlist into one encoded file, offline and as fast as the
// sources decode: the items are timed as a multi-item playlist, played by
// the stream multiplexer into a decode-only mixer, run through the options'
// DSP chain and encoded by the file encoder; a cue sheet may follow.
//
// Runs on the caller's thread. The file is written under a temporary name
// beside the target and renamed when complete, so a failed or cancelled
// rendering leaves the target as it was.

#include "modules/Mixdown/MixdownInterfaces.h"

#include <QString>
#include <QStringList>

class IInstanceData;
class IProgressIndicator;

// Blocks of the read loop.
inline constexpr quint32 cMixdownBlockBytes = 1048576;

// The system rate, MP3 settings with their defaults, an empty chain, every
// region, no cue sheet, every item type.
TMixdownOptions DefaultMixdownOptions(IInstanceData* iInstance);

// The items of iItems that can be mixed down (cueable ones), in order, in a
// new playlist that shares them; the summaries of the others go to
// oIgnored. iItems is read-locked meanwhile.
TRef<IPlaylist> FilterMixdownItems(IInstanceData* iInstance, IPlaylist* iItems, QStringList& oIgnored);

// Renders iItems into iFilename (a name without extension gets the
// encoder's, and the cue sheet that name plus ".cue"). Items that cannot be mixed
// down are logged as warnings and skipped. iProgress may be empty; an
// exception it raises (its cancel) ends the rendering. Raises on failure:
// "Error creating BASS mixer channel: %s", the encoder's and the
// multiplexer's errors, and "No audio came from the mix for %d seconds."
// when the mix stalls.
void RenderMixdown(IInstanceData* iInstance, IPlaylist* iItems, const QString& iFilename, IProgressIndicator* iProgress,
                   const TMixdownOptions& iOptions);

// How long the read loop waits for data or for the encoder before it gives
// up (seconds); tests shorten it.
void SetMixdownStallTimeout(int iSeconds);
