#pragma once

// The reader of an iTunes library ("iTunes Music Library.xml", an XML
// property list): its tracks and playlists, nothing else of the file.
//
// The file comes from outside, so the reader is strict about what it
// accepts: a streaming XML reader that resolves no entities (a document
// type with entity declarations, or an entity reference, fails the read),
// at most a given number of bytes read, every number checked to fit its
// field before it is stored. It needs nothing above the foundation.

#include "Foundation/Exceptions.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// A library that cannot be read: the message says why.
KV_DECLARE_EXCEPTION(EITunesLibraryError, EMessage)

namespace iTunesDatabase {

struct TTrack
{
    qint32 TrackID = 0;
    QString Name;
    QString Artist;
    QString Album;
    qint32 DiscNumber = 0;
    qint32 TrackNumber = 0;
    // Milliseconds.
    qint64 TotalTime = 0;
    // The local path made from "Location".
    QString Filename;
    QString Genre;
};

struct TPlaylist
{
    qint32 PlaylistID = 0;
    QString Name;
    // Track IDs in library order, only those of stored tracks, repeats kept.
    QList<qint32> Tracks;
};

// The tables of one read; the lists keep the file's order, the hashes find
// an entry by its ID.
struct TLibrary
{
    std::vector<TTrack> Tracks;
    QHash<qint32, qsizetype> TrackIndex;
    std::vector<TPlaylist> Playlists;
    QHash<qint32, qsizetype> PlaylistIndex;

    const TTrack* FindTrack(qint32 iID) const
    {
        const auto found = TrackIndex.constFind(iID);
        return found == TrackIndex.cend() ? nullptr : &Tracks[std::size_t(*found)];
    }
};

struct TReadOptions
{
    // Path prefix replaced in every track path (case counts); empty: none.
    QString SubstPathFrom;
    QString SubstPathTo;
    // Bytes read at most; a longer input fails the read.
    qint64 MaxBytes = qint64(1024) * 1024 * 1024;
    // Told about a duplicate track or playlist ID ("iTunes: duplicate ...").
    std::function<void(const QString&)> Warning;
};

// Raises EITunesLibraryError when the input is no library the reader
// accepts; the partly read tables are dropped with the exception.
TLibrary ReadLibrary(QIODevice& iInput, const TReadOptions& iOptions);
// The same from a file: a regular file only.
TLibrary ReadLibraryFile(const QString& iFilename, const TReadOptions& iOptions);

// "Location" percent-decoded: "%" and two hex digits one byte, "%u" and
// four hex digits that UTF-16 unit, any other character its UTF-8 bytes;
// the bytes read as UTF-8, a sequence that is none giving U+FFFD.
QString DecodeLocation(QStringView iLocation);
// The local path of a location in normalisation form C, after the
// substitution; empty for a location that is no local file ("file://").
QString LocationToPath(QStringView iLocation, const QString& iSubstFrom, const QString& iSubstTo);

} // namespace iTunesDatabase
