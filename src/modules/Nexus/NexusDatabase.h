#pragma once

// TNexusDatabase ("NexusDatabase"): a Nexus server as one of the program's
// music databases. Its browse tree holds the server's categories and their
// songs, its items are the server's songs, its hour playlists the server's
// schedule (each item with "$NEXUS_CLASS" where it is no song and
// "$NEXUS_HISTORY_ID" always). With reconciliation on, items of this
// station starting and stopping on air are reported back; a running
// playlist can be brought in step with a changed schedule.
//
// Locks: the public operations of the base take the update lock;
// reconciliation runs on the database's message queue (the logger's
// messages); the sync holds the playlist's update bracket per hour.
// External content names are plain file names inside
// ExternalContentDirectory: a separator or ".." makes an error item.

#include "DB/BaseDatabase.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "modules/Nexus/NexusIntf.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <memory>

class IPlaybackControl;
class IPlaylistItem;
class TNexusBackend;

class INexusDatabase : public virtual IDatabase
{
    KV_INTERFACE_ID("{91C4E7A2-5D08-4B3F-A6E9-2F0B8C1D7E54}")
public:
    virtual QString GetIDOfSongList(const QString& iName) = 0;
    virtual TRef<IPlaylist> GetSongList(const QString& iID) = 0;
    virtual TRef<IPlaylist> GetSongsByCategory(const QString& iCode) = 0;
    virtual void UpdateUnscheduledPositions(IPlaylist* iList) = 0;
    virtual void SyncPlaybackControl(IPlaybackControl* iControl) = 0;

    virtual QString GetNexusURL() const = 0;
    virtual void SetNexusURL(const QString& iValue) = 0;
    virtual QString GetNexusStation() const = 0;
    virtual void SetNexusStation(const QString& iValue) = 0;
    virtual TNexusMetadataSource GetMetadataSource() const = 0;
    virtual void SetMetadataSource(TNexusMetadataSource iValue) = 0;
    virtual QString GetMetadataDatabase() const = 0;
    virtual void SetMetadataDatabase(const QString& iValue) = 0;
    virtual QString GetMetadataDatabaseID() const = 0;
    virtual void SetMetadataDatabaseID(const QString& iValue) = 0;
    virtual QString GetMetadataDatabaseIDRegEx() const = 0;
    virtual void SetMetadataDatabaseIDRegEx(const QString& iValue) = 0;
    virtual QString GetVersionAttribute() const = 0;
    virtual void SetVersionAttribute(const QString& iValue) = 0;
    virtual QString GetDefaultVersion() const = 0;
    virtual void SetDefaultVersion(const QString& iValue) = 0;
    virtual TNexusOptions GetOptions() const = 0;
    virtual void SetOptions(TNexusOptions iValue) = 0;
    virtual TRef<IPlaylistImportSettings> GetAdImportSettings() const = 0;
    virtual QString GetAdvertisingLogNotePrefix() const = 0;
    virtual void SetAdvertisingLogNotePrefix(const QString& iValue) = 0;
    virtual QString GetExternalContentLogNotePrefix() const = 0;
    virtual void SetExternalContentLogNotePrefix(const QString& iValue) = 0;
    virtual QString GetExternalContentDirectory() const = 0;
    virtual void SetExternalContentDirectory(const QString& iValue) = 0;
    // Name=value lines.
    virtual TRef<IStrings> GetColors() const = 0;
    // Regions 1 to 255 at indexes 0 to 254.
    virtual QStringList GetRegionSuffixes() const = 0;
    virtual void SetRegionSuffixes(const QStringList& iValue) = 0;

protected:
    ~INexusDatabase() override = default;
};

class TNexusDatabase : public TBaseAutoLockingDatabase, public virtual INexusDatabase
{
    KV_CLASS(TNexusDatabase, TBaseAutoLockingDatabase)

public:
    static constexpr int cRegionCount = 255;

    explicit TNexusDatabase(IInstanceData* iInstance);

    // "Nexus:<URL>:<station>".
    QString GetUniqueID() const override;
    TDatabaseCapabilities GetCapabilities() const override;

    QString GetIDOfSongList(const QString& iName) override;
    TRef<IPlaylist> GetSongList(const QString& iID) override;
    TRef<IPlaylist> GetSongsByCategory(const QString& iCode) override;
    void UpdateUnscheduledPositions(IPlaylist* iList) override;
    void SyncPlaybackControl(IPlaybackControl* iControl) override;
    // The same on a list; iInsert puts a fresh item into it (the playback
    // control's own insert, or the list's).
    void SyncPlaylist(IPlaylist* iList, const std::function<void(int, IPlaylistItem*)>& iInsert);

    QString GetNexusURL() const override { return LockedRead(fNexusURL); }
    void SetNexusURL(const QString& iValue) override { LockedWrite(fNexusURL, iValue); }
    QString GetNexusStation() const override { return LockedRead(fNexusStation); }
    void SetNexusStation(const QString& iValue) override { LockedWrite(fNexusStation, iValue); }
    TNexusMetadataSource GetMetadataSource() const override { return LockedRead(fMetadataSource); }
    void SetMetadataSource(TNexusMetadataSource iValue) override { LockedWrite(fMetadataSource, iValue); }
    QString GetMetadataDatabase() const override { return LockedRead(fMetadataDatabase); }
    void SetMetadataDatabase(const QString& iValue) override { LockedWrite(fMetadataDatabase, iValue); }
    QString GetMetadataDatabaseID() const override { return LockedRead(fMetadataDatabaseID); }
    void SetMetadataDatabaseID(const QString& iValue) override { LockedWrite(fMetadataDatabaseID, iValue); }
    QString GetMetadataDatabaseIDRegEx() const override { return LockedRead(fMetadataDatabaseIDRegEx); }
    void SetMetadataDatabaseIDRegEx(const QString& iValue) override { LockedWrite(fMetadataDatabaseIDRegEx, iValue); }
    QString GetVersionAttribute() const override { return LockedRead(fVersionAttribute); }
    void SetVersionAttribute(const QString& iValue) override { LockedWrite(fVersionAttribute, iValue); }
    QString GetDefaultVersion() const override { return LockedRead(fDefaultVersion); }
    void SetDefaultVersion(const QString& iValue) override { LockedWrite(fDefaultVersion, iValue); }
    TNexusOptions GetOptions() const override { return LockedRead(fOptions); }
    void SetOptions(TNexusOptions iValue) override { LockedWrite(fOptions, iValue); }
    TRef<IPlaylistImportSettings> GetAdImportSettings() const override { return fAdvertisingImport; }
    QString GetAdvertisingLogNotePrefix() const override { return LockedRead(fAdvertisingLogNotePrefix); }
    void SetAdvertisingLogNotePrefix(const QString& iValue) override { LockedWrite(fAdvertisingLogNotePrefix, iValue); }
    QString GetExternalContentLogNotePrefix() const override { return LockedRead(fExternalContentLogNotePrefix); }
    void SetExternalContentLogNotePrefix(const QString& iValue) override
    {
        LockedWrite(fExternalContentLogNotePrefix, iValue);
    }
    QString GetExternalContentDirectory() const override { return LockedRead(fExternalContentDirectory); }
    void SetExternalContentDirectory(const QString& iValue) override { LockedWrite(fExternalContentDirectory, iValue); }
    TRef<IStrings> GetColors() const override { return fColors; }
    QStringList GetRegionSuffixes() const override;
    void SetRegionSuffixes(const QStringList& iValue) override;

    // The slot of a history ID of this station; false for another station's
    // or a malformed one.
    bool AcceptHistoryID(const QString& iHistoryID, TDateTime& oSlot) const;
    // The schedule of the slot as items (tests and the sync).
    TRef<IPlaylist> LoadSchedule(TDateTime iSlot, bool iFillAds);

protected:
    ~TNexusDatabase() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    // "MusicMaster (<station>)".
    QString GetDefaultDatabaseCaption() const override;
    void DoConnect() override;
    void DoCloseConnection() override;
    TRef<IPlaylistItem> DoCreatePlaylistItem(const QString& iID) override;
    void DoSavePlaylistItem(IPlaylistItem* iItem) override;
    TRef<IPlaylist> DoGetPlaylist(TDateTime iSlot, int iSubPlaylist) override;
    void DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TNexusBackend& Backend() const;
    bool CanStoreMetadata() const;
    TNexusFixedFields DatabaseFields() const;
    TRef<IPlaylistItem> SongToItem(ISXMLNode* iSong, const QString& iVersion, bool iRegions);
    TRef<IPlaylistItem> OtherDatabaseItem(const TSong& iSong, const QString& iVersion);
    TRef<IPlaylistItem> RegionContainer(IPlaylistItem* iItem);
    TRef<IPlaylistItem> ExternalContent(const QString& iName);
    TRef<IPlaylistItem> AdContainer(TDateTime iSlot, const QString& iText, const QString& iPrefix, bool iFillAds);
    TRef<IPlaylistItem> ErrorItem(const QString& iMessage) const;
    TRef<IPlaylist> SongsOfReply(const TNexusReply& iReply);
    void Reconcile(const TMessageRec& iMessage);
    QString HistoryIDOf(IPlaylistItem* iItem) const;

    QString fNexusURL;
    QString fNexusStation;
    TNexusMetadataSource fMetadataSource = nmsMusicMaster;
    QString fMetadataDatabase;
    QString fMetadataDatabaseID = QStringLiteral("$SONGID");
    QString fMetadataDatabaseIDRegEx;
    QString fVersionAttribute = QStringLiteral("transition");
    QString fDefaultVersion;
    TNexusOptions fOptions;
    TRef<IPlaylistImportSettings> fAdvertisingImport;
    QString fAdvertisingLogNotePrefix = QStringLiteral("Traffic");
    QString fExternalContentLogNotePrefix = QStringLiteral("EXTERNAL");
    QString fExternalContentDirectory;
    TRef<IStrings> fColors;
    std::array<QString, cRegionCount> fRegionSuffixes;

    std::unique_ptr<TNexusBackend> fBackend;
    TRef<IDatabase> fMetadataDatabaseObject;
    QHash<QString, TRef<IPlaylistItem>> fExternalContent;
    TRef<IObservable> fLogger;
};
