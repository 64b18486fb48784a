#pragma once

// The folders that file dialogs start in, remembered per kind of dialog in
// the configuration (category "defaultdirectories", section
// "DefaultDirectories", key = the kind's name without "dd", as
// "FileRecorder").

#include "Foundation/EnumTypeInfo.h"

#include <QString>

class IConfiguration;

KV_ENUM(TDefaultDirectory, quint8, ddAddDirectoryBrowser, ddAddPlaylistBrowser, ddExportDatabase, ddImportDatabase,
        ddCartwallPages, ddCartwallPresets, ddInsertFiles, ddLoadHourTemplate, ddOpenPlaylist, ddRunScript,
        ddSaveHourTemplate, ddSavePlaylist, ddSelectIcon, ddSchedulerLoadList, ddSchedulerSaveList,
        ddArchiveDBFiles, ddExportAudio, ddImportCueSheet, ddFileRecorder, ddMiniSchedulerLog)

// The configuration key of a kind.
QString DefaultDirectoryKey(TDefaultDirectory iDirectory);

// The remembered folder, or iFallback when none is stored.
QString GetDefaultDirectory(IConfiguration* iConfiguration, TDefaultDirectory iDirectory,
                            const QString& iFallback = QString());
// Makes the remembered folder the process's current folder when one is
// stored; a folder that is gone or any other failure leaves it as it is.
void ChangeToDefaultDirectory(IConfiguration* iConfiguration, TDefaultDirectory iDirectory);
