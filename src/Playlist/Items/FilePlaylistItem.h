#pragma once

// TFilePlaylistItem: the item of one audio file (a track, jingle, spot or
// recording) named by a file name or URL. Beside the cueable item's data it
// keeps a backup file and a local cache copy, a maximum file age, the
// measured levels the normalisation works from, an in-memory copy of the
// file for "ram:" names, and reads and writes the file's metadata sidecar.
//
// Opening the audio (CreateFileData, BuildSource) reads the names under the
// read lock and does everything else without the item's lock: file access
// can wait for a download, and the players' threads must not block the
// item's observers meanwhile.

#include "Classes/Objects/InstanceObject.h"
#include "Playlist/Items/CueablePlaylistItem.h"
#include "Playlist/Items/PendingItemWorkIntf.h"

#include <QString>

#include <array>
#include <atomic>

class TFilePlaylistItem : public TCueablePlaylistItem,
                          public virtual IDBAddablePlaylistItem,
                          public virtual IAddablePlaylistItem,
                          public virtual IFilePlaylistItem,
                          public virtual IPendingItemWorkHolder
{
    KV_CLASS(TFilePlaylistItem, TCueablePlaylistItem)

public:
    explicit TFilePlaylistItem(IInstanceData* iInstance);

    // Every extension.
    static bool SupportsExtension(const QString& iExtension);

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    QString GetBackupFilename() const override;
    void SetBackupFilename(const QString& iValue) override;
    QString GetCacheFilename() const override;
    void SetCacheFilename(const QString& iValue) override;
    qint32 GetMaxAge() const override;
    void SetMaxAge(qint32 iValue) override;
    QString GetMaxAgeFilename() const override;
    void SetMaxAgeFilename(const QString& iValue) override;
    TRef<IFileData> GetRAMFileData() const override;
    void SetRAMFileData(TRef<IFileData> iValue) override;
    // Raise EArgumentOutOfRangeException for a type outside TLevelType.
    double GetLevel(TLevelType iType) const override;
    void SetLevel(TLevelType iType, double iValue) override;
    QString GetFileTagData(const QString& iKey) const override;
    bool LoadKMD() override;
    void SaveKMD() override;
    TRef<IFileData> CreateFileData(TAudioPurpose iPurpose) override;
    bool GetFileDate(TDateTime& oDate) override;
    void Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress) override;

    // The file name.
    QString GetSummary() const override;
    TPlaylistItemCapabilities GetCapabilities() const override;
    // Raises EMaxAge "File is too old: %.2f minutes" when the local file was
    // modified more than MaxAge minutes ago.
    void CheckMaxAge() override;
    void AutoSearchPositions(TCuePositionTypes iTypes) override;
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

    // Ends the waits of every CreateFileData and BuildSource running now for
    // files that are still downloading: they raise EAbort.
    void CancelFileDataWaits();

    void HoldPendingWork(IPendingItemWork* iWork) override;
    void CancelPendingWork() override;

protected:
    ~TFilePlaylistItem() override;

    // Cancels the pending work first.
    void BeforeDestroy() override;

    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    // Also the RAM file data and the levels of another file item.
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
    TRef<IStrings> DoConsistencyCheck() const override;
    void DoExpandVariables(TDateTime iTime, bool& oChanged) override;

private:
    struct TEffectiveFilenames
    {
        QString File;
        QString Backup;
        QString Cache;
        // The one to open: the file, or the cache while it stands in for it.
        QString Effective;
    };

    TEffectiveFilenames GetEffectiveFilenames() const;
    TRef<IFileData> OpenFileData(const QString& iFilename, TAudioPurpose iPurpose);
    TRef<IAudioSource> BuildRegionalSource(const QString& iFilename, TAudioPurpose iPurpose);
    TRef<IAudioSource> BuildSourceForFile(const QString& iFilename, TAudioPurpose iPurpose);
    bool TryGetFileDate(const QString& iFilename, TDateTime& oDate) const;
    void LogBackupWarning(const QString& iFilename, const QString& iError, const QString& iBackup) const;

    QString fFilename;
    QString fBackupFilename;
    QString fCacheFilename;
    qint32 fMaxAge = 0;
    QString fMaxAgeFilename;
    std::array<double, 3> fLevels{cUnknownLevel, cUnknownLevel, cUnknownLevel};
    TRef<IFileData> fRAMFileData;
    // Raised by CancelFileDataWaits; each wait remembers the value it began with.
    std::atomic<quint32> fCancelGeneration{0};
    // An analysis still to fill the item (see PendingItemWorkIntf.h); never
    // stored or copied.
    TRef<IPendingItemWork> fPendingWork;
};

// The factory's view of the file item class; it answers which extensions
// the class plays.
class TFilePlaylistItemClassAdapter : public TInstanceObjectFactoryClassAdapter, public virtual IFilePlaylistItemClass
{
    KV_CLASS(TFilePlaylistItemClassAdapter, TInstanceObjectFactoryClassAdapter)

public:
    using TInstanceObjectFactoryClassAdapter::TInstanceObjectFactoryClassAdapter;

    bool SupportsExtension(const QString& iExtension) override;

protected:
    ~TFilePlaylistItemClassAdapter() override = default;
};
