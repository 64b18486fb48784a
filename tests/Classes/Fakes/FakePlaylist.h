/*
 * Lets code that expects a playlist run against a plain item list. Items and their metadata live
 * in the serializable list base, and the typed getters here only convert what that base holds to
 * playlist interfaces. Start times take the same route, through the metadata of an entry. The
 * multi-playlist variant builds on the same storage and adds its own inert operations.
 */
#pragma once

// A playlist reduced to a real serializable list of items: what the factory,
// the file import and the routines below the playlist library use. Loading
// only records the file and lookup it was given; the playlist's own
// operations (times, insertion of files, automix, ...) answer with empty
// values and change nothing.

#include "Classes/SerializableList.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/PlaylistIntf.h"

#include <QString>

// IPlaylist is a virtual base, so a derived class that reaches it by more than one path still has
// a single IPlaylist part.
class TFakePlaylist : public TSerializableList, public virtual IPlaylist
{
    KV_CLASS(TFakePlaylist, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    using TSerializableList::Add;
    // Without metadata of its own (the list's).
    void Add(const TRef<IPlaylistItem>& iItem) { TSerializableList::Add(iItem.Get()); }
    // Appends with metadata holding iStartTime as the calculated start.
    void AddWithStartTime(const TRef<IPlaylistItem>& iItem, TDateTime iStartTime);

    // Leaves fLookup alone: after an earlier LoadFromFileEx, Lookup() still gives the lookup of
    // that call.
    void LoadFromFile(const QString& iFilename) override { fLoadedFile = iFilename; }
    // Replaces both records, so passing a null lookup clears the previous one. No items are added,
    // and the progress indicator is ignored.
    void LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator*) override
    {
        fLoadedFile = iFilename;
        fLookup = iLookup;
    }
    const QString& LoadedFile() const { return fLoadedFile; }
    // A plain pointer with no ownership; whoever passed the lookup must keep it alive for as long
    // as a test uses it.
    IItemLookup* Lookup() const { return fLookup; }

    TRef<IPlaylistItem> GetItem(int iIndex) const override { return QueryForced<IPlaylistItem>(GetListItem(iIndex)); }
    TRef<IPlaylistItemMetadata> GetMetadata(int iIndex) const override
    {
        return Query<IPlaylistItemMetadata>(GetListItemMetadata(iIndex));
    }
    // Gives an empty reference when the item is not in the list, so check the result before use.
    TRef<IPlaylistItemMetadata> GetMetadataOfItem(const IPlaylistItem* iItem) const override;
    TItemPlaybackInfo GetItemPlaybackInfo(int) const override { return {}; }
    int GetHistoryCount() const override { return 0; }
    double GetDuration() const override { return 0.0; }
    double GetEffectiveDuration() const override { return 0.0; }
    double GetActiveDuration() const override { return 0.0; }
    // The insert operations report 0 and leave the list as it was; a test fills the list through
    // Add or AddWithStartTime.
    int InsertFile(int, const QString&, TFileImportTasks) override { return 0; }
    int InsertDirectory(int, const QString&, TFileImportTasks) override { return 0; }
    int InsertFiles(int, const QStringList&, TFileImportTasks) override { return 0; }
    int InsertFilesEx(int, const QStringList&, TFileImportTasks, IProgressIndicator*) override { return 0; }
    QString ErrorCheckItem(int) override { return {}; }
    int ErrorCheck(IStrings*, IProgressIndicator*) override { return 0; }
    void SkipToTime(TDateTime) override {}
    TRef<IPlaylistItem> GetNext(const IPlaylistItem*) const override { return {}; }
    // Unlike the other time getters, this one reads stored data: the start time of the given type
    // in the entry's metadata.
    TDateTime GetStartTime(int iIndex, TStartTimeType iType) const override;
    TDateTime GetBaseTime() const override { return {}; }
    void SetBaseTime(TDateTime) override {}
    TDateTime GetBacktimingBaseTime() const override { return {}; }
    TDateTime GetEndTime() const override { return {}; }
    int GetErrorCount() const override { return 0; }
    int GetUnderrunCount() const override { return 0; }
    // Gives -1 even for the ID of an item that is in the list; IndexOf does search by item.
    int IndexOfUniqueID(const QString&) const override { return -1; }
    QString GetTitle() const override { return {}; }
    void SetTitle(const QString&) override {}
    bool ContainsSlot(TDateTime) const override { return false; }
    bool GetAutoAutoMix() const override { return false; }
    void SetAutoAutoMix(bool) override {}
    void AutoMix() override {}
    void AutoMixWithRules(IAutoMixRuleList*) override {}
    bool HandleDynamicContent(bool) override { return false; }
    int GetRemainingCount() const override { return 0; }
    TSetOfByte GetRegions(quint8) const override { return {}; }
    // True whatever was added, so it says nothing about the number of entries.
    bool IsContentEmpty(bool) const override { return true; }
    void SaveToFileWithFilter(const QString&, const QString&) const override {}
    void UpdateBacktiming() override {}
    void BalanceFixTimes() override {}
    // An explicit -1.0, where the other fixed answers for times are default-constructed values.
    TDateTime GetNextFixedTime() const override { return TDateTime(-1.0); }
    TRef<IPlaylistItem> GetNextFixedTimeItem() const override { return {}; }
    // The callback is not invoked even when the list has entries, so code that gathers items by
    // traversal finds none here.
    void Traverse(const TItemCallback&) override {}
    void TraverseEx(const TItemCallbackEx&, const TItemCallbackEx&, const TPlaylistItemPath&,
                    const TSetOfByte&) override
    {
    }
    TRef<IPlaylistEnumerator> GetPlaylistEnumerator() const override { return {}; }

protected:
    // Not public, so an instance can't be deleted directly or placed on the stack; protected
    // rather than private because TFakeMultiPlaylist derives from it.
    ~TFakePlaylist() override = default;

    TRef<IInterface> CreateMetadata(IInterface* iItem) override;

private:
    QString fLoadedFile;
    IItemLookup* fLookup = nullptr;
};

// Empty, and stays so: the Add operations add nothing.
class TFakeMultiPlaylist final : public TFakePlaylist, public virtual IMultiPlaylist
{
    KV_CLASS(TFakeMultiPlaylist, TFakePlaylist)

public:
    using TFakePlaylist::TFakePlaylist;
    using TFakePlaylist::GetRegions;

    TRef<IMultiPlaylistItemMetadata> GetMultiPlaylistMetadata(int iIndex) const override
    {
        return QueryForced<IMultiPlaylistItemMetadata>(GetListItemMetadata(iIndex));
    }
    // Declaring this overload would hide the inherited GetRegions(quint8) if the using declaration
    // above did not bring it back.
    TSetOfByte GetRegions() const override { return {}; }
    void AddItem(IPlaylistItem*, double, bool, quint8, int, IPlaylist*) override {}
    void AddPlaylist(IPlaylist*, double, bool, quint8, int, double, IPlaylist*) override {}
    void AddMultiPlaylist(IMultiPlaylist*, double, bool, quint8, int, IPlaylist*) override {}
    TRef<IStrings> CreateCueSheet(const QString&, double, const TSetOfByte&, TPlaylistItemTypes) const override
    {
        // An empty reference, not an empty list of strings.
        return {};
    }

private:
    ~TFakeMultiPlaylist() override = default;
};
