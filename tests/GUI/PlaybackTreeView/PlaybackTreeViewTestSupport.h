/*
 * Builds a small world for the view: an instance with a temporary folder, a configuration,
 * optional core module, playlist control and players. The fakes keep their state in public fields
 * that their getters read back, and writing a field announces nothing; a test sends the message or
 * clears the row's cache itself. SetUp prepares the instance; a test then calls UseCoreModule if
 * it needs skins or colours, next MakeControl, and last creates the view. Synced and WaitFor run
 * the event loop until the view has caught up, and TearDown detaches modules and configuration
 * from the instance again.
 */
#pragma once

// What the playlist view's tests share: a playback control that is a real
// playlist (the view follows its change messages) with players whose item,
// state, next and PFL flags a test sets, and a view whose message handler a
// test may call directly.

#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Fakes/FakeUpdateObject.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "Foundation/UpdateScope.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "Playlist/Playlists/Playlist.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/FileTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/Skins/SkinManager.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

// Stands in for one player. State, Item, PFL, IsNext and Position come from the fields, most other
// getters give a neutral value, and the transport calls do nothing. An item or state therefore
// changes only when a test assigns it.
class TTestPlayer final : public TFakeUpdateObject<IPlaylistPlayerControl>
{
public:
    TTestPlayer(int iIndex, TObjectID iID) : TFakeUpdateObject(QStringLiteral("TestPlayer")), fIndex(iIndex), fID(iID) {}

    TObjectID GetObjectID() const override { return fID; }
    TPlayerState GetState() const override { return State; }
    // What the test set, as a real player publishes it.
    TPlayerSnapshot GetSnapshot() const override
    {
        TPlayerSnapshot snapshot;
        snapshot.State = State;
        snapshot.PFL = PFL;
        // The item's address serves as its serial, so a different live item gives a different
        // number and no item gives 0.
        snapshot.ItemSerial = quint64(quintptr(Item.Get()));
        // A new details object for every call, so a snapshot already handed out does not change
        // when the test sets the fields afterwards.
        auto details = std::make_shared<TPlayerDetails>();
        details->Item = Item;
        details->Caption = GetCaption();
        details->IsNext = IsNext;
        // Without an item the title, artist and cueable flag keep their defaults; caption and next
        // flag are filled in either way.
        if (Item) {
            details->Title = Item->GetTitle();
            details->Artist = Item->GetArtist();
            details->ItemCueable = Item->IsCueable();
        }
        snapshot.Details = std::move(details);
        return snapshot;
    }
    TRef<IPlaylistItem> GetItem() const override { return Item; }
    // Captions count from 1 while indexes count from 0: the player with index 0 is "Player 1".
    QString GetCaption() const override { return QStringLiteral("Player %1").arg(fIndex + 1); }
    void SetCaption(const QString&) override {}
    QString GetColor() const override { return {}; }
    void SetColor(const QString&) override {}
    bool GetPFL() const override { return PFL; }
    // Changes the field without sending a message. SetIsNext does the same.
    void SetPFL(bool iValue) override { PFL = iValue; }
    double GetPosition() const override { return Position; }
    bool GetIsNext() const override { return IsNext; }
    void SetIsNext(bool iValue) override { IsNext = iValue; }
    bool GetAutoFadeOut() const override { return false; }
    void SetAutoFadeOut(bool) override {}
    bool GetDisableLoop() const override { return false; }
    void SetDisableLoop(bool) override {}
    int GetIndex() const override { return fIndex; }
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
    // Follows State, and only psPlaying counts; a loaded player is not active.
    bool IsActive() const override { return State == psPlaying; }
    bool IsAfterStartNext() const override { return false; }
    bool IsAfterEOFWarning() const override { return false; }
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    // Opening does not fill Item, and Close and ReleaseItem do not empty it.
    void Open(IPlaylistItem*, IPlaylistItemMetadata*, ISourceControl*) override {}
    void OpenSync(IPlaylistItem*, IPlaylistItemMetadata*, ISourceControl*) override {}
    void Close() override {}
    void ReleaseItem() override {}
    void Start() override {}
    void Stop() override {}
    void Pause() override {}
    void Reset() override {}
    void FadeOut() override {}
    void CanOpen(IPlaylistItem*, bool&) override {}
    QString GetErrorMessage() const override { return {}; }
    // Commands are kept as numbers in the order they came and are not carried out, so State stays
    // as it was.
    void ExecutePlayerCommand(TPlayerCommand iCommand) override { Commands.append(int(iCommand)); }
    TPlaylistItemTypes GetAutoLoadItemTypes() const override { return {}; }
    void SetAutoLoadItemTypes(TPlaylistItemTypes) override {}

    TPlayerState State = psEmpty;
    TRef<IPlaylistItem> Item;
    bool PFL = false;
    bool IsNext = false;
    double Position = 0;
    QList<int> Commands;

private:
    // Private, so a player cannot live on the stack or be deleted by hand; it goes when its last
    // reference does.
    ~TTestPlayer() override = default;

    const int fIndex;
    // What a test puts into message.Sender to name this player.
    const TObjectID fID;
};

// A playlist that is its own playback control; automation and content
// operations are recorded, not carried out.
class TTestPlaybackControl final : public TPlaylist, public virtual IPlaybackControl
{
    KV_CLASS(TTestPlaybackControl, TPlaylist)

public:
    // Makes iPlayers empty players along with the control. The playlist itself starts empty, and
    // iIndex is the number the view uses to pick its configuration section.
    TTestPlaybackControl(IInstanceData* iInstance, int iIndex, int iPlayers) : TPlaylist(iInstance), fIndex(iIndex)
    {
        // As the playout's own: every item once, found by an index.
        SetUnique(true);
        // Lets an item's place in the list be found through an index instead of a search. It
        // relies on each item being there only once, which SetUnique sees to.
        SetUseItemsIndex(true);
        // A player's place in Players equals its index. The IDs count up from one fixed base, so
        // they differ within a control, while two controls would give their players the same IDs.
        for (int player = 0; player < iPlayers; ++player)
            Players.append(MakeRef<TTestPlayer>(player, TObjectID(0x7F000000 + player)));
    }

    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return {}; }
    void RefreshAutoHookContainers(IPlaylistItem*) override {}
    bool GetAutomation() const override { return Automation; }
    TPlaybackControlSnapshot GetControlSnapshot() const override
    {
        TPlaybackControlSnapshot snapshot;
        snapshot.Automation = Automation;
        // The fake has a single flag for both, so automation counts as playing as soon as it is
        // switched on.
        snapshot.AutomationPlaying = Automation;
        snapshot.NextIndex = NextIndex;
        snapshot.Count = GetCount();
        snapshot.Options = Options;
        return snapshot;
    }
    // An index outside 0 to GetPlayerCount() - 1 gives an empty reference, not an error.
    TRef<IPlaylistPlayerControl> GetPlayer(int iIndex) const override
    {
        return iIndex >= 0 && iIndex < Players.size() ? TRef<IPlaylistPlayerControl>(Players[iIndex])
                                                       : TRef<IPlaylistPlayerControl>();
    }
    // The calls that edit the list go on to TPlaylist unchanged, so they really alter it and the
    // view has something to follow.
    void BeginUpdate() override { TPlaylist::BeginUpdate(); }
    void EndUpdate() override { TPlaylist::EndUpdate(); }
    bool IsPlaying() const override { return false; }
    int GetNextIndex() const override { return NextIndex; }
    void Insert(int iIndex, IInterface* iItem) override { TPlaylist::Insert(iIndex, iItem); }
    void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) override
    {
        TPlaylist::InsertList(iIndex, iValue, iWithMetadata);
    }
    void Append(const IBaseList* iValue, bool iWithMetadata) override { TPlaylist::Append(iValue, iWithMetadata); }
    void Assign(const ISerializable* iSource) override { TPlaylist::Assign(iSource); }
    void ShuffleFrom(int iStart) override { TPlaylist::ShuffleFrom(iStart); }
    // Unlike the automation commands below, this one takes effect as well as being recorded. The
    // entry ends in 1 or 0, as in "SetAutomation 1".
    void SetAutomation(bool iValue) override
    {
        Automation = iValue;
        Calls.append(QStringLiteral("SetAutomation %1").arg(iValue));
    }
    // Recorded by name only. Automation, NextIndex and the players stay as they are, so a test
    // compares Calls to see what the view asked for.
    void AutomationPlay() override { Calls.append(QStringLiteral("AutomationPlay")); }
    void AutomationNext() override { Calls.append(QStringLiteral("AutomationNext")); }
    void AutomationStop() override { Calls.append(QStringLiteral("AutomationStop")); }
    int GetIndex() const override { return fIndex; }
    int GetPlayerCount() const override { return int(Players.size()); }
    int GetPlayerOfItem(IPlaylistItem* iItem) const override
    {
        // The check for a null item matters: empty players hold a null item too, and player 0
        // would otherwise be returned for it. If two players hold the same item, the lower index
        // wins.
        for (int player = 0; player < Players.size(); ++player)
            if (iItem && Players[player]->Item.Get() == iItem)
                return player;
        return -1;
    }
    bool GetAutomationPlaying() const override { return Automation; }
    void AutomationBreak() override { Calls.append(QStringLiteral("AutomationBreak")); }
    void AutomationForceNext() override { Calls.append(QStringLiteral("AutomationForceNext")); }
    void AutomationJump(IPlaylistItem*) override { Calls.append(QStringLiteral("AutomationJump")); }
    void AutomationJumpSoft(IPlaylistItem*) override { Calls.append(QStringLiteral("AutomationJumpSoft")); }
    void PlayItemDetached(IPlaylistItem*, IAudioSink*) override {}
    void ReleaseBackgroundSources() override {}
    int GetMaxHistoryCount() const override { return 3; }
    void SetMaxHistoryCount(int) override {}
    double GetRemainingDuration() const override { return -1.0; }
    TPlaybackControlOptions GetOptions() const override { return Options; }
    void SetOptions(TPlaybackControlOptions iValue) override { Options = iValue; }
    void GetItemPlaybackState(int, TPlaybackState& oState, int& oPlayerIndex, double& oPosition) const override
    {
        // The three outputs are written on every call, so a caller never reads what its variables
        // held before.
        oState = pbsNone;
        oPlayerIndex = -1;
        oPosition = -1.0;
    }
    TRef<ISourceControl> GetSourceControl(int) const override { return {}; }
    TRef<IPlaybackControlItemMetadata> GetActivePlaylistItemMetadata(int) const override { return {}; }
    bool PlayerAutoLoad(int, bool) override { return false; }
    void AssistNext() override { Calls.append(QStringLiteral("AssistNext")); }
    void SwapPlayers(int, int) override {}
    // Works on the real metadata, since row states are read from there. If no metadata is found
    // for the item, nothing happens.
    void SetItemState(IPlaylistItem* iItem, TPlaylistItemState iState) override
    {
        if (const TRef<IPlaylistItemMetadata> metadata = GetMetadataOfItem(iItem))
            metadata->SetState(iState);
    }
    void SkipTo(IPlaylistItem*) override { Calls.append(QStringLiteral("SkipTo")); }
    void RecycleFrom(IPlaylistItem*) override { Calls.append(QStringLiteral("RecycleFrom")); }
    void UnpackEmbeddedPlaylist(IPlaylistItem*) override {}
    TRef<IPlaylistContentInfo> GetContentInfo() const override { return {}; }
    QString GetCurrentPlaylistFilename() const override { return {}; }
    TRef<IPlaylist> GetNextItems() const override { return {}; }
    void ContentNew() override { Calls.append(QStringLiteral("ContentNew")); }
    void ContentLoadDefault() override {}
    void ContentLoadFile(const QString&, IPlaylistImporter*) override {}
    void ContentLoadFileData(const QString&, IPlaylistImporter*, IPlaylist*) override {}
    void ContentSave() override { Calls.append(QStringLiteral("ContentSave")); }
    // The file name becomes part of the entry, so a test can check which one was chosen. Nothing
    // is written to disk, and the exporter and the progress indicator are ignored.
    void ContentSaveAsFile(const QString& iFilename, IPlaylistExporter*, IProgressIndicator*) override
    {
        Calls.append(QStringLiteral("ContentSaveAsFile ") + iFilename);
    }
    void ContentSaveDefault() override {}
    bool ContainsSlot(TDateTime iSlot) const override { return TPlaylist::ContainsSlot(iSlot); }
    void SetLastKnownDatabasePlaylistVersion(TDateTime, const QString&) override {}
    void SyncDatabasePlaylists(IDatabase*) override {}

    // Open to tests, which set an item or a state by player index.
    QList<TRef<TTestPlayer>> Players;
    // The times, underruns and status flags a test sets stay as they are:
    // the playlist's own time calculation does not run.
    bool CalculatesTimes = false;
    // Handed out by GetNextIndex and by the snapshot alike; -1 until a test sets it.
    int NextIndex = -1;
    bool Automation = false;
    TPlaybackControlOptions Options;
    // The recorded calls in order, each as the method's name, with an argument after it where one
    // is kept.
    QStringList Calls;

protected:
    // While CalculatesTimes is false this override does nothing. If the base class ran here, it
    // could replace an underrun set through SetCalculatedDuration.
    void CalculateTimes(TDateTime iBaseTime) override
    {
        if (CalculatesTimes)
            TPlaylist::CalculateTimes(iBaseTime);
    }
    // Time calculation is not put off to a later moment, so a test that switches CalculatesTimes
    // on need not wait for it.
    bool DefersTimeCalculation() const override { return false; }

private:
    ~TTestPlaybackControl() override = default;

    const int fIndex;
};
// Inline because the header is included by more than one test source, and a plain definition in
// each would clash when linking.
inline KV_DEFINE_CLASS(TTestPlaybackControl, [](TClassInfoBuilder<TTestPlaybackControl>&) {})

// Album art by file name: a file whose name ends in "-art.wav" has a
// picture; the calls are counted.
class TTestAlbumArtService final : public TRefCounted, public IAlbumArtService
{
public:
    bool ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture) override
    {
        // Counted before the name is looked at, so files without a picture count as well.
        ++Calls;
        // The comparison minds case, so "X-ART.WAV" has no picture. The two outputs are left
        // untouched when the result is false.
        if (!iFilename.endsWith(QStringLiteral("-art.wav")))
            return false;
        oMIMEType = QStringLiteral("image/png");
        oPicture = Picture();
        return true;
    }
    // A 4 x 4 red PNG.
    static QByteArray Picture()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        // The buffer writes straight into bytes, which therefore holds the finished PNG once save
        // returns.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Atomic, so that calls from several threads would be counted correctly.
    std::atomic<int> Calls{0};

private:
    ~TTestAlbumArtService() override = default;
};

// The module through which the view reaches skins, album art and the colours of the item types.
// There is no peak data service, so GetPeakDataService gives an empty reference.
class TTestCoreGUIModule final : public TModule, public virtual ICoreGUIModule
{
public:
    TTestCoreGUIModule(IInstanceData* iInstance, TRef<ISkinManager> iSkins, TRef<IAlbumArtService> iArt)
        : TModule(iInstance), fSkins(std::move(iSkins)), fArt(std::move(iArt))
    {
        // Item types have no colour of their own until a test sets one.
        Colors.fill(clNone);
    }
    TRef<IPeakDataService> GetPeakDataService() const override { return {}; }
    TRef<IAlbumArtService> GetAlbumArtService() const override { return fArt; }
    TRef<ISkinManager> GetSkinManager() const override { return fSkins; }
    // Returns a copy, so whoever has asked keeps the old colours until it asks again.
    TPlaylistItemTypeColorArray GetItemTypeColors() const override { return Colors; }
    void SetItemTypeColors(const TPlaylistItemTypeColorArray& iColors) override { Colors = iColors; }

    // Tests write here directly. No message goes out, so a test that wants the view to notice
    // sends MSG_CHANGE itself.
    TPlaylistItemTypeColorArray Colors;

private:
    ~TTestCoreGUIModule() override = default;

    TRef<ISkinManager> fSkins;
    TRef<IAlbumArtService> fArt;
};

// The view with its message handler open to tests.
class TTestPlaybackTreeView : public TPlaybackTreeView
{
public:
    using TPlaybackTreeView::TPlaybackTreeView;
    using TPlaybackTreeView::DoProcessMessageEx;
};

// Views and controls are local variables of the test body, so they are gone before TearDown takes
// the instance apart.
class PlaybackTreeViewTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that the enumeration tables are in place before a test reads any skin or
        // option.
        RegisterGUIEnumerationTables();
        // A failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(fFolder.isValid());
        // UseCoreModule puts skin.ini into this folder, and writing a file does not create the
        // folder it belongs in.
        QDir(fFolder.path()).mkpath(QStringLiteral("config"));
        // The root folder is given with its closing slash, while the configuration below takes the
        // path without one.
        Instance().SetRootFolder(fFolder.path() + u'/');
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        Instance().SetConfig(fConfig.Get());
    }
    void TearDown() override
    {
        // The instance lets go of the modules before the fixture drops its own references, so it
        // is never left with modules that are gone. A test without UseCoreModule passes through
        // here just as well, with both references already empty.
        Instance().SetModules(nullptr);
        fModules = nullptr;
        fCore = nullptr;
        Instance().SetConfig(nullptr);
    }

    // A core GUI module with a skin manager over iSkin as "skin.ini".
    TTestCoreGUIModule& UseCoreModule(const QByteArray& iSkin = {})
    {
        // With no skin given no file is written, and the view works with the built-in values. The
        // file has to be there before the skin manager is made below.
        if (!iSkin.isEmpty())
            WriteFileBytes(fFolder.path() + QStringLiteral("/config/skin.ini"), iSkin);
        fArt = MakeRef<TTestAlbumArtService>();
        // The skin manager belongs to the module alone, whereas fArt is also kept by the fixture
        // so that a test can read its call count.
        fCore = MakeInstanceObject<TTestCoreGUIModule>(&Instance(), MakeInstanceObject<TSkinManager>(&Instance()), fArt);
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        Instance().SetModules(fModules.Get());
        // The reference holds until TearDown or the next call of UseCoreModule, since fCore owns
        // the module.
        return *fCore;
    }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    TRef<TTestPlaybackControl> MakeControl(const QStringList& iTitles, int iPlayers = 2, int iIndex = 0)
    {
        const TRef<TTestPlaybackControl> control = MakeInstanceObject<TTestPlaybackControl>(&Instance(), iIndex, iPlayers);
        // Items are added in the order of the titles, so title k is at index k. No view exists
        // yet, and one built afterwards finds them already there.
        for (const QString& title : iTitles)
            control->Add(fEnvironment.NewItem(title).Get());
        return control;
    }
    TRef<IPlaylistItem> NewItem(const QString& iTitle) { return fEnvironment.NewItem(iTitle); }

    // The rows as titles; an underrun row is "~" before its item's title.
    static QStringList Rows(const TPlaybackTreeView& iView)
    {
        QStringList result;
        // Goes by what the view holds at this moment and does not run the event loop. After a
        // change to the playlist a test calls Synced or WaitFor first, or it may read the old
        // rows.
        for (int row = 0; row < iView.RowCount(); ++row) {
            const TPlaylistNodeData* node = iView.GetPlaylistNodeData(row);
            const QString title = node->Item ? node->Item->GetTitle() : QString();
            result.append(node->NodeType == ntUnderrun ? QStringLiteral("~") + title : title);
        }
        return result;
    }
    // Works on playlists, which have no underrun rows, so the result can be compared with the item
    // rows of the view.
    static QStringList Titles(const IPlaylist& iList)
    {
        QStringList result;
        for (int index = 0; index < iList.GetCount(); ++index)
            result.append(iList.GetItem(index)->GetTitle());
        return result;
    }

    // Lets the event loop run until iDone holds (at most 30 s).
    template <class F>
    static bool WaitFor(F&& iDone)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before any event is handled, so one that already holds returns
        // at once without running the loop.
        while (!iDone()) {
            // The time is checked between rounds only, so a single slow event can overrun the
            // limit.
            if (timer.elapsed() > 30000)
                return false;
            // Handles what is waiting, for about 5 ms at most, and then returns to test the
            // condition again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Until the rows show the playlist's items in order.
    static bool Synced(TPlaybackTreeView& iView, const IPlaylist& iList)
    {
        // Underrun rows are passed over, since the playlist has no counterpart for them. Only
        // titles are compared, so a test needs distinct titles to tell items apart.
        return WaitFor([&] {
            QStringList items;
            for (int row = 0; row < iView.RowCount(); ++row)
                if (iView.GetPlaylistNodeData(row)->NodeType == ntItem)
                    items.append(iView.GetPlaylistNodeData(row)->Item->GetTitle());
            // Equal titles are not enough: a synchronisation still pending could change the rows
            // after the test has looked at them.
            return items == Titles(iList) && !iView.SyncPending();
        });
    }

    // The order of these members matters. They are destroyed from the last to the first, so
    // modules and configuration are released while the folder and the instance still exist.
    TListTestEnvironment fEnvironment;
    // Removes itself with its contents when the fixture goes, so each test starts without the skin
    // or settings of the one before.
    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TTestAlbumArtService> fArt;
    TRef<TTestCoreGUIModule> fCore;
    TRef<TModuleList> fModules;
};
