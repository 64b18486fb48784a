#pragma once

// The client of one Nexus server connection: XML requests posted over
// HTTP, the server's authentication token, and the conversion between the
// server's song records and playlist items.
//
// Requests: root "mmRequest" (attributes "command" and "station", plus
// "authToken" once a login gave one) holding "contents"; replies: root
// "mmReply" with "status", "contents" and "errors/error". A reply is read
// with the HTTP client's size cap and without DTDs or external entities.
// A song of a reply is found by comparing "songId" values, never by an
// XPath built from the server's text.
//
// Threads: any; the cached token is read under the read lock and stored
// under the write lock, each post uses its own HTTP client. The token
// survives failures and is replaced only by a successful request that
// fetched a new one.

#include "Foundation/Exceptions.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusIntf.h"

#include <QList>
#include <QReadWriteLock>
#include <QString>

#include <functional>

class IInstanceData;
class IPlaylistItem;

// A song ID the server does not know ("Invalid song ID: %s").
KV_DECLARE_EXCEPTION(ENexusSongNotFound, EMessage)

// Whole minutes (any number of them) and seconds, "mm:ss": an hour and more
// stays readable, where minutes of a clock would start again at 0.
QString NexusDurationText(double iSeconds);

// A reply's text as a document: status, contents and errors. Raises for
// text that is no XML or has no "mmReply" root.
TNexusReply ParseNexusReply(const QString& iText);

// The first element of iParent's "songList/song" whose songId equals iSongID; none when absent.
TRef<ISXMLNode> FindNexusSong(ISXMLNode* iContents, const QString& iSongID);

class TNexusBackend
{
public:
    static constexpr qint32 cRequestTimeout = 10000;
    // A day's schedule is far below this; a larger reply is refused unread.
    static constexpr qint64 cMaxReplySize = 16 * 1048576;

    using TQueryFiller = std::function<void(ISXMLNode* iQuery)>;

    // Works on its own copy of iSettings.
    TNexusBackend(IInstanceData* iInstance, const INexusBackendSettings* iSettings);
    TNexusBackend(const TNexusBackend&) = delete;
    TNexusBackend& operator=(const TNexusBackend&) = delete;

    const TNexusBackendSettings& Settings() const { return *fSettings; }

    TNexusRequest PrepareRequest(const QString& iCommand, TNexusStationType iStation) const;
    TNexusRequest PrepareRequestForStationID(const QString& iCommand, const QString& iStationID) const;
    // Logs in first when a Nexus user is set and no token is cached; an
    // "authentication token" error makes exactly one new login and resend.
    // Raises "Request error: %s" around what went wrong.
    TNexusReply PerformRequest(const TNexusRequest& iRequest, bool iIgnoreContents);

    // "fields" with a "field" per mapped field of the set, then every mapped
    // cue position (unless left out) and attribute (when asked); unmapped
    // ones (0) are left out.
    void AddFieldsToRequest(const TNexusRequest& iRequest, TNexusStationType iStation, bool iIncludeAttributes,
                            TNexusFixedFields iFields, bool iIncludeCuePositions = true) const;
    // "sortKeys": ascending by the Artist, then the Title field of the
    // station, each a "sortKey" of type iType.
    void AddSortKeys(const TNexusRequest& iRequest, TNexusStationType iStation, const QString& iType) const;
    TSong CreateSongFromXML(ISXMLNode* iSong, TNexusStationType iStation) const;
    // oHasMetadata: the item was restored from the song's XML metadata.
    TRef<IPlaylistItem> SongDataToPlaylistItem(const TSongData& iData, bool& oHasMetadata) const;
    TSongData PlaylistItemToSongData(IPlaylistItem* iItem) const;

    QList<TSong> QuerySongs(const TQueryFiller& iFillQuery, TNexusStationType iStation, bool iIncludeAttributes,
                            TNexusFixedFields iFields);
    TSong GetSong(const QString& iSongID);
    void SaveSong(const TSong& iSong, TNexusFixedFields iFields, bool iIncludeAttributes, bool iIncludeCueMarkers);
    void ImportSong(const TSongData& iData, TNexusFixedFields iFields, bool iIncludeAttributes);

    // The cached token (tests).
    QString AuthToken() const;

    static constexpr quint32 cAllFixedFieldsMask = 0x3FFFFF;

private:
    // One HTTP exchange.
    TNexusReply Post(const TNexusRequest& iRequest) const;
    QString FetchToken();
    // Master when its station ID is set, else Default.
    TNexusStationType WriteStation() const;
    void AddValue(ISXMLNode* iSong, int iFieldID, const QString& iValue) const;

    IInstanceData* fInstance;
    TRef<TNexusBackendSettings> fSettings;
    mutable QReadWriteLock fLock;
    QString fAuthToken;
};

// The backend as scripts and other units see it; owns its backend.
class TNexusBackendWrapper final : public TRefCounted, public INexusBackend
{
public:
    TNexusBackendWrapper(IInstanceData* iInstance, const INexusBackendSettings* iSettings);

    TNexusRequest PrepareRequest(const QString& iCommand, TNexusStationType iStation) override;
    TNexusRequest PrepareRequestForStationID(const QString& iCommand, const QString& iStationID) override;
    TNexusReply PerformRequest(const TNexusRequest& iRequest, bool iIgnoreContents) override;

    TNexusBackend& Backend() { return fBackend; }

private:
    ~TNexusBackendWrapper() override = default;

    TNexusBackend fBackend;
};
