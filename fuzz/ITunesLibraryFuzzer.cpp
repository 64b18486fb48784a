// Feeds arbitrary bytes to the iTunes library reader, as a file and as a
// location: a read either fails with the reader's own error or gives
// tables whose playlists name only stored tracks and whose indexes match
// their lists.

#include "modules/MiscDatabases/ITunesLibraryReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    iTunesDatabase::TReadOptions options;
    options.SubstPathFrom = QStringLiteral("/Volumes/Music");
    options.SubstPathTo = QStringLiteral("M:/Audio");
    options.MaxBytes = 1 << 20;
    int warnings = 0;
    options.Warning = [&](const QString&) { ++warnings; };
    try {
        const iTunesDatabase::TLibrary library = iTunesDatabase::ReadLibrary(buffer, options);
        Require(library.TrackIndex.size() == qsizetype(library.Tracks.size()));
        Require(library.PlaylistIndex.size() == qsizetype(library.Playlists.size()));
        for (const iTunesDatabase::TTrack& track : library.Tracks)
            Require(!track.Filename.isEmpty() && library.FindTrack(track.TrackID) == &track);
        for (const iTunesDatabase::TPlaylist& playlist : library.Playlists)
            for (const qint32 id : playlist.Tracks)
                Require(library.FindTrack(id) != nullptr);
    } catch (const EITunesLibraryError&) {
    }
    const QString text = QString::fromUtf8(bytes);
    const QString path = iTunesDatabase::LocationToPath(text, options.SubstPathFrom, options.SubstPathTo);
    Require(path.isEmpty() || text.contains(u"file://") || text.contains(u'%'));
    return 0;
}
