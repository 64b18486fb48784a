/*
 * Builds a chain that a test sets up from the inside out: players belong to a playback control,
 * controls and a cartwall to an engine, and the engine to a module. Code under test walks it from
 * the module's GetEngine down to a player. Commands mostly change no state and are written to
 * string journals instead, while states come from setters the test calls. Editing calls are passed
 * on to a content list, which must have been given at construction. An update level, raised by
 * BeginUpdate and lowered by EndUpdate, marks the control's journal entries made in between.
 */
#pragma once

// A playout reduced to what the rest of the program asks of it: a module
// that hands out an engine, whose playback controls answer their next items
// with a playlist a test gives (none by default), their automation and their
// players' states as a test sets them, and a cartwall a test may give. A
// control given a content playlist changes it as the real one would and
// journals the calls that drive automation, with the playing state they found.

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Foundation/SXMLDocument.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "Classes/Lists/BaseList.h"
#include "DB/DatabaseIntf.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "FakeUpdateObject.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlaylistContentIntf.h"
#include "Playout/SourceControlIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QList>
#include <QStringList>

#include <mutex>
#include <utility>

// Commands and state are not connected here: telling the player to start adds "Start" to the
// journal, but GetState() keeps giving what the test last set. A test that needs the follow-up
// state must set it itself.
class TFakePlayerControl final : public TFakeUpdateObject<IPlaylistPlayerControl>
{
public:
    TFakePlayerControl() : TFakeUpdateObject(QStringLiteral("FakePlayerControl")) {}

    // IPlayerControl: the state a test sets; everything else neutral.
    TPlayerState GetState() const override { return fState; }
    // Fills in only the state; the other members keep the defaults of a new snapshot, so they say
    // nothing about this player.
    TPlayerSnapshot GetSnapshot() const override
    {
        TPlayerSnapshot snapshot;
        snapshot.State = fState;
        return snapshot;
    }
    void SetState(TPlayerState iValue) { fState = iValue; }
    TRef<IPlaylistItem> GetItem() const override { return {}; }
    QString GetCaption() const override { return {}; }
    void SetCaption(const QString&) override {}
    QString GetColor() const override { return {}; }
    void SetColor(const QString&) override {}
    bool GetPFL() const override { return false; }
    // Journals the switch but does not store it, so GetPFL() still answers false afterwards. A
    // test checks Calls() for "PFL ON" or "PFL OFF" instead.
    void SetPFL(bool iValue) override { Record(iValue ? QStringLiteral("PFL ON") : QStringLiteral("PFL OFF")); }
    double GetPosition() const override { return 0; }
    bool GetIsNext() const override { return false; }
    void SetIsNext(bool) override {}
    bool GetAutoFadeOut() const override { return false; }
    void SetAutoFadeOut(bool) override {}
    bool GetDisableLoop() const override { return false; }
    void SetDisableLoop(bool) override {}
    int GetIndex() const override { return 0; }
    int GetPlaybackControlIndex() const override { return 0; }
    QString GetCommandID() const override { return {}; }
    QString GetDeviceConfigID() const override { return {}; }
    TRef<IAudioSource> GetSource() const override { return {}; }
    TRef<ISourceControl> GetOnAirSourceControl() const override { return {}; }
    TRef<ISourceControl> GetPFLSourceControl() override { return {}; }
    TRef<IAudioSource> GetPFLSource() override { return {}; }
    double GetEOFWarning() const override { return 0; }
    void SetEOFWarning(double) override {}
    double GetFadeDuration() const override { return 0; }
    void SetFadeDuration(double) override {}
    double GetPreroll() const override { return 0; }
    void SetPreroll(double) override {}
    double GetNextItemPreroll() const override { return 0; }
    void SetNextItemPreroll(double) override {}
    float GetVolume() const override { return 0; }
    void SetVolume(float) override {}
    TPlayerControlOptions GetOptions() const override { return {}; }
    void SetOptions(TPlayerControlOptions) override {}
    // Does not look at the state: it stays false even when the test has set a playing state, so
    // code must use GetState() to see the difference.
    bool IsActive() const override { return false; }
    bool IsAfterStartNext() const override { return false; }
    bool IsAfterEOFWarning() const override { return false; }
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    void Open(IPlaylistItem*, IPlaylistItemMetadata*, ISourceControl*) override {}
    void OpenSync(IPlaylistItem*, IPlaylistItemMetadata*, ISourceControl*) override {}
    void Close() override {}
    void ReleaseItem() override {}
    // The direct methods here leave no trace in the journal. Only SetPFL and ExecutePlayerCommand
    // are recorded, so a test that expects an entry has to drive the player through those.
    void Start() override {}
    void Stop() override {}
    void Pause() override {}
    void Reset() override {}
    void FadeOut() override {}
    void CanOpen(IPlaylistItem*, bool&) override {}
    QString GetErrorMessage() const override { return {}; }
    void ExecutePlayerCommand(TPlayerCommand iCommand) override
    {
        // The position in this table is the numeric value of the command, so the order must match
        // the enumeration, and a name added here also needs the limit below raised.
        static const char* const names[] = {"None", "Start", "Pause", "Stop", "FadeOut", "StartPause", "PauseStop"};
        // Value 1 is journaled as "Start" and 6 as "PauseStop"; from 7 on, the number itself is
        // written, so an unlisted command still shows up in the journal without reading past the
        // table.
        Record(int(iCommand) < 7 ? QString::fromLatin1(names[int(iCommand)]) : QString::number(int(iCommand)));
    }
    TPlaylistItemTypes GetAutoLoadItemTypes() const override { return {}; }
    void SetAutoLoadItemTypes(TPlaylistItemTypes) override {}

    // What the player was told (commands by name, "PFL ON"/"PFL OFF"), in order; any thread.
    QStringList Calls() const
    {
        // Copies the list while holding the lock, so the caller gets a stable snapshot that later
        // commands do not alter.
        const std::lock_guard lock(fCallsLock);
        return fCalls;
    }

private:
    ~TFakePlayerControl() override = default;

    void Record(const QString& iCall)
    {
        // The same lock as in Calls(): players may be told things from another thread than the one
        // checking the journal, and a list must not be read while it is appended to.
        const std::lock_guard lock(fCallsLock);
        fCalls.append(iCall);
    }

    TPlayerState fState = psEmpty;
    // Mutable because Calls() is const but still has to take the lock. It guards the journal only,
    // not the state above.
    mutable std::mutex fCallsLock;
    QStringList fCalls;
};

// Combines three roles: a source of next items, a holder of player fakes, and an editable playlist
// backed by the content list. Which roles work depends on the constructor: one creates players but
// no content, the other takes content but creates no players.
class TFakePlaybackControl final : public TRefCounted, public IPlaybackControl, public virtual IObservable
{
public:
    // Observing does nothing; the ID is what a test sets (0 by default).
    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return fObjectID; }
    void SetObjectID(TObjectID iValue) { fObjectID = iValue; }

    explicit TFakePlaybackControl(TRef<IPlaylist> iNextItems = {}, int iPlayerCount = 0)
        : fNextItems(std::move(iNextItems))
    {
        // Players exist from the start and their number does not change later. A count of 2 gives
        // the indexes 0 and 1; a count of 0 gives none.
        for (int index = 0; index < iPlayerCount; ++index)
            fPlayers.append(MakeRef<TFakePlayerControl>());
    }

    TFakePlaybackControl(TRef<IPlaylist> iNextItems, TRef<IBaseList> iContent)
        : fNextItems(std::move(iNextItems)), fContent(std::move(iContent))
    {
    }

    // The current item and the wanted types are ignored: both GetNextItems overloads hand out the
    // same playlist object, or a null reference when the test gave none. No filtering takes place,
    // so the test must supply a list that already fits.
    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return fNextItems; }
    void RefreshAutoHookContainers(IPlaylistItem*) override {}
    bool GetAutomation() const override { return fAutomation; }
    TPlaybackControlSnapshot GetControlSnapshot() const override
    {
        // Built from the same members as the single getters, so both ways of asking agree.
        // Automation and AutomationPlaying both come from the one automation flag, while Playing
        // is set separately: after SetAutomation(true) alone, the first two are true and Playing
        // is still false.
        TPlaybackControlSnapshot snapshot;
        snapshot.Automation = fAutomation;
        snapshot.AutomationPlaying = fAutomation;
        snapshot.Playing = fPlaying;
        snapshot.NextIndex = fNextIndex;
        snapshot.NextFixedTime = fNextFixedTime;
        snapshot.Options = GetOptions();
        return snapshot;
    }
    TRef<IPlaylistPlayerControl> GetPlayer(int iIndex) const override
    {
        // An index outside the list gives a null reference and not an exception. With two players,
        // 0 and 1 are found, while -1 and 2 give null.
        return iIndex >= 0 && iIndex < fPlayers.size() ? TRef<IPlaylistPlayerControl>(fPlayers[iIndex]) : TRef<IPlaylistPlayerControl>();
    }

    // For tests that need the concrete class to set a state or read the journal. Unlike GetPlayer,
    // it requires a valid index. The pointer is borrowed: the control keeps the reference, so it
    // must outlive the use.
    TFakePlayerControl* Player(int iIndex) const { return fPlayers.at(iIndex).Get(); }
    void SetNextFixedTime(TDateTime iValue) { fNextFixedTime = iValue; }

    // A counter and not a flag, so brackets may be nested: two begins and one end leave the level
    // at 1, and calls still count as inside. A test can check that UpdateLevel() is back at 0 to
    // see that each begin had its end.
    void BeginUpdate() override { ++fUpdateLevel; }
    void EndUpdate() override { --fUpdateLevel; }
    bool IsPlaying() const override { return fPlaying; }
    int GetNextIndex() const override { return fNextIndex; }
    // The editing calls down to Assign change the content list directly and are not journaled; a
    // test checks the list itself. They raise when the control was made without content.
    void Insert(int iIndex, IInterface* iItem) override { Content()->Insert(iIndex, iItem); }
    void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) override
    {
        Content()->InsertList(iIndex, iValue, iWithMetadata);
    }
    void Append(const IBaseList* iValue, bool iWithMetadata) override { Content()->Append(iValue, iWithMetadata); }
    void Assign(const ISerializable* iSource) override { Content()->Assign(iSource); }
    void ShuffleFrom(int iStart) override
    {
        // Recorded before the content is touched, so the entry is there even if the shuffle
        // raises. A start of 2 is written as "ShuffleFrom 2".
        Record(QStringLiteral("ShuffleFrom %1").arg(iStart));
        Content()->ShuffleFrom(iStart);
    }
    void SetAutomation(bool iValue) override
    {
        // Unlike the automation commands that follow, this one changes state as well as the
        // journal, so GetAutomation() and the snapshot reflect it at once.
        fAutomation = iValue;
        Record(QStringLiteral("SetAutomation %1").arg(iValue ? QStringLiteral("on") : QStringLiteral("off")));
    }
    // Only journaled: the playing flag and next index stay as they were. Code that waits for
    // playback to begin needs the test to call SetPlaying(true).
    void AutomationPlay() override { Record(QStringLiteral("AutomationPlay")); }
    void AutomationNext() override { Record(QStringLiteral("AutomationNext")); }
    void AutomationStop() override { Record(QStringLiteral("AutomationStop")); }
    int GetIndex() const override { return 0; }
    int GetPlayerCount() const override { return int(fPlayers.size()); }
    int GetPlayerOfItem(IPlaylistItem*) const override { return -1; }
    // Follows the automation flag and not the playing flag, so it turns true with
    // SetAutomation(true), without an AutomationPlay, and AutomationStop does not turn it off.
    bool GetAutomationPlaying() const override { return fAutomation; }
    void AutomationBreak() override { Record(QStringLiteral("AutomationBreak")); }
    void AutomationForceNext() override { Record(QStringLiteral("AutomationForceNext")); }
    // The target item is not part of the entry, so the journal shows that a jump was made but not
    // where to; the same holds for the soft jump and the detached playback.
    void AutomationJump(IPlaylistItem*) override { Record(QStringLiteral("AutomationJump")); }
    void AutomationJumpSoft(IPlaylistItem*) override { Record(QStringLiteral("AutomationJumpSoft")); }
    void PlayItemDetached(IPlaylistItem*, IAudioSink*) override { Record(QStringLiteral("PlayItemDetached")); }
    void ReleaseBackgroundSources() override {}
    int GetMaxHistoryCount() const override { return 3; }
    void SetMaxHistoryCount(int) override {}
    double GetRemainingDuration() const override { return -1.0; }
    TPlaybackControlOptions GetOptions() const override { return {}; }
    void SetOptions(TPlaybackControlOptions) override {}
    void GetItemPlaybackState(int, TPlaybackState& oState, int& oPlayerIndex, double& oPosition) const override
    {
        // Writes each output, so the caller's variables do not keep old values. The answer is the
        // same for every index: no state, no player (-1) and no position (-1).
        oState = pbsNone;
        oPlayerIndex = -1;
        oPosition = -1.0;
    }
    TRef<ISourceControl> GetSourceControl(int) const override { return {}; }
    TRef<IPlaybackControlItemMetadata> GetActivePlaylistItemMetadata(int) const override { return {}; }
    bool PlayerAutoLoad(int, bool) override { return false; }
    void AssistNext() override { Record(QStringLiteral("AssistNext")); }
    void SwapPlayers(int, int) override {}
    void SetItemState(IPlaylistItem*, TPlaylistItemState) override {}
    void SkipTo(IPlaylistItem*) override {}
    void RecycleFrom(IPlaylistItem*) override {}
    void UnpackEmbeddedPlaylist(IPlaylistItem*) override {}
    TRef<IPlaylistContentInfo> GetContentInfo() const override { return {}; }
    QString GetCurrentPlaylistFilename() const override { return {}; }
    TRef<IPlaylist> GetNextItems() const override { return fNextItems; }
    void ContentNew() override {}
    void ContentLoadDefault() override {}
    void ContentLoadFile(const QString&, IPlaylistImporter*) override {}
    void ContentLoadFileData(const QString&, IPlaylistImporter*, IPlaylist*) override {}
    void ContentSave() override {}
    void ContentSaveAsFile(const QString&, IPlaylistExporter*, IProgressIndicator*) override {}
    void ContentSaveDefault() override {}
    // Compares the numeric time values exactly, without tolerance. A slot is found only if its
    // value equals the one passed to AddSlot, so both should be computed in the same way.
    bool ContainsSlot(TDateTime iSlot) const override { return fSlots.contains(iSlot.Value()); }
    void SetLastKnownDatabasePlaylistVersion(TDateTime iSlot, const QString& iVersion) override
    {
        // The slot is written to the minute, so two slots that differ only in seconds look alike
        // in the journal. Both texts are filled in by one call, so a percent sign in the version
        // is not taken for a placeholder.
        Record(QStringLiteral("SetLastKnownDatabasePlaylistVersion %1 %2")
                   .arg(iSlot.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")), iVersion));
    }
    void SyncDatabasePlaylists(IDatabase* iDatabase) override
    {
        // Reads the ID of the database to tell which one was used, so the argument must not be
        // null.
        Record(QStringLiteral("SyncDatabasePlaylists %1").arg(iDatabase->GetUniqueID()));
    }

    void SetPlaying(bool iValue) { fPlaying = iValue; }
    // The slots ContainsSlot knows.
    void AddSlot(TDateTime iSlot) { fSlots.append(iSlot.Value()); }
    void SetNextIndex(int iValue) { fNextIndex = iValue; }
    // Each call as "<name>", with " (inside update)" when made in a bracket.
    QStringList Calls() const { return fCalls; }
    int UpdateLevel() const { return fUpdateLevel; }

private:
    ~TFakePlaybackControl() override = default;

    // The single way to the content for the editing calls above. Raising here makes a test that
    // forgot to supply content fail with a clear message instead of dereferencing a null
    // reference. The returned pointer is borrowed from the control.
    IBaseList* Content() const
    {
        if (!fContent)
            throw EAssertionFailed(QStringLiteral("The fake playback control has no content"));
        return fContent.Get();
    }
    void Record(const QString& iCall)
    {
        // Looks at the level at the moment of the call. BeginUpdate, SetAutomation(true),
        // EndUpdate and AutomationPlay give "SetAutomation on (inside update)" followed by
        // "AutomationPlay", so a test can check both the order and the bracket.
        fCalls.append(fUpdateLevel > 0 ? iCall + QStringLiteral(" (inside update)") : iCall);
    }

    TObjectID fObjectID = 0;
    TRef<IPlaylist> fNextItems;
    bool fAutomation = false;
    QList<TRef<TFakePlayerControl>> fPlayers;
    TRef<IBaseList> fContent;
    bool fPlaying = false;
    // Starts at -1, outside the range of list indexes, so that a new control does not point at the
    // first item, which has index 0.
    int fNextIndex = -1;
    // Starts at -1 and not at 0, so a test can tell the initial value from a time it has set.
    TDateTime fNextFixedTime{-1.0};
    int fUpdateLevel = 0;
    QStringList fCalls;
    // Kept as plain numbers, the form in which ContainsSlot compares them. Adding a slot twice
    // does not change the answer.
    QList<double> fSlots;
};

// A cartwall that only has an on-air mode.
class TFakeCartwallControl final : public TFakeUpdateObject<ICartwallControl>
{
public:
    explicit TFakeCartwallControl(TCartwallOnAirMode iMode = oamOnAir)
        : TFakeUpdateObject(QStringLiteral("FakeCartwall")), fMode(iMode)
    {
    }
    TCartwallOnAirMode GetOnAirMode() const override { return fMode; }
    // Stays 0 even after the mode was changed, so code that detects changes by this counter sees
    // none; a test must look at GetOnAirMode().
    quint64 GetOnAirModeChangeCount() const override { return 0; }
    void SetOnAirMode(TCartwallOnAirMode iValue) override { fMode = iValue; }
    // The extra flag has no effect: both setters simply store the mode.
    void SetOnAirModeEx(TCartwallOnAirMode iValue, bool) override { fMode = iValue; }

    TRef<ICartwallPageControlList> GetPages() const override { return {}; }
    // The grid of 3 by 1 agrees with the player count of 3 below; a change to one of these numbers
    // needs the others adjusted.
    int GetGridWidth() const override { return 3; }
    int GetGridHeight() const override { return 1; }
    int GetPlayerCount() const override { return 3; }
    TRef<IAudioSink> GetAudioSink(int, TCartwallSourceType) override { return {}; }
    int GetPadding() const override { return 4; }
    void SetPadding(int) override {}
    int GetDefaultWidth() const override { return 1; }
    void SetDefaultWidth(int) override {}
    int GetDefaultHeight() const override { return 1; }
    void SetDefaultHeight(int) override {}
    TCartwallOptions GetOptions() const override { return {}; }
    void SetOptions(TCartwallOptions) override {}
    double GetEOFWarning() const override { return 10.0; }
    void SetEOFWarning(double) override {}
    TCartwallNumbering GetNumbering() const override { return cnLeftToRight; }
    void SetNumbering(TCartwallNumbering) override {}
    int GetActivePageIndex() const override { return -1; }
    void SetActivePageIndex(int) override {}
    TRef<ICartwallPageControl> GetActivePage() const override { return {}; }
    // Clears the caller's array, so entries from an earlier call cannot be mistaken for players of
    // this cartwall, which has no active page.
    void GetActivePagePlayerStates(TCartwallPlayerStateInfoArray& oStates) override { oStates.clear(); }
    int GetActiveItemCount() const override { return 0; }
    // Gives -1 for both coordinates, a position outside the grid, whichever index is asked for.
    QPoint IndexToPosition(int) const override { return QPoint(-1, -1); }
    TRef<ICartwallPageControl> AddPage(bool) override { return {}; }
    void DeletePage(int) override {}
    void MovePage(int, int) override {}
    void LoadPageListFromXML(ISXMLNode*) override {}
    TRef<ISXMLNode> SavePageListAsXML(ISXMLDocument*) override { return {}; }
    void LoadPageListFromFile(const QString&) override {}
    void SavePageListToFile(const QString&) override {}
    void StopAllPlayers() override {}
    void AddPlaylistItems(IPlaylist*) override {}

private:
    ~TFakeCartwallControl() override = default;

    TCartwallOnAirMode fMode;
};

// Keeps its controls in the order given, and that order defines their indexes. The cartwall and
// the event list are optional and come back as null references when none was set.
class TFakePlayoutEngine final : public TRefCounted, public IPlayoutEngine
{
public:
    explicit TFakePlayoutEngine(QList<TRef<IPlaybackControl>> iControls = {}, TRef<ICartwallControl> iCartwall = {})
        : fControls(std::move(iControls)), fCartwall(std::move(iCartwall))
    {
    }
    // iCount controls without next items.
    explicit TFakePlayoutEngine(int iCount)
    {
        // A count of 2 makes controls 0 and 1, each without next items, players or content, so
        // editing calls on them raise. This constructor leaves the cartwall null.
        for (int index = 0; index < iCount; ++index)
            fControls.append(MakeRef<TFakePlaybackControl>());
    }

    int GetPlaybackControlCount() const override { return static_cast<int>(fControls.size()); }
    TRef<IPlaybackControl> GetPlaybackControl(int iIndex) const override
    {
        // Raises for a bad index, in contrast to GetPlayer on a control, which returns null. With
        // two controls, index 2 is refused, since the last valid one is 1.
        if (iIndex < 0 || iIndex >= fControls.size())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
        return fControls[iIndex];
    }
    TRef<ICartwallControl> GetCartwallControl() const override { return fCartwall; }
    TRef<IEventList> GetEventList() const override { return fEventList; }
    void SetEventList(TRef<IEventList> iValue) { fEventList = std::move(iValue); }
    void SaveEventList() override {}
    QList<TRef<IPlayerControl>> GetActivePlayers() const override { return {}; }
    // Drops the controls: a real one goes with its fixture, before the
    // factory it was built by.
    void Forget() { fControls.clear(); }

private:
    ~TFakePlayoutEngine() override = default;

    QList<TRef<IPlaybackControl>> fControls;
    TRef<ICartwallControl> fCartwall;
    TRef<IEventList> fEventList;
};

// Lets code find the playout through the module interface. The engine is passed in ready-made, so
// GetEngine() answers with it from construction on, whether or not InitializePlayout was called.
class TFakePlayoutModule final : public TModule, public virtual IPlayoutModule
{
public:
    TFakePlayoutModule(IInstanceData* iInstance, TRef<IPlayoutEngine> iEngine)
        : TModule(iInstance), fEngine(std::move(iEngine))
    {
    }
    void InitializePlayout() override {}
    // Does not release the engine: it remains available through GetEngine() until the module is
    // destroyed.
    void FinalizePlayout() override {}
    TRef<IPlayoutEngine> GetEngine() const override { return fEngine; }

private:
    ~TFakePlayoutModule() override = default;

    TRef<IPlayoutEngine> fEngine;
};
