#pragma once

// How a file becomes a playlist item. Text notes, cartwall pages and
// playlist files become items of their own kinds; any other file is looked
// up in the databases and otherwise becomes a file item whose title,
// artist, external ID and cue points come from the file name, then from the
// metadata readers, the loudness analyser and the automatic cue engine, as
// the import tasks and options ask. The readers and analysers are the
// classes registered with the factory; once the file item exists, their
// failures are ignored and the item keeps what was set.

#include "Classes/FileAccess/FileImportTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QList>
#include <QString>

class IConfiguration;
class IFactory;
class IFilePlaylistItem;
class IInstanceData;
class IItemLookup;
class IPlaylistItem;
struct TFactoryConstructors;

// The import settings of an instance (category "Kestrova").
struct TFileImportSettings
{
    TFileImportOptions Options = cDefaultFileImportOptions;
    TFileImportTasks DefaultTasks = cDefaultFileImportTasks;
    TPlaylistItemType DefaultItemType = pitUnknown;
    TPlaylistItemType DefaultTrackCueDataItemType = pitUnknown;
    QString KMDFolder;
    QList<TAutoBackupCacheConfig> AutoBackupCache;
};

// The defaults when iConfig is null. The on/off keys "Loudness", "Normalize"
// and "AutoSaveKMD" of section "FileImport", where older installations kept
// these tasks, are moved: one that is on adds its task to the default task
// set, and each one found is deleted from the configuration.
TFileImportSettings ReadFileImportSettings(IConfiguration* iConfig);

class TFileItemImport
{
public:
    // iFactory and iConstructors must outlive the import; the factory gives
    // the readers, analysers and the current import options.
    TFileItemImport(IInstanceData* iInstance, IFactory& iFactory, const TFactoryConstructors& iConstructors,
                    QList<TAutoBackupCacheConfig> iAutoBackupCache);
    TFileItemImport(const TFileItemImport&) = delete;
    TFileItemImport& operator=(const TFileItemImport&) = delete;

    // By extension: ".txt" a dummy item from the note, ".kcp" a cartwall
    // page, a playlist file an embedded playlist loaded through iLookup
    // (which may be null); any other file CreateFileItem.
    TRef<IPlaylistItem> CreateItem(const QString& iFilename, TFileImportTasks iTasks,
                                   TPlaylistItemType iDefaultItemType, IItemLookup* iLookup) const;
    // A database's item for the file when fitDatabaseLookup finds one (as
    // the database gave it), else a new file item filled by the tasks.
    TRef<IPlaylistItem> CreateFileItem(const QString& iFilename, TFileImportTasks iTasks,
                                       TPlaylistItemType iDefaultItemType) const;

private:
    struct TCueNumbers;

    TRef<IPlaylistItem> CreateTextNoteItem(const QString& iFilename) const;
    TRef<IPlaylistItem> CreateCartwallPageItem(const QString& iFilename) const;
    TRef<IPlaylistItem> CreateEmbeddedPlaylistItem(const QString& iFilename, IItemLookup* iLookup) const;
    TRef<IPlaylistItem> LookUpInDatabases(const QString& iFilename) const;
    // Steps from the file name: title, external ID, type, artist, cue numbers.
    void FillFromFilename(IFilePlaylistItem& iItem, const QString& iFilename, TPlaylistItemType iDefaultItemType,
                          TFileImportOptions iOptions, TCueNumbers& oCueNumbers) const;
    // The readers and analysers; raises whatever they raise.
    void FillFromContent(IFilePlaylistItem& iItem, const QString& iFilename, TFileImportTasks iTasks,
                         TFileImportOptions iOptions, const TCueNumbers& iCueNumbers) const;
    void AnalyzeLoudness(IFilePlaylistItem& iItem) const;
    void Normalize(IFilePlaylistItem& iItem) const;
    void SetBackupAndCacheNames(IFilePlaylistItem& iItem, const QString& iFilename) const;

    IInstanceData* const fInstance;
    IFactory& fFactory;
    const TFactoryConstructors& fConstructors;
    const QList<TAutoBackupCacheConfig> fAutoBackupCache;
};
