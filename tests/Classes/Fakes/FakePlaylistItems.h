/*
 * Keeps item properties in members that getters and setters mostly reach through LockedRead and
 * LockedWrite, and answers derived questions such as the effective end or playability from those
 * members or with fixed neutral values. The derived item classes extend the common item with a
 * file, an inner playlist, the silence interface or a page file. Code under test works through the
 * interfaces, and its side effects land in journals and counters that a test reads back through
 * extra accessors on the concrete classes. The objects are held by TRef and their destructors are
 * not public, so they cannot be created on the stack. FakeItemConstructors offers these classes to
 * the factory.
 */
#pragma once

// Items reduced to what the factory and the file import use:
// plain values behind the item interfaces, with a journal of the calls a
// test checks (files loaded, sidecars saved, normalisations). The common
// item is a real serializable object with the persistent fields "Title" and
// "Artist" (XML attributes) and the class ID "FakeItem" (also accepting
// "OldFakeItem"), so it can be created and loaded by class ID.

#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class IInstanceData;
class IStrings;

// An empty list without a message queue that only records what it was asked to load.
class TFakeCueData final : public TSerializableList, public virtual ICueData
{
    KV_CLASS(TFakeCueData, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    // Looks in the real list storage of the base class, so it finds only entries that were added
    // there. The two load methods below add none; they merely note the file name.
    TRef<ICueDataItem> GetItem(int iIndex) const override { return QueryForced<ICueDataItem>(GetListItem(iIndex)); }
    // Callers receive a null reference, so a path that walks the cue data by enumerator has to
    // check the result before using it.
    TRef<ICueDataEnumerator> GetCueDataEnumerator() const override { return nullptr; }
    // Empties the journal and leaves the list entries alone. After LoadFromCueSheet("a.cue"),
    // Clear() and LoadFromAuditionCSV("b.csv"), Loaded() holds just "csv b.csv".
    void Clear() override { fLoaded.clear(); }
    void LoadFromCueSheet(const QString& iFilename) override { fLoaded.append(QStringLiteral("cue ") + iFilename); }
    void LoadFromAuditionCSV(const QString& iFilename) override { fLoaded.append(QStringLiteral("csv ") + iFilename); }

    // "cue <file>" and "csv <file>" in call order.
    QStringList Loaded() const { return fLoaded; }

private:
    ~TFakeCueData() override = default;

    // Loads are appended without a check for duplicates, so loading one file twice gives two
    // entries and a test can count repeated loads.
    QStringList fLoaded;
};

// Stands for a file that is fully there but has no bytes. Size and download position are both 0
// and IsIncomplete is false, so a reader sees the end of the data at once and has no reason to
// wait for more.
class TFakeFileData final : public TRefCounted, public IFileData
{
public:
    explicit TFakeFileData(QString iFilename)
        : fFilename(std::move(iFilename))
    {
    }

    const QString& Filename() const { return fFilename; }

    // Empty, complete data.
    qint64 GetSize() const override { return 0; }
    qint64 GetDownloadPosition() const override { return 0; }
    // Returns at once for whatever position is asked; blocking here would hang the caller, because
    // the download position never moves from 0.
    void WaitForPosition(qint64) override {}
    // Reports 0 bytes and leaves the buffer untouched, so the caller must go by the returned count
    // and not by what the buffer holds.
    qint32 Read(qint64, void*, qint32) override { return 0; }
    bool IsIncomplete() const override { return false; }
    QString GetSummary() const override { return fFilename; }

private:
    ~TFakeFileData() override = default;

    QString fFilename;
};

// Serves as the plain item itself and as the base of the specialised items below. Setters store
// what they are given without checking or adjusting it, and values that a real item would compute
// are either stored separately or taken straight from another getter, so a test decides exactly
// what the code under test sees.
class TFakePlaylistItem : public TSerializableObject, public virtual IPlaylistItem
{
    KV_CLASS(TFakePlaylistItem, TSerializableObject)

public:
    // The capabilities are chosen here and this class has no setter for them, so a test that needs
    // a playable or cueable item must say so at construction.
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
    // The cue type is used directly as the index into the stored positions. No position is derived
    // from another one: setting the start of an item does not move its end or its fades.
    double GetCuePosition(TCuePositionType iType) const override { return LockedRead(fCuePositions[iType]); }
    void SetCuePosition(TCuePositionType iType, double iValue) override { LockedWrite(fCuePositions[iType], iValue); }
    // Hands out the shared object itself, not a snapshot, so entries a caller changes in it are
    // seen by the next caller too.
    TRef<IStrings> GetAttributes() override { return fAttributes; }
    TPlaylistItemCapabilities GetCapabilities() const override { return LockedRead(fCapabilities); }
    // Gives the same object as CueData() below, but through the interface. Code under test loads
    // cue files through this one, and the test then reads the journal through the other.
    TRef<ICueData> GetCueData() override { return fCueData; }
    QString GetIconFilename() const override { return LockedRead(fIconFilename); }
    void SetIconFilename(const QString& iValue) override { LockedWrite(fIconFilename, iValue); }
    QByteArray GetIconData() const override { return LockedRead(fIconData); }
    void SetIconData(const QByteArray& iValue) override { LockedWrite(fIconData, iValue); }
    QString GetEndType() const override { return LockedRead(fEndType); }
    QString GetDatabaseID() const override { return LockedRead(fDatabaseID); }
    void SetDatabaseID(const QString& iValue) override { LockedWrite(fDatabaseID, iValue); }
    // An independent value that does not follow the duration. After SetDuration(180) alone,
    // GetEffectivePlaybackEnd() gives 180 while this still gives its initial 0; a test that needs
    // both must also call SetEffectivePlaybackDuration.
    double GetEffectivePlaybackDuration() const override { return LockedRead(fEffectivePlaybackDuration); }
    double GetEffectiveDisplayEnd() const override { return LockedRead(fEffectiveDisplayEnd); }
    void SetEndType(const QString& iValue) override { LockedWrite(fEndType, iValue); }

    // The rest of the item: plain values where the tests above need none;
    // playback and cue operations the fake does not model raise.
    double GetEffectivePlaybackDurationEx(TCuePositionTypes) const override { return GetEffectivePlaybackDuration(); }
    // The playback end is the full duration, with cue positions left out of the reckoning: a
    // duration of 200 with a fade-out cue at 190 still ends at 200.
    double GetEffectivePlaybackEnd() const override { return GetDuration(); }
    double GetEffectivePlaybackEndEx(TCuePositionTypes) const override { return GetDuration(); }
    // Treats the display as starting at 0, which makes its length equal to its end.
    double GetEffectiveDisplayDuration() const override { return GetEffectiveDisplayEnd(); }
    double GetEffectivePreroll() const override { return 0.0; }
    double GetAudibleDuration() const override { return GetDuration(); }
    TColor GetColor() const override { return LockedRead(fColor); }
    void SetColor(TColor iValue) override { LockedWrite(fColor, iValue); }
    QString GetDatabase() const override { return LockedRead(fDatabase); }
    void SetDatabase(const QString& iValue) override { LockedWrite(fDatabase, iValue); }
    TPlaylistItemOptions GetOptions() const override { return LockedRead(fOptions); }
    void SetOptions(TPlaylistItemOptions iValue) override { LockedWrite(fOptions, iValue); }
    bool GetCustomized() const override { return LockedRead(fCustomized); }
    void SetCustomized(bool iValue) override { LockedWrite(fCustomized, iValue); }
    TTiming GetTiming() const override { return LockedRead(fTiming); }
    void SetTiming(TTiming iValue) override { LockedWrite(fTiming, iValue); }
    TDateTime GetFixTime() const override { return LockedRead(fFixTime); }
    void SetFixTime(TDateTime iValue) override { LockedWrite(fFixTime, iValue); }
    qint32 GetFixTimeFrame() const override { return LockedRead(fFixTimeFrame); }
    void SetFixTimeFrame(qint32 iValue) override { LockedWrite(fFixTimeFrame, iValue); }
    // Ignores the filter and returns the item's normal XML, so a test cannot tell from the result
    // which filter was asked for.
    QString GetFilteredXML(quint32) const override { return GetXML(false); }
    QString ErrorCheck() override { return QString(); }
    TRef<IStrings> ConsistencyCheck() const override;
    QString GetSummary() const override { return GetTitle(); }
    void CheckMaxAge() override {}
    void Traverse(const TItemCallback& iCallback, bool iIncludeCurrent) override;
    void TraverseEx(const TItemCallbackEx&, const TItemCallbackEx&, const TSetOfByte&, bool,
                    const TPlaylistItemPath&) override
    {
    }
    void ExpandVariables(TDateTime, bool&) override {}
    TPlaylistItemCategory GetItemCategory() const override { return picOther; }
    // Playable and cueable are two separate members of the capability set; having one does not
    // imply the other.
    bool IsPlayable() const override { return GetCapabilities().Contains(picPlayable); }
    bool IsCueable() const override { return GetCapabilities().Contains(picCueable); }
    bool IsFile() const override;
    // Asks this very object for the file interface. TFakeFilePlaylistItem implements it and the
    // plain item does not, so callers should check IsFile() first.
    TRef<IFilePlaylistItem> AsFile() override { return QueryForced<IFilePlaylistItem>(this); }
    bool IsContentEmpty(bool) const override { return false; }
    bool IsDynamicContent() const override { return false; }
    bool UpdateDynamicContent() override { return false; }
    TSetOfByte GetRegions(quint8) const override { return {}; }
    TRef<IActionList> GetStartActions() const override;
    TRef<IActionList> GetStopActions() const override;
    double GetFadeDuration() const override { return LockedRead(fFadeDuration); }
    void SetFadeDuration(double iValue) override { LockedWrite(fFadeDuration, iValue); }
    double GetAmplification() const override { return LockedRead(fAmplification); }
    void SetAmplification(double iValue) override { LockedWrite(fAmplification, iValue); }
    double GetPadding() const override { return LockedRead(fPadding); }
    void SetPadding(double iValue) override { LockedWrite(fPadding, iValue); }
    TRef<IAudioSource> BuildSource(TAudioPurpose) override;
    // No fallback is applied: a position that was not set comes back as 0 and not as the start or
    // end of the item.
    double GetEffectiveCuePosition(TCuePositionType iType) const override { return GetCuePosition(iType); }
    TCuePositions GetEffectiveCuePositions() const override { return CuePositions(); }
    double GetPitch() const override { return 0.0; }
    // The value is dropped, so GetPitch() stays 0; the tempo pair below behaves the same way.
    void SetPitch(double) override {}
    double GetTempo() const override { return 0.0; }
    void SetTempo(double) override {}
    double GetFadeEnd() const override { return GetDuration(); }
    // The envelope SetVolumeEnvelope gave; without one it raises "Item is not cueable".
    TRef<IEnvelope> GetVolumeEnvelope() override;
    void SetVolumeEnvelope(TRef<IEnvelope> iEnvelope) { LockedWrite(fVolumeEnvelope, iEnvelope); }
    // Wraps the single type in a one-element set, which keeps the behaviour of both search methods
    // in one place.
    void AutoSearchPosition(TCuePositionType iType) override { AutoSearchPositions({iType}); }
    void AutoSearchPositions(TCuePositionTypes) override;
    bool HasSnapshot() const override { return false; }
    // Nothing is remembered: HasSnapshot() stays false after this call, and deleting or reverting
    // changes nothing.
    void CreateSnapshot(bool) override {}
    void DeleteSnapshot() override {}
    void RevertSnapshot() override {}
    double GetSnapshotCuePosition(TCuePositionType) const override { return 0.0; }
    double GetSnapshotPadding() const override { return 0.0; }
    TRef<IEnvelope> GetSnapshotVolumeEnvelope() override;
    bool GetAutoMixLocked() const override { return false; }
    void SetAutoMixLocked(bool) override {}

    // Dereferences the reference, so the cue data must exist for the whole life of the item. The
    // result is borrowed and must not outlive the item.
    TFakeCueData& CueData() const { return *fCueData; }
    // Test-side setters for two values that the code here offers no override to set.
    void SetEffectivePlaybackDuration(double iValue) { LockedWrite(fEffectivePlaybackDuration, iValue); }
    void SetEffectiveDisplayEnd(double iValue) { LockedWrite(fEffectiveDisplayEnd, iValue); }
    // Every cue position; 0 for those not set.
    TCuePositions CuePositions() const { return LockedRead(fCuePositions); }

protected:
    // Protected so that the derived fakes can be destroyed through it while outside code can
    // neither delete an item directly nor place one on the stack; items end when their last
    // reference goes.
    ~TFakePlaylistItem() override = default;

private:
    QString fTitle;
    QString fArtist;
    QString fComment;
    TPlaylistItemType fItemType = pitUnknown;
    QString fExternalID;
    double fDuration = 0.0;
    // The braces zero the positions, which is what lets an unset cue position read as 0 instead of
    // an undefined number.
    TCuePositions fCuePositions{};
    TRef<IStrings> fAttributes;
    TPlaylistItemCapabilities fCapabilities;
    TRef<IEnvelope> fVolumeEnvelope;
    TRef<TFakeCueData> fCueData;
    QString fIconFilename;
    QByteArray fIconData;
    QString fEndType;
    QString fDatabaseID;
    double fEffectivePlaybackDuration = 0.0;
    double fEffectiveDisplayEnd = 0.0;
    TColor fColor = clNone;
    QString fDatabase;
    TPlaylistItemOptions fOptions;
    bool fCustomized = false;
    TTiming fTiming = timNormal;
    TDateTime fFixTime;
    qint32 fFixTimeFrame = 0;
    double fFadeDuration = 0.0;
    double fAmplification = 0.0;
    double fPadding = 0.0;
};

// Adds a file name, levels and audio data to the common item. File names and levels are plain
// stored values, while opening the audio, saving and normalising leave a trace the test can read.
class TFakeFilePlaylistItem final : public TFakePlaylistItem, public virtual IFilePlaylistItem
{
    KV_CLASS(TFakeFilePlaylistItem, TFakePlaylistItem)

public:
    explicit TFakeFilePlaylistItem(IInstanceData* iInstance);

    QString GetFilename() const override { return LockedRead(fFilename); }
    void SetFilename(const QString& iValue) override { LockedWrite(fFilename, iValue); }
    QString GetFileTagData(const QString& iKey) const override;
    // The level type is the index into an array of three, so its numeric value must lie between 0
    // and 2.
    double GetLevel(TLevelType iType) const override { return LockedRead(fLevels[iType]); }
    void SetLevel(TLevelType iType, double iValue) override { LockedWrite(fLevels[iType], iValue); }
    // The data SetAudioData gave, else empty data named by the file.
    TRef<IFileData> CreateFileData(TAudioPurpose iPurpose) override;
    // Replaces the data that later CreateFileData calls hand out. Passing a null reference brings
    // back the empty data named by the file.
    void SetAudioData(TRef<IFileData> iData) { fAudioData = std::move(iData); }
    // Only counts; no file is written. Two saves give a SaveKMDCount() of 2, so a test can tell
    // one save from a repeated one.
    void SaveKMD() override { ++fSaveKMDCount; }
    void SetBackupFilename(const QString& iValue) override { LockedWrite(fBackupFilename, iValue); }
    void SetCacheFilename(const QString& iValue) override { LockedWrite(fCacheFilename, iValue); }
    QString GetBackupFilename() const override { return BackupFilename(); }
    QString GetCacheFilename() const override { return CacheFilename(); }
    qint32 GetMaxAge() const override { return 0; }
    void SetMaxAge(qint32) override {}
    QString GetMaxAgeFilename() const override { return QString(); }
    void SetMaxAgeFilename(const QString&) override {}
    // There is no copy in memory, and one passed to SetRAMFileData is dropped, so callers have to
    // take their data from CreateFileData.
    TRef<IFileData> GetRAMFileData() const override { return nullptr; }
    void SetRAMFileData(TRef<IFileData>) override {}
    bool LoadKMD() override { return false; }
    // Returns false without writing to the argument, so the caller's variable keeps its earlier
    // value and must not be taken as the file's date.
    bool GetFileDate(TDateTime&) override { return false; }
    void Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress) override;

    QString BackupFilename() const { return LockedRead(fBackupFilename); }
    QString CacheFilename() const { return LockedRead(fCacheFilename); }
    int SaveKMDCount() const { return fSaveKMDCount; }
    // The purposes the audio was opened for.
    QList<TAudioPurpose> FileDataPurposes() const { return fFileDataPurposes; }
    QList<TNormalizationMethod> Normalizations() const { return fNormalizations; }
    void SetFileTag(const QString& iKey, const QString& iValue);

private:
    TRef<IFileData> fAudioData;
    ~TFakeFilePlaylistItem() override = default;

    QString fFilename;
    // Starts with three unknown levels and not with zeros, so an unmeasured file can be told apart
    // from one whose level was set to 0.
    std::array<double, 3> fLevels{cUnknownLevel, cUnknownLevel, cUnknownLevel};
    QString fBackupFilename;
    QString fCacheFilename;
    int fSaveKMDCount = 0;
    QList<TAudioPurpose> fFileDataPurposes;
    QList<TNormalizationMethod> fNormalizations;
    QHash<QString, QString> fFileTags;
};

// A container with an inner (real) playlist; its content as a multi-playlist
// is a new empty one.
class TFakeContainerPlaylistItem final : public TFakePlaylistItem,
                                         public virtual IContainerPlaylistItem,
                                         public virtual IContainerLikePlaylistItem
{
    KV_CLASS(TFakeContainerPlaylistItem, TFakePlaylistItem)

public:
    explicit TFakeContainerPlaylistItem(IInstanceData* iInstance);

    // Returns the same inner playlist on each call, so a test can fill it and the code under test
    // sees the added items. GetMultiPlaylist does not reflect them.
    TRef<IPlaylist> GetPlaylist() override { return fPlaylist; }
    TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;
    TRef<IMultiPlaylist> GetCachedMultiPlaylist() override;
    // Fixed at 2 and not changed by the setter, so a result that uses the inner fade can be told
    // from one using the item's own fade, which starts at 0.
    double GetInnerFadeDuration() const override { return 2.0; }
    void SetInnerFadeDuration(double) override {}

private:
    ~TFakeContainerPlaylistItem() override = default;

    // Held by its concrete class, while GetPlaylist() passes it on as the interface.
    TRef<TPlaylist> fPlaylist;
};

// Adds no behaviour, only the silence interface by which code recognises this kind of item. The
// constructor is inherited, so capabilities can be passed as for the common item.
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
    // Takes the page file besides the instance, so unlike the other items here it cannot be made
    // from the instance alone.
    TFakeCartwallPagePlaylistItem(IInstanceData* iInstance, QString iFilename);

    // Returned by reference and without LockedRead, which works because no method changes the name
    // after construction. The reference is valid only as long as the item lives.
    const QString& Filename() const { return fFilename; }

private:
    ~TFakeCartwallPagePlaylistItem() override = default;

    QString fFilename;
};

// The item entries of the factory's constructor table, made of the fakes
// above (a hook container and the other single-playlist container kinds are
// a TFakeContainerPlaylistItem, every plain item kind a TFakePlaylistItem;
// region and advertising containers are left out).
TFactoryConstructors FakeItemConstructors();
