#pragma once

// TDBPlaylistEditor: how the database window edits one stored hour.
//
// It keeps the edit state (TPlaylistInfo: the shown content, the content as
// last loaded or saved, its version stamp, the content hash and the hour's
// attributes) with the slot, sub-playlist and station, and runs the
// procedures the window's actions call: loading a slot, the unsaved-changes
// guard, modification tracking, saving under optimistic concurrency, and
// the three-way merge when the database holds a version other than the one
// loaded (a refused save, or another instance's "DB_PLAYLIST_CHANGE").
//
// A failed load keeps slot, sub-playlist and content as they were, so a
// later save can never write one hour's content into another. A merge that
// cannot be completed leaves content, base and stamp untouched.
//
// The questions (save before leaving? how to settle a conflict?) go through
// replaceable callbacks; their defaults show the window's dialogs.
//
// GUI thread only; requests are synchronous.

#include "DB/GUI/Forms/Playlists/DatabasePlaylist.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QString>

#include <functional>

class IInstanceData;
class IStrings;
class TDBAccess;
class TPlaylistMerger;
struct TMessageRec;
class QWidget;

struct TPlaylistInfo
{
    TRef<IDBPlaylist> Content;
    TRef<IDBPlaylist> OrigContent;
    TPlaylistVersionInfo VersionInfo;
    QString Hash;
    bool HashDiffers = false;
    TRef<IStrings> Attributes;
    bool AttributesChanged = false;

    bool Changed() const { return HashDiffers || AttributesChanged; }
};

// The answers of the conflict question, in the order of its buttons.
enum class TPlaylistConflictChoice
{
    SaveAnyway,
    DiscardMine,
    KeepBoth,
    ResolveManually,
    Cancel
};

// The answers of the unsaved-changes question.
enum class TSaveQuestionAnswer
{
    Yes,
    No,
    Cancel
};

class TDBPlaylistEditor
{
public:
    // iAccess must be a library facade (TDBAccess): the versioned save is its own.
    TDBPlaylistEditor(IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation);
    ~TDBPlaylistEditor();
    TDBPlaylistEditor(const TDBPlaylistEditor&) = delete;
    TDBPlaylistEditor& operator=(const TDBPlaylistEditor&) = delete;

    TPlaylistInfo& Info() { return fInfo; }
    const TPlaylistInfo& Info() const { return fInfo; }
    TDBMainPlaylist* Content() const { return fMainContent.Get(); }
    TDateTime Slot() const { return fPlaylistSlot; }
    int SubPlaylist() const { return fSubPlaylist; }
    QString Station() const { return fCurrentStation; }

    // btoWaitHard and btoWaitSoft from the window's settings; the live
    // remaining option is never set here.
    void ApplyBacktimingSettings(bool iFixedTimeHardWait, bool iFixedTimeSoftWait);

    // The hour nearest to iSlot (ties to even).
    static TDateTime SnapToHour(TDateTime iSlot);
    // False when nothing was loaded: the same slot and sub-playlist without
    // iForce, or the guard cancelled. Errors of the requests pass on and
    // leave everything as it was.
    bool LoadSlot(TDateTime iSlot, int iSubPlaylist, bool iForce);
    // Passes when nothing changed, else asks: Yes saves, No passes, Cancel fails.
    bool SaveChangesGuard();
    // After the guard: the content's station, then the slot reloaded.
    bool ChangeStation(const QString& iStation);
    // What a change message of the content does: marks the hash as
    // differing once the content's hash is another.
    void ContentChanged();
    // The attributes were edited.
    void AttributesEdited();

    // Saves with the loaded version; a refused save (409) merges and saves
    // again. False when a merge was cancelled or failed (nothing saved);
    // other errors pass on and change nothing.
    bool Save();
    // Save while something changed, swallowing every error (the playlist
    // stays changed).
    bool AutoSave();
    // The three-way merge with the stored playlist; false when cancelled or
    // failed.
    bool MergeWithStored();
    // A "DB_PLAYLIST_CHANGE" of this database, slot and sub-playlist with a
    // version other than ours merges; true when it did. Our own echo and
    // other messages are ignored.
    bool HandleNetworkMessage(const TMessageRec& iMessage);

    std::function<TSaveQuestionAnswer()> OnAskSave;
    // Given the stored side's stamp.
    std::function<TPlaylistConflictChoice(const TPlaylistVersionInfo&)> OnConflict;
    // The manual resolution; true when the user accepted the merge.
    std::function<bool(TPlaylistMerger&)> OnResolveManually;
    std::function<void(const QString&)> OnError;
    // The window the default dialogs belong to.
    QWidget* DialogParent = nullptr;

private:
    void ShowError(const QString& iText) const;

    IInstanceData* const fInstance;
    const TRef<IDBAccess> fAccess;
    TDBAccess* const fFacade;
    TRef<TDBMainPlaylist> fMainContent;
    TPlaylistInfo fInfo;
    TDateTime fPlaylistSlot;
    int fSubPlaylist = 0;
    QString fCurrentStation;
};

// The text of the conflict question for the stored side's stamp.
QString PlaylistConflictText(const TPlaylistVersionInfo& iTheirs);
