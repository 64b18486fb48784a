#pragma once

// The metadata sidecar of an audio file: an XML file named after the file
// plus ".kmd", beside it or in the central sidecar folder, holding the file
// item's stored form without its file names and database link. The
// metadata handler reads and writes it through these routines.

#include <QString>

#include <functional>

class IFilePlaylistItem;
class IInstanceData;

// Sidecars larger than this are refused before they are read.
inline constexpr qint64 cMaxKMDFileSize = 16 * 1024 * 1024;

struct TKMDReadSettings
{
    // Start and stop actions and action cue items of a sidecar are dropped,
    // so a file put beside the audio cannot make the on-air machine run
    // commands.
    bool IgnoreActions = true;
    // The audio's length in seconds (0 or less: unknown); asked only for a
    // central sidecar that names a duration. Two files of the same name in
    // different folders share one central sidecar, so one whose duration is
    // more than a second off is taken for another file's and skipped.
    std::function<double()> FileDuration;
};

// "Kestrova" / "Options" / "KMDIgnoreActions" (default on).
TKMDReadSettings KMDReadSettings(IInstanceData* iInstance);

// Where the sidecar of iFilename is written: iKMDFolder (when not empty)
// plus the file's name with its extension plus ".kmd", otherwise the full
// file name plus ".kmd".
QString KMDFilePath(const QString& iKMDFolder, const QString& iFilename);
// The sidecar to read: the central one when it exists, else the one beside
// the file; empty when neither exists or the file is not local.
QString FindKMDFile(const QString& iKMDFolder, const QString& iFilename);

// Loads the sidecar of the item's file into the item (every stored field
// takes the sidecar's value or its default) and sets the file name back.
// False when there is no sidecar, it is skipped or it cannot be loaded;
// failures are logged as warnings, never raised.
bool ReadKMDFile(IInstanceData* iInstance, IFilePlaylistItem* iItem, const QString& iKMDFolder,
                 const TKMDReadSettings& iSettings);
// Writes the item's sidecar (first location rule, no fallback), replacing
// an existing one. Raises EMessage "KMD file can only be created for local
// files." for other file names; write errors propagate.
void WriteKMDFile(IInstanceData* iInstance, IFilePlaylistItem* iItem, const QString& iKMDFolder);
