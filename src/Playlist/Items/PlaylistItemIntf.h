#pragma once

// Playlist items as the rest of the system sees them: the common item, the
// kinds code asks for by interface (dummy, error, break, command, file,
// containers), the walk callbacks. Every setter runs inside the item's
// update (BeginUpdate/EndUpdate of IUpdateObject) and announces the change
// with the item's change message, MSG_PLAYLISTITEM_CHANGE.

#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Foundation/CuePositionTypes.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class IActionList;
class IAudioSource;
class IEnvelope;
class IFilePlaylistItem;
class IMultiPlaylist;
class IPlaylist;
class IPlaylistItem;
class IProgressIndicator;
class IStrings;

// The items around an item in a walk, from the outside in.
using TPlaylistItemPath = QList<TRef<IPlaylistItem>>;
using TItemCallback = std::function<void(IPlaylistItem* iItem)>;
// iPlaylist holds iItem at iIndex (null and -1 for the item the walk started
// from). A playlist walk sets ioStep to 1 before the call and then advances
// by it, so a callback that removes the current item sets it to 0; the walk
// inside one item ignores it.
using TItemCallbackEx = std::function<void(IPlaylist* iPlaylist, int iIndex, IPlaylistItem* iItem,
                                           const TPlaylistItemPath& iPath, int& ioStep)>;

// An entry of a playlist, cartwall or event list. Field getters read under the
// item's read lock; setters compare and set inside one update and mark the
// change bits (cdPI...) named beside them, so setting the stored value again
// announces nothing. Times, positions and durations are seconds from the
// start of the item's audio; gains are dB.
//
// Playback, cue, tempo, pitch and envelope operations raise EMessage "Item is
// not playable" or "Item is not cueable" on items without that capability:
// ask IsPlayable or IsCueable first.
class IPlaylistItem : public virtual IUpdateObject, public virtual ISerializable
{
    KV_INTERFACE_ID("{A7DE25FF-45B2-4E15-AA1F-EF1FCD019977}")
public:
    // cdPIItemData.
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    // cdPIItemData.
    virtual QString GetArtist() const = 0;
    virtual void SetArtist(const QString& iValue) = 0;
    // cdPIComment.
    virtual QString GetComment() const = 0;
    virtual void SetComment(const QString& iValue) = 0;
    // cdPIItemType.
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    // Within 0.001 s of the stored value changes nothing; stored rounded to
    // 0.001 s; cdPIDuration.
    virtual double GetDuration() const = 0;
    virtual void SetDuration(double iValue) = 0;

    // ---- effective timing: the item as it will play, cue positions applied ----
    // iIgnoreCuePositions: positions whose effect the caller leaves out. The
    // forms without it ignore none.
    virtual double GetEffectivePlaybackDuration() const = 0;
    virtual double GetEffectivePlaybackDurationEx(TCuePositionTypes iIgnoreCuePositions) const = 0;
    // Where playback ends.
    virtual double GetEffectivePlaybackEnd() const = 0;
    virtual double GetEffectivePlaybackEndEx(TCuePositionTypes iIgnoreCuePositions) const = 0;
    // What views and countdowns count down to.
    virtual double GetEffectiveDisplayDuration() const = 0;
    virtual double GetEffectiveDisplayEnd() const = 0;
    // The stretch after cue-in that plays ahead of the item's start.
    virtual double GetEffectivePreroll() const = 0;
    // From cue-in to the end of the fade-out.
    virtual double GetAudibleDuration() const = 0;

    // cdPIItemData for the end type, database link and external ID;
    // cdPIColor for the colour (clNone: none set).
    virtual QString GetEndType() const = 0;
    virtual void SetEndType(const QString& iValue) = 0;
    virtual TColor GetColor() const = 0;
    virtual void SetColor(TColor iValue) = 0;
    virtual QString GetDatabase() const = 0;
    virtual void SetDatabase(const QString& iValue) = 0;
    virtual QString GetDatabaseID() const = 0;
    // Empty detaches the item from its database record.
    virtual void SetDatabaseID(const QString& iValue) = 0;
    virtual QString GetExternalID() const = 0;
    virtual void SetExternalID(const QString& iValue) = 0;
    // The live name=value list (case-sensitive names), not a copy, valid
    // while the item lives: a change of its text marks cdPIItemData. Each
    // call takes the item's lock; a caller making several calls as one step
    // holds the item's lock (BeginRead/BeginUpdate) around them.
    virtual TRef<IStrings> GetAttributes() = 0;
    // Fixed per class; no lock.
    virtual TPlaylistItemCapabilities GetCapabilities() const = 0;
    // cdPIItemData.
    virtual TPlaylistItemOptions GetOptions() const = 0;
    virtual void SetOptions(TPlaylistItemOptions iValue) = 0;
    // The item was edited away from its library entry; cdPIOther.
    virtual bool GetCustomized() const = 0;
    virtual void SetCustomized(bool iValue) = 0;
    // cdPIItemData.
    virtual TTiming GetTiming() const = 0;
    virtual void SetTiming(TTiming iValue) = 0;
    // A time of day; every change bit.
    virtual TDateTime GetFixTime() const = 0;
    virtual void SetFixTime(TDateTime iValue) = 0;
    // Whole seconds of tolerance around a soft fixed time; 0 or less: none.
    // Every change bit.
    virtual qint32 GetFixTimeFrame() const = 0;
    virtual void SetFixTimeFrame(qint32 iValue) = 0;
    // The item's XML text without the data groups (pid...) in iFilter.
    virtual QString GetFilteredXML(quint32 iFilter) const = 0;
    // Empty when the item is fine; otherwise what is wrong with it. May
    // update the duration from the item's audio.
    virtual QString ErrorCheck() = 0;
    // A new list of warnings about the item's settings, one per line.
    virtual TRef<IStrings> ConsistencyCheck() const = 0;
    // cdPIIcon.
    virtual QString GetIconFilename() const = 0;
    virtual void SetIconFilename(const QString& iValue) = 0;
    virtual QByteArray GetIconData() const = 0;
    virtual void SetIconData(const QByteArray& iValue) = 0;
    // "description (title)" that names the item in messages.
    virtual QString GetSummary() const = 0;
    // Raises EMaxAge when the item is too old to play; nothing for most kinds.
    virtual void CheckMaxAge() = 0;
    // Depth first under the item's read lock: before-callbacks parents
    // first, after-callbacks children first. iIncludeCurrent calls them for
    // the item itself too. Traverse walks every region with no path.
    virtual void Traverse(const TItemCallback& iCallback, bool iIncludeCurrent) = 0;
    virtual void TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                            const TSetOfByte& iRegions, bool iIncludeCurrent, const TPlaylistItemPath& iPath) = 0;
    // With pioExpandVariables, expands the placeholders of the item and of
    // its nested items for iTime; sets oChanged when something changed and
    // never clears it.
    virtual void ExpandVariables(TDateTime iTime, bool& oChanged) = 0;
    virtual TPlaylistItemCategory GetItemCategory() const = 0;
    // picPlayable / picCueable in GetCapabilities; no lock.
    virtual bool IsPlayable() const = 0;
    virtual bool IsCueable() const = 0;
    virtual bool IsFile() const = 0;
    // Raises EIntfCastError for an item that is no file item.
    virtual TRef<IFilePlaylistItem> AsFile() = 0;
    virtual bool IsContentEmpty(bool iUseRegionMapping) const = 0;
    // The length of the item's audio may change while it waits in a playlist.
    virtual bool IsDynamicContent() const = 0;
    // Reads the durations of the file items in and below the item again;
    // true when one changed. Failures of single items are skipped.
    virtual bool UpdateDynamicContent() = 0;
    // The regions the item plays in; iDefault is the region of a plain item.
    virtual TSetOfByte GetRegions(quint8 iDefault) const = 0;
    // Never null, never replaced; no lock.
    virtual TRef<IActionList> GetStartActions() const = 0;
    virtual TRef<IActionList> GetStopActions() const = 0;

    // ---- playable items ----
    // 0 = the instance's default fade duration; cdPIItemData.
    virtual double GetFadeDuration() const = 0;
    virtual void SetFadeDuration(double iValue) = 0;
    // cdPIItemData.
    virtual double GetAmplification() const = 0;
    virtual void SetAmplification(double iValue) = 0;
    // 0 for items that are not playable; cdPIPositionValue.
    virtual double GetPadding() const = 0;
    virtual void SetPadding(double iValue) = 0;
    virtual TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) = 0;

    // ---- cueable items ----
    // 0 when the position is not set; a negative one counts back from the
    // end. Within 0.001 s of the stored value changes nothing; stored rounded
    // to 0.001 s; cdPIPositionValue.
    virtual double GetCuePosition(TCuePositionType iType) const = 0;
    virtual void SetCuePosition(TCuePositionType iType, double iValue) = 0;
    // Negative positions resolved against the duration.
    virtual double GetEffectiveCuePosition(TCuePositionType iType) const = 0;
    virtual TCuePositions GetEffectiveCuePositions() const = 0;
    // Owned by the item, never replaced.
    virtual TRef<ICueData> GetCueData() = 0;
    // Semitones; cdPIPitch.
    virtual double GetPitch() const = 0;
    virtual void SetPitch(double iValue) = 0;
    // Percent; cdPITempo.
    virtual double GetTempo() const = 0;
    virtual void SetTempo(double iValue) = 0;
    // Where the fade-out is over.
    virtual double GetFadeEnd() const = 0;
    // The live envelope, owned by the item and never replaced.
    virtual TRef<IEnvelope> GetVolumeEnvelope() = 0;
    // Raise EMessage "Item does not support auto cue" on items without it.
    virtual void AutoSearchPosition(TCuePositionType iType) = 0;
    virtual void AutoSearchPositions(TCuePositionTypes iTypes) = 0;

    // ---- snapshot of cue positions, padding and envelope ----
    virtual bool HasSnapshot() const = 0;
    // Keeps an existing snapshot unless iForce.
    virtual void CreateSnapshot(bool iForce) = 0;
    // Both do nothing without a snapshot; RevertSnapshot restores it.
    virtual void DeleteSnapshot() = 0;
    virtual void RevertSnapshot() = 0;
    virtual double GetSnapshotCuePosition(TCuePositionType iType) const = 0;
    virtual double GetSnapshotPadding() const = 0;
    virtual TRef<IEnvelope> GetSnapshotVolumeEnvelope() = 0;
    // Automatic mixing leaves the item alone; every change bit.
    virtual bool GetAutoMixLocked() const = 0;
    virtual void SetAutoMixLocked(bool iValue) = 0;

protected:
    ~IPlaylistItem() override = default;
};

// ---- marker interfaces: what kind an item is, for menus and counts ----

// Offered by the playout window's Insert menu.
class IAddablePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{3F5DF551-53B5-4394-ACC5-D4E4FFC4EECE}")
protected:
    ~IAddablePlaylistItem() override = default;
};

// Offered by the database window's item menus.
class IDBAddablePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{4FAC831D-72F9-490A-9E6E-EF66CF734198}")
protected:
    ~IDBAddablePlaylistItem() override = default;
};

// A placeholder that takes up time.
class IDummyPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{3BD6495E-A4C3-439B-93C2-F24D202E04FD}")
protected:
    ~IDummyPlaylistItem() override = default;
};

// Stands in for an item whose making failed; counted in a playlist's errors.
class IErrorPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{AEECA037-B63E-4741-8222-A84F5A4B83EA}")
protected:
    ~IErrorPlaylistItem() override = default;
};

// Automatic playback halts here.
class IBreakPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{7B2B7FEA-B3F3-4BC9-9937-F0386EC732A5}")
protected:
    ~IBreakPlaylistItem() override = default;
};

// A text command run when automatic playback reaches the item.
class ICommandPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{C739E83E-A03B-4878-80CD-8B45218CBAE0}")
public:
    virtual QString GetCommand() const = 0;
    // cdPIItemData.
    virtual void SetCommand(const QString& iValue) = 0;

protected:
    ~ICommandPlaylistItem() override = default;
};

// An audio file: its file names, maximum age, measured levels and metadata
// sidecar (".kmd"). Setters mark cdPIItemData.
class IFilePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{C1152CA5-FA14-43CC-9047-68C38C51BC51}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    // Played when the main file cannot be opened.
    virtual QString GetBackupFilename() const = 0;
    virtual void SetBackupFilename(const QString& iValue) = 0;
    // A local copy played instead of the main file while it is identical.
    virtual QString GetCacheFilename() const = 0;
    virtual void SetCacheFilename(const QString& iValue) = 0;
    // Minutes; 0: no limit.
    virtual qint32 GetMaxAge() const = 0;
    virtual void SetMaxAge(qint32 iValue) = 0;
    // The file whose age counts; empty: the file itself.
    virtual QString GetMaxAgeFilename() const = 0;
    virtual void SetMaxAgeFilename(const QString& iValue) = 0;
    // Served for "ram:" file names; never stored.
    virtual TRef<IFileData> GetRAMFileData() const = 0;
    virtual void SetRAMFileData(TRef<IFileData> iValue) = 0;
    // cUnknownLevel until measured.
    virtual double GetLevel(TLevelType iType) const = 0;
    virtual void SetLevel(TLevelType iType, double iValue) = 0;
    // The file's tag value for iKey; empty when absent.
    virtual QString GetFileTagData(const QString& iKey) const = 0;
    // Reads the metadata sidecar; true when something was read. Never raises.
    virtual bool LoadKMD() = 0;
    // Writes the metadata sidecar; raises when it cannot be written.
    virtual void SaveKMD() = 0;
    // Opens the item's audio; raises when the file cannot be opened.
    virtual TRef<IFileData> CreateFileData(TAudioPurpose iPurpose) = 0;
    // The modification date of the file played; false when unknown.
    virtual bool GetFileDate(TDateTime& oDate) = 0;
    // Measures the file when its levels are unknown and sets the item's
    // amplification for the method; errors reading the file propagate.
    virtual void Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress) = 0;

protected:
    ~IFilePlaylistItem() override = default;
};

// The class side of file items.
class IFilePlaylistItemClass : public virtual IInterface
{
    KV_INTERFACE_ID("{5E0B7C1A-2D43-4F8E-9B61-7A3C9E2F4D15}")
public:
    virtual bool SupportsExtension(const QString& iExtension) = 0;

protected:
    ~IFilePlaylistItemClass() override = default;
};

// An item whose content is several items played as one through one multi
// audio source (containers, region containers).
class IAggregatedPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{E092A461-2596-4696-B34C-A1EE0AAA3B64}")
public:
    // A new layout of the content, the caller's, without the items of
    // iBlacklist (none when null); oErrorCount counts the error items in it.
    virtual TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) = 0;
    // The layout of the whole content, built on the first call after a
    // content change and the same object until the next one: read it only.
    virtual TRef<IMultiPlaylist> GetCachedMultiPlaylist() = 0;

protected:
    ~IAggregatedPlaylistItem() override = default;
};

// An aggregated item built from one playlist.
class ISinglePlaylistAggregatedPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{1C7E4B0A-93D2-4E6F-A815-5B2D7F9C3E41}")
public:
    // The inner playlist itself: editing it edits the item.
    virtual TRef<IPlaylist> GetPlaylist() = 0;

protected:
    ~ISinglePlaylistAggregatedPlaylistItem() override = default;
};

// An item that holds a playlist of its own (containers, embedded playlists).
class IContainerLikePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{EA7FFB97-8B95-4CB4-B8D8-617D796C48B8}")
public:
    // The inner playlist itself, without a lock: editing it edits the item.
    virtual TRef<IPlaylist> GetPlaylist() = 0;

protected:
    ~IContainerLikePlaylistItem() override = default;
};

class IContainerPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{8A560887-9D9B-4383-B480-79008B502CC8}")
public:
    virtual TRef<IPlaylist> GetPlaylist() = 0;
    // Seconds; stored and offered, every change bit.
    virtual double GetInnerFadeDuration() const = 0;
    virtual void SetInnerFadeDuration(double iValue) = 0;

protected:
    ~IContainerPlaylistItem() override = default;
};

// Finite silence: plays digital silence for its duration.
// A whole playlist inside a playlist; not playable, as long as its content.
class IEmbeddedPlaylistPlaylistItem : public virtual IContainerLikePlaylistItem
{
    KV_INTERFACE_ID("{6F0B2D94-5A1E-4C37-8E62-D4A9B13F7C05}")
protected:
    ~IEmbeddedPlaylistPlaylistItem() override = default;
};

// Plays the hooks of its items between the configured opener, sweepers and closer.
class IHookContainerPlaylistItem : public virtual IContainerPlaylistItem
{
    KV_INTERFACE_ID("{B3A91E27-0C4D-4F58-9D16-7E2C5A08F4B9}")
protected:
    ~IHookContainerPlaylistItem() override = default;
};

// A hook container filled by the playback control with the next music items.
class IAutoHookContainerPlaylistItem : public virtual IContainerPlaylistItem
{
    KV_INTERFACE_ID("{4D8E6C13-B7A2-4059-8F3E-91C5D2A7B640}")
public:
    // How many upcoming items are handed in; every change bit.
    virtual qint32 GetCount() const = 0;
    virtual void SetCount(qint32 iValue) = 0;
    // The inner playlist becomes copies of iItems' items unless iItems holds
    // the very objects handed in last, in the same order.
    virtual void SetCurrentItems(IPlaylist* iItems) = 0;

protected:
    ~IAutoHookContainerPlaylistItem() override = default;
};

// Where the items of the next automatic hook container begin.
class IAutoHookContainerMarkerPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{9E27F5B8-3C61-4A0D-B4E9-0F8D6A2C1357}")
protected:
    ~IAutoHookContainerMarkerPlaylistItem() override = default;
};

class ISilencePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{5E75D7BF-697F-4498-8EBF-FD997F781555}")
protected:
    ~ISilencePlaylistItem() override = default;
};

// Endless silence: plays until stopped or faded out.
class IInfiniteSilencePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{B8E4C2A7-61D9-4F03-9A5E-3C7D0F8B1E62}")
protected:
    ~IInfiniteSilencePlaylistItem() override = default;
};

// A network stream (or a test signal, "sine:..." / "pink:...") played from
// its address. Times in whole seconds.
class IStreamPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{3A1F7C52-8E4B-4D19-A6F3-2B9E0C5D7184}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    // Seconds of lost connection after which the play ends; 0 reconnects
    // for ever, -1 ends at the first loss.
    virtual qint32 GetTimeout() const = 0;
    virtual void SetTimeout(qint32 iValue) = 0;
    // Seconds from silence to full volume at each start.
    virtual qint32 GetFadeIn() const = 0;
    virtual void SetFadeIn(qint32 iValue) = 0;
    // Seconds of silence after which the play ends; 0: never.
    virtual qint32 GetSilenceDetection() const = 0;
    virtual void SetSilenceDetection(qint32 iValue) = 0;

protected:
    ~IStreamPlaylistItem() override = default;
};

// Plays for exactly its duration.
class IFiniteStreamPlaylistItem : public virtual IStreamPlaylistItem
{
    KV_INTERFACE_ID("{0F6A9D23-C854-4B71-8E3A-5D2B7C9E4F10}")
protected:
    ~IFiniteStreamPlaylistItem() override = default;
};

// Plays until stopped, faded out or ended by its source.
class IInfiniteStreamPlaylistItem : public virtual IStreamPlaylistItem
{
    KV_INTERFACE_ID("{7C21E5B8-3A96-4D0F-B4C7-E18F2A6D9530}")
protected:
    ~IInfiniteStreamPlaylistItem() override = default;
};

// A live input: the record device routed to "LiveFeed_Input<n>".
class ILiveFeedPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{D94B0E61-2F7C-4A85-9C13-6B8E5A0F2D47}")
public:
    // n of the routing node, 1 to 16 as the core module registers them.
    virtual qint32 GetRecordDeviceIndex() const = 0;
    virtual void SetRecordDeviceIndex(qint32 iValue) = 0;
    // Seconds the input is delayed by.
    virtual double GetDelay() const = 0;
    virtual void SetDelay(double iValue) = 0;
    virtual qint32 GetFadeIn() const = 0;
    virtual void SetFadeIn(qint32 iValue) = 0;
    virtual qint32 GetSilenceDetection() const = 0;
    virtual void SetSilenceDetection(qint32 iValue) = 0;

protected:
    ~ILiveFeedPlaylistItem() override = default;
};

class IFiniteLiveFeedPlaylistItem : public virtual ILiveFeedPlaylistItem
{
    KV_INTERFACE_ID("{4E8D1A37-B062-4F95-A7C4-0D3E9B6F2C81}")
protected:
    ~IFiniteLiveFeedPlaylistItem() override = default;
};

class IInfiniteLiveFeedPlaylistItem : public virtual ILiveFeedPlaylistItem
{
    KV_INTERFACE_ID("{A25F7C90-4D1B-4E38-8B6A-F93C0E1D5B74}")
protected:
    ~IInfiniteLiveFeedPlaylistItem() override = default;
};

// A container with a content playlist per region (1 to 255).
// A container with a content playlist per region (1 to 255); region 0 (the
// common output) raises EArgumentOutOfRangeException.
class IRegionContainerPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{C4E28B61-7D3A-4F05-9B1C-6A0D8E2F5937}")
public:
    // True when the region's playlist exists and holds an item.
    virtual bool HasContent(quint8 iRegion) const = 0;
    // The region's playlist, created empty on first use.
    virtual TRef<IPlaylist> GetContent(quint8 iRegion) = 0;
    // cdPIOther; neither rebuilds the layout by itself.
    virtual TAutoFillMethod GetAutoFillMethod() const = 0;
    virtual void SetAutoFillMethod(TAutoFillMethod iValue) = 0;
    // The item itself, not a copy; null: none.
    virtual TRef<IPlaylistItem> GetFiller() const = 0;
    virtual void SetFiller(IPlaylistItem* iValue) = 0;

protected:
    ~IRegionContainerPlaylistItem() override = default;
};

// The address of an advertising block: the database and station whose
// scheduler built it, its slot (the hour; 0: none) and its block number.
// Every change bit.
class IAdContainer : public virtual IInterface
{
    KV_INTERFACE_ID("{2A6D9F41-E8B3-4C70-95A2-6B1E0D7C8F34}")
public:
    virtual QString GetAdDatabase() const = 0;
    virtual void SetAdDatabase(const QString& iValue) = 0;
    virtual QString GetAdStation() const = 0;
    virtual void SetAdStation(const QString& iValue) = 0;
    virtual TDateTime GetAdSlot() const = 0;
    virtual void SetAdSlot(TDateTime iValue) = 0;
    virtual qint32 GetAdBlock() const = 0;
    virtual void SetAdBlock(qint32 iValue) = 0;

protected:
    ~IAdContainer() override = default;
};

// The advertising container: a plain container holding one block.
class IAdContainerPlaylistItem : public virtual IContainerPlaylistItem, public virtual IAdContainer
{
    KV_INTERFACE_ID("{7B05D3E9-2C6F-4A81-B4E7-91F3A0C6D258}")
public:
    // The region mapping the block was derived with; stored only.
    virtual QString GetRegionMapping() const = 0;
    virtual void SetRegionMapping(const QString& iValue) = 0;

protected:
    ~IAdContainerPlaylistItem() override = default;
};

// The regionalised advertising container: the block per region.
class IAdRegionContainerPlaylistItem : public virtual IRegionContainerPlaylistItem, public virtual IAdContainer
{
    KV_INTERFACE_ID("{E5C03A7D-14F9-4B62-8D0A-3F7B9E16C2D8}")
public:
    virtual QString GetRegionMapping() const = 0;
    virtual void SetRegionMapping(const QString& iValue) = 0;

protected:
    ~IAdRegionContainerPlaylistItem() override = default;
};
