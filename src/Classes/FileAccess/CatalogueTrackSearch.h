#pragma once

// The lookup of a track ID in the online store catalogue's public search
// service: one GET of "<base>/search?term=<artist title>", the reply a JSON
// object whose "results" array lists what matched. Only song tracks with a
// numeric track ID are offered; the reply is read up to cMaxReplySize.

#include <QList>
#include <QString>

class IInstanceData;

struct TCatalogueTrack
{
    QString TrackID;
    // "artist - track (collection)"
    QString Caption;
};

// The service's address when none is configured.
inline constexpr const char* cDefaultCatalogueSearchURL = "https://itunes.apple.com";
inline constexpr qint64 cMaxCatalogueReplySize = 1048576;
inline constexpr int cCatalogueSearchTimeout = 10000;

// The configured base address ("CatalogueSearchURL" in section "Options"),
// without a trailing "/".
QString CatalogueSearchBaseURL(IInstanceData* iInstance);
// The request URL: the term is one URL-encoded query value.
QString CatalogueSearchURL(const QString& iBaseURL, const QString& iTerm);
// The song tracks of a reply in reply order; a later result with the same
// track ID replaces the caption of the earlier one. Raises EConvertError
// ("Invalid reply: ...") for a reply that is no JSON object with an array
// "results".
QList<TCatalogueTrack> ParseCatalogueReply(const QByteArray& iReply);
// Fetches and parses (the network errors of the HTTP client propagate).
QList<TCatalogueTrack> SearchCatalogue(IInstanceData* iInstance, const QString& iTerm);
