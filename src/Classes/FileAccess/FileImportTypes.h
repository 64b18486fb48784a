#pragma once

// What the import of a file into a playlist item does (tasks, chosen per
// call) and how it interprets what it finds (options, one setting for the
// instance). Keys ("KMD", "ImportComment") are the configuration keys.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

// fitUnpackPlaylists is read by the callers, not by the import itself.
KV_ENUM(TFileImportTask, quint8, fitKMD, fitTags, fitNativeTags, fitDuration, fitTilde, fitAutoCue, fitLoudness,
        fitNormalize, fitDatabaseLookup, fitUnpackPlaylists, fitAutoSaveKMD)

using TFileImportTasks = TSet<TFileImportTask>;

KV_ENUM(TFileImportOption, quint8, fioImportComment, fioImportTags, fioImportArtwork, fioVorbisDateAsYear,
        fioMP2OutroAsFadeOut, fioTildeAsStartNext, fioTildeAsOutro, fioTildeAsFadeOut, fioStripWhitespace,
        fioImportReplayGain, fioReplayGainAlbum, fioReplayGainPreventClipping, fioArtistTitleFromFilename,
        fioFilenameAsExternalID, fioExtractExternalID, fioUkimediaText, fioZenonText)

using TFileImportOptions = TSet<TFileImportOption>;

inline constexpr TFileImportOptions cDefaultFileImportOptions{fioImportComment,          fioImportTags,
                                                              fioTildeAsFadeOut,         fioStripWhitespace,
                                                              fioImportReplayGain,       fioReplayGainPreventClipping,
                                                              fioArtistTitleFromFilename};

inline constexpr TFileImportTasks cDefaultFileImportTasks{fitKMD,   fitTags,    fitNativeTags,     fitDuration,
                                                          fitTilde, fitAutoCue, fitDatabaseLookup, fitUnpackPlaylists};

// Imported files below OriginalPath get a backup and a cache file name
// below the other two paths (each only when set).
struct TAutoBackupCacheConfig
{
    // Lower case.
    QString OriginalPath;
    QString BackupPath;
    QString CachePath;

    friend bool operator==(const TAutoBackupCacheConfig&, const TAutoBackupCacheConfig&) = default;
};
