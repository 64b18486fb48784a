#pragma once

// TPlaylistReadRESTPlugin ("PlaylistRead"): what an on-air playlist holds
// and how each item stands, for web pages and studio screens.
// GET "/playlist/<n>/content" answers the playlist's JSON form; GET
// "/playlist/<n>/content.xml" its XML form. <n> is the 0-based playlist
// number; "filter" is the serialization filter (0 when absent). Beside what
// the playlist stores, every item carries its playback information (see
// TPlaybackInfo). A number without a playlist ends the request as 500.
// The playout module registers the class, so only a playout instance
// answers. Handlers run on the server's connection threads and read the
// playlist under its read lock.

#include "Foundation/DateTimeTools.h"
#include "Playout/PlayoutTypes.h"
#include "Remotes/REST/RESTPlugin.h"

#include <QString>

class IPlaybackControl;
class IPlaylist;

// How an item of a playback control stands, as the playlist replies show it.
struct TPlaybackInfo
{
    TPlaybackState State = pbsNone;
    // -1 when no player holds the item.
    int PlayerIndex = -1;
    // Seconds; the position is negative while the item does not play.
    double PlaybackPosition = -1.0;
    double PlaybackEnd = 0.0;
    double DisplayEnd = 0.0;
    bool Linked = false;
    // "played", "skipped", or the state's key in lower case ("none", "playing", ...).
    QString StateText;
    // The real start of a played item, the calculated start of a pending
    // one (the locale's long time); empty for a skipped, excluded or failed
    // item and for one without a start.
    QString Time;
};

class TPlaylistReadRESTPlugin final : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TPlaylistReadRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TPlaylistReadRESTPlugin(IInstanceData* iInstance);

    void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;

    // Of item iIndex of iControl, which is also iPlaylist; call it under the
    // playlist's read lock.
    static TPlaybackInfo GetPlaybackInfo(const IPlaybackControl& iControl, const IPlaylist& iPlaylist, int iIndex);

protected:
    ~TPlaylistReadRESTPlugin() override;

private:
    // Raises Exception for a number without a playlist.
    TRef<IPlaybackControl> PlaybackControl(const QString& iNumber) const;
};
