#pragma once

// Playlists: the ordered lists of items every running order of the system
// is built on (on-air playlists, database and generator playlists, the
// inner playlists of containers), the multi-playlist that lays items out on
// one time line, the lookup that resolves stored database references while a
// playlist loads, search queries and the playlist file formats the factory
// keeps.
//
// Every getter reads under the playlist's lock; every change runs inside an
// update, and the outermost EndUpdate recalculates the times, durations and
// counts, so readers never trigger a calculation. An index outside the list
// raises EArgumentOutOfRangeException.

#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Importers/PlaylistImportTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>
#include <QStringList>

class IAutoMixRuleList;
class IPlaylistItem;
class IProgressIndicator;
class IStrings;

// Finds the database items a loading playlist refers to. Each lookup raises
// when the item is not found.
class IItemLookup : public virtual IInterface
{
    KV_INTERFACE_ID("{C97BDA5F-712A-42DD-B247-7A6C57DCDBAA}")
public:
    virtual TRef<IPlaylistItem> LookupByID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByInternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByExternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) = 0;

protected:
    ~IItemLookup() override = default;
};

// How the time calculation treats fixed times and the playing item.
// WaitHard/WaitSoft: a hard (soft) fixed item waits for its time instead of
// following the item before it early. LiveRemaining: the playing item's
// remaining duration counts from the position it was started at.
KV_ENUM(TBacktimingOption, quint8, btoWaitHard, btoWaitSoft, btoLiveRemaining)

using TBacktimingOptions = TSet<TBacktimingOption>;

// Whether an item is on a playing player, where in its file it is, from
// which position and at what time it was started. A plain playlist knows
// of no player: IsPlaying false and everything else 0.
struct TItemPlaybackInfo
{
    bool IsPlaying = false;
    // Seconds in the item's file.
    double Position = 0.0;
    double StartPosition = 0.0;
    TDateTime StartTime;
};

// Walks a copy of a playlist's items, taken when it was created.
class IPlaylistEnumerator : public virtual IBaseListEnumerator
{
    KV_INTERFACE_ID("{E8E329FE-47BB-4602-8682-18FB76FCAA74}")
public:
    // GetCurrent as an item; raises EArgumentOutOfRangeException before the
    // first MoveNext and after the last.
    virtual TRef<IPlaylistItem> GetCurrentItem() const = 0;

protected:
    ~IPlaylistEnumerator() override = default;
};

class IPlaylist : public virtual ISerializableList
{
    KV_INTERFACE_ID("{5EB36834-2989-40A0-B5E5-0E8F433D0DE3}")
public:
    virtual TRef<IPlaylistItem> GetItem(int iIndex) const = 0;
    virtual TRef<IPlaylistItemMetadata> GetMetadata(int iIndex) const = 0;
    // Null when the item is not in the list.
    virtual TRef<IPlaylistItemMetadata> GetMetadataOfItem(const IPlaylistItem* iItem) const = 0;
    virtual TItemPlaybackInfo GetItemPlaybackInfo(int iIndex) const = 0;
    // The leading items that were played or skipped; counting stops at the
    // first item in another state.
    virtual int GetHistoryCount() const = 0;
    // Seconds: the items' effective durations (the last item's audible
    // duration), only those not yet played, and all effective durations.
    virtual double GetDuration() const = 0;
    virtual double GetEffectiveDuration() const = 0;
    virtual double GetActiveDuration() const = 0;

    // The number of items inserted at iIndex. A playlist file is unpacked
    // into its items with fitUnpackPlaylists. Errors of loading or making
    // the item pass to the caller.
    virtual int InsertFile(int iIndex, const QString& iFilename, TFileImportTasks iTasks) = 0;
    // The folder's audio files in name order, without metadata sidecars
    // (.kmd); returns the number of files handed on.
    virtual int InsertDirectory(int iIndex, const QString& iDirectory, TFileImportTasks iTasks) = 0;
    // A folder among iFiles gives every audio file below it. The items are
    // built in a playlist of their own and inserted in one change, so the
    // playlist announces one change and recalculates once; when building
    // fails nothing is inserted. Returns the number of names after folders
    // were expanded. iProgress may be null.
    virtual int InsertFiles(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks) = 0;
    virtual int InsertFilesEx(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks,
                              IProgressIndicator* iProgress) = 0;

    // The item's error text (empty when fine); sets or clears pisfError.
    virtual QString ErrorCheckItem(int iIndex) = 0;
    // Checks every item; adds "summary: error" to iMessages (may be null)
    // per erroneous item and returns their number. iProgress may be null.
    virtual int ErrorCheck(IStrings* iMessages, IProgressIndicator* iProgress) = 0;
    // Deletes the items before the last one whose calculated start is at or
    // before iTime, and moves that item's cue-in forward by the time it
    // would already have played. A time before every calculated start
    // changes nothing.
    virtual void SkipToTime(TDateTime iTime) = 0;
    // Null for the last item and for an item not in the list.
    virtual TRef<IPlaylistItem> GetNext(const IPlaylistItem* iItem) const = 0;
    // cNoStartTime when not set.
    virtual TDateTime GetStartTime(int iIndex, TStartTimeType iType) const = 0;

    // 0: none. With a base time the times are absolute, measured from its
    // nearest daily occurrence to now.
    virtual TDateTime GetBaseTime() const = 0;
    virtual void SetBaseTime(TDateTime iValue) = 0;
    // 0 without a base time.
    virtual TDateTime GetBacktimingBaseTime() const = 0;
    // -1 when it cannot be calculated (an item of open length before the end).
    virtual TDateTime GetEndTime() const = 0;
    // Error items (IErrorPlaylistItem).
    virtual int GetErrorCount() const = 0;
    // Items with a calculated underrun above 0.
    virtual int GetUnderrunCount() const = 0;
    // Case-sensitive; -1 when no item has it.
    virtual int IndexOfUniqueID(const QString& iID) const = 0;
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    // Whether an item's "$PLAYLISTSLOT" attribute names iSlot (to the second).
    virtual bool ContainsSlot(TDateTime iSlot) const = 0;
    // Automatic mixing after every change of membership or order.
    virtual bool GetAutoAutoMix() const = 0;
    virtual void SetAutoAutoMix(bool iValue) = 0;
    // Every item not locked for automix goes back to its snapshot, then the
    // rules shape each transition between two unlocked neighbours.
    virtual void AutoMix() = 0;
    virtual void AutoMixWithRules(IAutoMixRuleList* iRules) = 0;
    // Asks the items (all, or those with dynamic content) to update their
    // content, outside the playlist's lock; true when one changed.
    virtual bool HandleDynamicContent(bool iAllItems) = 0;
    // Items in state pisNormal or pisPlaying.
    virtual int GetRemainingCount() const = 0;
    // The union of the items' regions; empty for an empty list.
    virtual TSetOfByte GetRegions(quint8 iDefault) const = 0;
    // True when every item's content is empty (and for an empty list).
    virtual bool IsContentEmpty(bool iUseRegionMapping) const = 0;
    // Replaces the content by the file's through the importer of its
    // extension ("Unknown file extension: %s" when there is none); the
    // playlist is unchanged when loading fails. iLookup and iProgress may be null.
    virtual void LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator* iProgress) = 0;
    // Through the exporter of class ID iFilter, or of the file's extension
    // when iFilter is empty; any failure raises "Error saving playlist: %s".
    virtual void SaveToFileWithFilter(const QString& iFilename, const QString& iFilter) const = 0;
    // Recalculates the times inside an update.
    virtual void UpdateBacktiming() = 0;
    // Moves floating items (normal timing, not yet played) across fixed-time
    // items to remove underruns and overflows, never across an item with
    // pioPreventFloat. Moves that undo each other end it, the times then
    // being those of the order reached; the system log gets one warning
    // until a balancing ends normally again.
    virtual void BalanceFixTimes() = 0;
    // The calculated start of the first item that starts a fixed-time run;
    // -1 and null when none.
    virtual TDateTime GetNextFixedTime() const = 0;
    virtual TRef<IPlaylistItem> GetNextFixedTimeItem() const = 0;
    // Under the read lock, each item under its own read lock around the
    // callbacks; a callback may change the step (0: visit the index again).
    // Traverse visits every region with no path.
    virtual void Traverse(const TItemCallback& iCallback) = 0;
    virtual void TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                            const TPlaylistItemPath& iPath, const TSetOfByte& iRegions) = 0;
    virtual TRef<IPlaylistEnumerator> GetPlaylistEnumerator() const = 0;

protected:
    ~IPlaylist() override = default;
};

// The metadata of a multi-playlist entry. The setters compare and set
// inside an update.
class IMultiPlaylistItemMetadata : public virtual IPlaylistItemMetadata
{
    KV_INTERFACE_ID("{2DE2C550-3EFF-421D-9154-A8D9D7177921}")
public:
    // How deep the entry was nested when it was added (0: added directly).
    virtual int GetLevel() const = 0;
    virtual void SetLevel(int iValue) = 0;
    // The output region, 0 meaning all regions.
    virtual int GetRegion() const = 0;
    virtual void SetRegion(int iValue) = 0;
    // Kept for the editors of the multi-track view.
    virtual bool GetExpanded() const = 0;
    virtual void SetExpanded(bool iValue) = 0;
    // Seconds on the time line where position 0 of the entry's file lies.
    virtual double GetOffset() const = 0;
    virtual void SetOffset(double iValue) = 0;

protected:
    ~IMultiPlaylistItemMetadata() override = default;
};

// The entries of several playlists laid out on one time line. Entries hold
// the items themselves, not copies. Its duration runs to the latest fade
// end, its effective duration to the latest playback end; it calculates no
// start times.
class IMultiPlaylist : public virtual IPlaylist
{
    KV_INTERFACE_ID("{94787834-5FE5-4DCE-AFE2-5C43F01D8B69}")
public:
    using IPlaylist::GetRegions;

    virtual TRef<IMultiPlaylistItemMetadata> GetMultiPlaylistMetadata(int iIndex) const = 0;
    // The entries' regions (0 included when an entry has region 0).
    virtual TSetOfByte GetRegions() const = 0;
    // The Add operations each run inside one update. With iExpand an
    // aggregated item (a container) is replaced by its content, one level
    // deeper. Items in iBlacklist (may be null) are left out.
    virtual void AddItem(IPlaylistItem* iItem, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                         IPlaylist* iBlacklist) = 0;
    // One after another from iOffset, iExtraOffset seconds apart, each
    // item's cue-in (and, after the first, its preroll) before its place;
    // a padded item lies over the one before it. Error items and items that
    // cannot be cued are left out.
    virtual void AddPlaylist(IPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                             double iExtraOffset, IPlaylist* iBlacklist) = 0;
    // The entries of iList moved by iOffset; with iRegion not 0 only those of
    // region 0 (which take iRegion) and of iRegion. An entry that cannot be
    // cued raises EMessage "Item '%s' is not cueable."; the entries before it stay.
    virtual void AddMultiPlaylist(IMultiPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                                  IPlaylist* iBlacklist) = 0;
    // A CUE sheet over the recording iFilename of what the entries of the
    // given regions and item types played: a track per entry and per track
    // marker inside an entry, times reduced by iMinCueIn.
    virtual TRef<IStrings> CreateCueSheet(const QString& iFilename, double iMinCueIn, const TSetOfByte& iRegions,
                                          TPlaylistItemTypes iItemTypes) const = 0;

protected:
    ~IMultiPlaylist() override = default;
};

// A file format object with the messages its loads and saves collected.
class IFileStorage : public virtual IInterface
{
    KV_INTERFACE_ID("{0E5C1F6B-5B7C-4B8F-9A40-2C1D7E3A9F10}")
public:
    // A copy; the list only grows over the object's life.
    virtual TRef<IStrings> GetWarnings() const = 0;

protected:
    ~IFileStorage() override = default;
};

class IPlaylistStorage : public virtual IFileStorage
{
    KV_INTERFACE_ID("{8F4B2C71-0D3E-4A55-B6C8-19E7F2A4D063}")
protected:
    ~IPlaylistStorage() override = default;
};

class IPlaylistExporter;

// A playlist file format that can be read; classes of it are registered with
// the factory under this interface. Loads raise when the file cannot be
// read; entries that cannot become items become error or dummy items and
// warnings. Progress indicators may be null.
class IPlaylistImporter : public virtual IPlaylistStorage
{
    KV_INTERFACE_ID("{4B2A8F4D-3E2D-4C4B-8D01-58F66BCBCA96}")
public:
    // Resolves the file's database references; may be null.
    virtual void SetItemLookup(IItemLookup* iValue) = 0;
    virtual void SetFileImportTasks(TFileImportTasks iValue) = 0;
    virtual void SetDefaultItemType(TPlaylistItemType iValue) = 0;
    virtual void SetHourSplitMode(TPlaylistSplitMode iValue) = 0;
    virtual void SetHourSplitParameter(const QString& iValue) = 0;
    virtual void SetBlockSplitMode(TPlaylistSplitMode iValue) = 0;
    virtual void SetBlockSplitParameter(const QString& iValue) = 0;
    // Relative audio file names resolve against this folder.
    virtual void SetAudioFileFolder(const QString& iValue) = 0;
    // Appended to audio file names without extension; "." is put in front
    // of a value that lacks it.
    virtual void SetAudioFileExtension(const QString& iValue) = 0;
    // The date (with the hour as day fraction) and block that the file's
    // name gives for iStyle; false, outputs untouched, when it gives none.
    virtual bool FilenameToSlot(const QString& iFilename, TPlaylistImportStyle iStyle, TDateTime& oSlot,
                                int& oBlock) = 0;
    virtual TRef<IPlaylist> LoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) = 0;
    // Hours count from 0, blocks from 1; a part without items is an empty
    // playlist. iHour -1: the file holds one hour or block, not a day.
    virtual TRef<IPlaylist> LoadPlaylistHour(const QString& iFilename, int iHour, IProgressIndicator* iProgress) = 0;
    virtual TRef<IPlaylist> LoadPlaylistBlock(const QString& iFilename, int iHour, int iBlock,
                                              IProgressIndicator* iProgress) = 0;
    // The writer of the same format, or none.
    virtual TRef<IPlaylistExporter> CreateExporter() = 0;

protected:
    ~IPlaylistImporter() override = default;
};

// A playlist file format that can be written; registered like the importers.
class IPlaylistExporter : public virtual IPlaylistStorage
{
    KV_INTERFACE_ID("{D843028E-068C-4B91-8064-EB89D5413EFA}")
public:
    // Raises when the file cannot be written. iProgress may be null.
    virtual void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) = 0;

protected:
    ~IPlaylistExporter() override = default;
};

// What the factory class of a file format says about the files it handles,
// besides what every factory class says.
class IFileStorageClass : public virtual IInterface
{
    KV_INTERFACE_ID("{336D1BE7-59BB-4147-B9B7-ECC4EFDD0A71}")
public:
    // A new list of the extensions, without dot.
    virtual TRef<IStrings> GetExtensions() const = 0;
    // iExtension without dot.
    virtual bool SupportsExtension(const QString& iExtension) const = 0;
    // One "Description (*.ext)=*.ext" line per extension, in order.
    virtual TRef<IStrings> GetFileFilter() const = 0;
    // The first extension; empty when there is none.
    virtual QString GetDefaultExtension() const = 0;

protected:
    ~IFileStorageClass() override = default;
};
