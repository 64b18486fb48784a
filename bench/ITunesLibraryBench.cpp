// Reading an iTunes library of 100,000 tracks and 1,000 playlists (of 100
// entries each), written by Python's plistlib with the keys a real library
// holds, against plistlib.load on the same file (the load alone, timed
// inside the interpreter). Goal: the reader takes at most what
// plistlib.load takes. Counters: tracks and playlists read.

#include "modules/MiscDatabases/ITunesLibraryReader.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int cTracks = 100000;
constexpr int cPlaylists = 1000;

// Run with -c, so the script's own arguments start at argv[1]: target file, track count, playlist
// count. The doubled %% in Location gives a plain %20, because that string passes through the %
// operator; Music Folder does not, so it has a single one. Playlist entries wrap with the modulo
// and stay within 1 to the track count: playlist 1 holds tracks 101 to 200, and playlist 1000
// wraps round to tracks 1 to 100.
const char* const cWriter = R"PY(
import datetime, plistlib, sys
tracks, playlists = int(sys.argv[2]), int(sys.argv[3])
when = datetime.datetime(2017, 1, 2, 14, 0, 0)
library = {'Major Version': 1, 'Minor Version': 1, 'Application Version': '12.9.5.5', 'Features': 5,
           'Music Folder': 'file:///Users/x/Music/iTunes/iTunes%20Media/', 'Library Persistent ID': '0123456789ABCDEF',
           'Tracks': {}, 'Playlists': []}
for i in range(1, tracks + 1):
    library['Tracks'][str(i)] = {
        'Track ID': i, 'Name': 'Song %d' % i, 'Artist': 'Artist %d' % (i % 5000), 'Album Artist': 'Artist %d' % (i % 5000),
        'Composer': 'Composer %d' % (i % 3000), 'Album': 'Album %d' % (i % 9000), 'Genre': 'Genre %d' % (i % 40),
        'Kind': 'MPEG audio file', 'Size': 5000000 + i, 'Total Time': 180000 + i % 120000, 'Disc Number': 1,
        'Disc Count': 1, 'Track Number': i % 14 + 1, 'Track Count': 14, 'Year': 1970 + i % 50,
        'Date Modified': when, 'Date Added': when, 'Bit Rate': 320, 'Sample Rate': 44100, 'Play Count': i % 30,
        'Play Date': 3600000000 + i, 'Play Date UTC': when, 'Persistent ID': '%016X' % i, 'Track Type': 'File',
        'File Folder Count': 5, 'Library Folder Count': 1,
        'Location': 'file:///Users/x/Music/iTunes/iTunes%%20Media/Music/Artist%%20%d/Song%%20%d.mp3' % (i % 5000, i)}
for p in range(1, playlists + 1):
    library['Playlists'].append({
        'Name': 'Playlist %d' % p, 'Playlist ID': 200000 + p, 'Playlist Persistent ID': '%016X' % (900000 + p),
        'All Items': True,
        'Playlist Items': [{'Track ID': (p * 100 + k) % tracks + 1} for k in range(100)]})
with open(sys.argv[1], 'wb') as f:
    plistlib.dump(library, f)
)PY";

// The file is opened before the clock starts, but its bytes are read inside the timed call. The
// elapsed seconds are the sole output, which lets BM_PlistlibLoad parse the whole of stdout as one
// number.
const char* const cLoader = R"PY(
import plistlib, sys, time
with open(sys.argv[1], 'rb') as f:
    start = time.perf_counter()
    plistlib.load(f)
    print(time.perf_counter() - start)
)PY";

struct TLibraryFile
{
    // Blocks until the script has written the file, for ten minutes at most. Ready stays false if
    // python3 does not start, does not finish in time or exits with an error, and both benchmarks
    // test it before they touch File.
    TLibraryFile()
    {
        File = Folder.filePath(QStringLiteral("iTunes Music Library.xml"));
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(cWriter), File,
                                                 QString::number(cTracks), QString::number(cPlaylists)});
        Ready = python.waitForFinished(600000) && python.exitCode() == 0;
    }
    // Owns the directory on disk, which goes when this object is destroyed, so File is valid only
    // as long as the object lives.
    QTemporaryDir Folder;
    QString File;
    bool Ready = false;
};

TLibraryFile& Library()
{
    // Built on the first call and then shared, so both benchmarks read the very same file and the
    // slow generation runs once, outside either timed loop. Static destruction at exit removes the
    // folder.
    static const std::unique_ptr<TLibraryFile> file = std::make_unique<TLibraryFile>();
    return *file;
}

void BM_ReadITunesLibrary(benchmark::State& state)
{
    TLibraryFile& library = Library();
    if (!library.Ready) {
        state.SkipWithError("python3 could not write the library");
        return;
    }
    iTunesDatabase::TReadOptions options;
    // Every Location in the generated file lies below this prefix, so no track escapes the path
    // substitution.
    options.SubstPathFrom = QStringLiteral("/Users/x/Music");
    options.SubstPathTo = QStringLiteral("/srv/music");
    size_t tracks = 0;
    size_t playlists = 0;
    for (auto _ : state) {
        // The result lives inside the loop body, so each iteration pays for freeing the whole
        // library as well as for reading it. Only the two sizes outlive it.
        const iTunesDatabase::TLibrary read = iTunesDatabase::ReadLibraryFile(library.File, options);
        tracks = read.Tracks.size();
        playlists = read.Playlists.size();
    }
    state.counters["tracks"] = double(tracks);
    state.counters["playlists"] = double(playlists);
}
// Wall-clock time is what the loader script measures too, which keeps the two results comparable.
BENCHMARK(BM_ReadITunesLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void BM_PlistlibLoad(benchmark::State& state)
{
    TLibraryFile& library = Library();
    if (!library.Ready) {
        state.SkipWithError("python3 could not write the library");
        return;
    }
    for (auto _ : state) {
        QProcess python;
        // A new interpreter for each iteration, so no load profits from objects or memory left by
        // an earlier one.
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(cLoader), library.File});
        bool ok = python.waitForFinished(600000) && python.exitCode() == 0;
        const double seconds = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("plistlib.load failed");
            return;
        }
        // Reports the time measured by the script. Starting the interpreter and importing plistlib
        // therefore do not count, which works only together with UseManualTime below.
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PlistlibLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5.0);

} // namespace
