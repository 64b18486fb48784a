#pragma once

// Playlists and items reduced to what the factory and the file import use:
// plain values behind the item interfaces, with a journal of the calls a
// test checks (files loaded, sidecars saved, normalisations). The common
// item is a real serializable object with the persistent fields "Title" and
// "Artist" (XML attributes) and the class ID "FakeItem" (also accepting
// "OldFakeItem"), so it can be created and loaded by class ID.

#include "Classes/FactoryConstructors.h"
#include "Classes/SerializableObject.h"
#include "Classes/UpdateObject.h"
#include "Playlist/PlaylistIntf.h"
#include "Playlist/PlaylistItemIntf.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class IInstanceData;
class IStrings;

class TFakeCueData final : public TRefCounted, public ICueData
{
public:
    void Clear() override { fLoaded.clear(); }
    void LoadFromCueSheet(const QString& iFilename) override { fLoaded.append(QStringLiteral("cue ") + iFilename); }
    void LoadFromAuditionCSV(const QString& iFilename) override { fLoaded.append(QStringLiteral("csv ") + iFilename); }

    // "cue <file>" and "csv <file>" in call order.
    QStringList Loaded() const { return fLoaded; }

private:
    ~TFakeCueData() override = default;

    QStringList fLoaded;
};

class TFakeFileData final : public TRefCounted, public IFileData
{
public:
    explicit TFakeFileData(QString iFilename)
        : fFilename(std::move(iFilename))
    {
    }

    const QString& Filename() const { return fFilename; }

private:
    ~TFakeFileData() override = default;

    QString fFilename;
};

class TFakePlaylistItemMetadata final : public TRefCounted, public IPlaylistItemMetadata
{
public:
    explicit TFakePlaylistItemMetadata(TDateTime iStartTime)
        : fStartTime(iStartTime)
    {
    }

    TDateTime GetStartTime() const override { return fStartTime; }

private:
    ~TFakePlaylistItemMetadata() override = default;

    TDateTime fStartTime;
};

class TFakePlaylist : public TUpdateObject, public virtual IPlaylist
{
public:
    using TUpdateObject::TUpdateObject;

    int GetCount() const override { return static_cast<int>(fItems.size()); }
    TRef<IPlaylistItem> GetItem(int iIndex) const override;
    TRef<IInterface> GetListItemMetadata(int iIndex) const override;
    int IndexOf(const IPlaylistItem* iItem) const override;
    // Without metadata.
    void Add(TRef<IPlaylistItem> iItem) override;
    // Appends with a metadata object holding iStartTime.
    void AddWithStartTime(TRef<IPlaylistItem> iItem, TDateTime iStartTime);
    // Shares the source's items: enough for a test that counts them.
    void Copy(IPlaylist* iSource) override;
    void Assign(IPlaylist* iSource) override { Copy(iSource); }
    void LoadFromFile(const QString& iFilename) override { fLoadedFile = iFilename; }
    void LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator*) override
    {
        fLoadedFile = iFilename;
        fLookup = iLookup;
    }

    const QString& LoadedFile() const { return fLoadedFile; }
    IItemLookup* Lookup() const { return fLookup; }

protected:
    ~TFakePlaylist() override = default;

private:
    void CheckIndex(int iIndex) const;

    QList<TRef<IPlaylistItem>> fItems;
    // Beside fItems, index by index.
    QList<TRef<IInterface>> fMetadata;
    QString fLoadedFile;
    IItemLookup* fLookup = nullptr;
};

class TFakeMultiPlaylist final : public TFakePlaylist, public IMultiPlaylist
{
public:
    using TFakePlaylist::TFakePlaylist;

private:
    ~TFakeMultiPlaylist() override = default;
};

class TFakePlaylistItem : public TSerializableObject, public virtual IPlaylistItem
{
    KV_CLASS(TFakePlaylistItem, TSerializableObject)

public:
    explicit TFakePlaylistItem(IInstanceData* iInstance, TPlaylistItemCapabilities iCapabilities = {});

    QString GetTitle() const override { return LockedRead(fTitle); }
    void SetTitle(const QString& iValue) override { LockedWrite(fTitle, iValue); }
    QString GetArtist() const override { return LockedRead(fArtist); }
    void SetArtist(const QString& iValue) override { LockedWrite(fArtist, iValue); }
    QString GetComment() const override { return LockedRead(fComment); }
    void SetComment(const QString& iValue) override { LockedWrite(fComment, iValue); }
    TPlaylistItemType GetItemType() const override { return LockedRead(fItemType); }
    void SetItemType(TPlaylistItemType iValue) override { LockedWrite(fItemType, iValue); }
    QString GetExternalID() const override { return LockedRead(fExternalID); }
    void SetExternalID(const QString& iValue) override { LockedWrite(fExternalID, iValue); }
    double GetDuration() const override { return LockedRead(fDuration); }
    void SetDuration(double iValue) override { LockedWrite(fDuration, iValue); }
    double GetCuePosition(TCuePositionType iType) const override { return LockedRead(fCuePositions[iType]); }
    void SetCuePosition(TCuePositionType iType, double iValue) override { LockedWrite(fCuePositions[iType], iValue); }
    TRef<IStrings> GetAttributes() override { return fAttributes; }
    TPlaylistItemCapabilities GetCapabilities() const override { return LockedRead(fCapabilities); }
    TRef<ICueData> GetCueData() override { return fCueData; }
    QString GetIconFilename() const override { return LockedRead(fIconFilename); }
    void SetIconFilename(const QString& iValue) override { LockedWrite(fIconFilename, iValue); }
    QByteArray GetIconData() const override { return LockedRead(fIconData); }
    void SetIconData(const QByteArray& iValue) override { LockedWrite(fIconData, iValue); }
    QString GetEndType() const override { return LockedRead(fEndType); }
    QString GetDatabaseID() const override { return LockedRead(fDatabaseID); }
    void SetDatabaseID(const QString& iValue) override { LockedWrite(fDatabaseID, iValue); }
    double GetEffectivePlaybackDuration() const override { return LockedRead(fEffectivePlaybackDuration); }
    double GetEffectiveDisplayEnd() const override { return LockedRead(fEffectiveDisplayEnd); }

    TFakeCueData& CueData() const { return *fCueData; }
    void SetEndType(const QString& iValue) { LockedWrite(fEndType, iValue); }
    void SetEffectivePlaybackDuration(double iValue) { LockedWrite(fEffectivePlaybackDuration, iValue); }
    void SetEffectiveDisplayEnd(double iValue) { LockedWrite(fEffectiveDisplayEnd, iValue); }
    // Every cue position; 0 for those not set.
    std::array<double, ptAnchor + 1> CuePositions() const { return LockedRead(fCuePositions); }

protected:
    ~TFakePlaylistItem() override = default;

private:
    QString fTitle;
    QString fArtist;
    QString fComment;
    TPlaylistItemType fItemType = pitUnknown;
    QString fExternalID;
    double fDuration = 0.0;
    std::array<double, ptAnchor + 1> fCuePositions{};
    TRef<IStrings> fAttributes;
    TPlaylistItemCapabilities fCapabilities;
    TRef<TFakeCueData> fCueData;
    QString fIconFilename;
    QByteArray fIconData;
    QString fEndType;
    QString fDatabaseID;
    double fEffectivePlaybackDuration = 0.0;
    double fEffectiveDisplayEnd = 0.0;
};

class TFakeFilePlaylistItem final : public TFakePlaylistItem, public virtual IFilePlaylistItem
{
    KV_CLASS(TFakeFilePlaylistItem, TFakePlaylistItem)

public:
    explicit TFakeFilePlaylistItem(IInstanceData* iInstance);

    QString GetFilename() const override { return LockedRead(fFilename); }
    void SetFilename(const QString& iValue) override { LockedWrite(fFilename, iValue); }
    QString GetFileTagData(const QString& iKey) const override;
    double GetLevel(TLevelType iType) const override { return LockedRead(fLevels[iType]); }
    void SetLevel(TLevelType iType, double iValue) override { LockedWrite(fLevels[iType], iValue); }
    TRef<IFileData> CreateFileData(TAudioPurpose iPurpose) override;
    void SaveKMD() override { ++fSaveKMDCount; }
    void SetBackupFilename(const QString& iValue) override { LockedWrite(fBackupFilename, iValue); }
    void SetCacheFilename(const QString& iValue) override { LockedWrite(fCacheFilename, iValue); }
    void Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress) override;

    QString BackupFilename() const { return LockedRead(fBackupFilename); }
    QString CacheFilename() const { return LockedRead(fCacheFilename); }
    int SaveKMDCount() const { return fSaveKMDCount; }
    // The purposes the audio was opened for.
    QList<TAudioPurpose> FileDataPurposes() const { return fFileDataPurposes; }
    QList<TNormalizationMethod> Normalizations() const { return fNormalizations; }
    void SetFileTag(const QString& iKey, const QString& iValue);

private:
    ~TFakeFilePlaylistItem() override = default;

    QString fFilename;
    std::array<double, 3> fLevels{cUnknownLevel, cUnknownLevel, cUnknownLevel};
    QString fBackupFilename;
    QString fCacheFilename;
    int fSaveKMDCount = 0;
    QList<TAudioPurpose> fFileDataPurposes;
    QList<TNormalizationMethod> fNormalizations;
    QHash<QString, QString> fFileTags;
};

// A container with an inner playlist; its content as a multi-playlist is a new empty one.
class TFakeContainerPlaylistItem final : public TFakePlaylistItem,
                                         public virtual IContainerPlaylistItem,
                                         public virtual IContainerLikePlaylistItem
{
    KV_CLASS(TFakeContainerPlaylistItem, TFakePlaylistItem)

public:
    explicit TFakeContainerPlaylistItem(IInstanceData* iInstance);

    TRef<IPlaylist> GetPlaylist() override { return fPlaylist; }
    TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

    TFakePlaylist& Playlist() const { return *fPlaylist; }

private:
    ~TFakeContainerPlaylistItem() override = default;

    TRef<TFakePlaylist> fPlaylist;
};

class TFakeSilencePlaylistItem final : public TFakePlaylistItem, public virtual ISilencePlaylistItem
{
    KV_CLASS(TFakeSilencePlaylistItem, TFakePlaylistItem)

public:
    using TFakePlaylistItem::TFakePlaylistItem;

private:
    ~TFakeSilencePlaylistItem() override = default;
};

// Made with a page file; the title is the one the factory chose.
class TFakeCartwallPagePlaylistItem final : public TFakePlaylistItem
{
    KV_CLASS(TFakeCartwallPagePlaylistItem, TFakePlaylistItem)

public:
    TFakeCartwallPagePlaylistItem(IInstanceData* iInstance, QString iFilename);

    const QString& Filename() const { return fFilename; }

private:
    ~TFakeCartwallPagePlaylistItem() override = default;

    QString fFilename;
};

// The playlist and item entries of the factory's constructor table, made of
// the fakes above (a hook container and every other container kind is a
// TFakeContainerPlaylistItem, every plain item kind a TFakePlaylistItem).
TFactoryConstructors FakePlaylistConstructors();
