#pragma once

// What tests of a playlist's playback control share: the control of
// playlist 0 (or more) on an instance with a configuration, a command
// router and a recycle bin; tone items that players can load and play,
// and plain items that they cannot; the rendering of the test mixer.

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/RecycleBinPlaylist.h"
#include "Playout/PlaybackControl.h"
#include "Playout/PlaylistTextCommand.h"
#include "Playout/PlayoutTestSupport.h"
#include "Remotes/Core/RemoteController.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A tone whose next item starts its preroll earlier.
class TPrerollTestItem : public TTestFileItem
{
    KV_CLASS(TPrerollTestItem, TTestFileItem)

public:
    using TTestFileItem::TTestFileItem;

    double GetEffectivePreroll() const override { return fPreroll; }
    void SetPreroll(double iValue) { fPreroll = iValue; }

protected:
    ~TPrerollTestItem() override = default;

private:
    double fPreroll = 0.0;
};
inline KV_DEFINE_CLASS(TPrerollTestItem, [](TClassInfoBuilder<TPrerollTestItem>&) {})

// Waits until the rules asked for from this thread have run on the
// control's own thread and no player is still building its item.
inline void WaitForRules(TPlaybackControl& iControl)
{
    const auto busy = [&] {
        if (iControl.RulesPending())
            return true;
        const TUpdateScope<TPlaybackControl> update(iControl);
        for (int player = 0; player < iControl.GetPlayerCount(); ++player)
            if (iControl.Player(player)->GetState() == psLoading)
                return true;
        return iControl.RulesPending();
    };
    for (int round = 0; round < 2; ++round) {
        // The answer the wait ended on: asking again could meet the next
        // pass that a finished load asked for.
        bool stillBusy = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((stillBusy = busy()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(stillBusy);
    }
}

// An automation command, then waits until its rules ran and, with
// iPlaying, something plays (opens run off the lock, so a start may come
// after the command returned).
template <class F>
void RunAndWaitForRules(TPlaybackControl& iControl, F&& iCommand, bool iPlaying = true)
{
    iCommand();
    WaitForRules(iControl);
    if (!iPlaying)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!iControl.IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    WaitForRules(iControl);
}

class PlaybackControlTestBase : public PlayoutTestBase
{
protected:
    void SetUp() override
    {
        PlayoutTestBase::SetUp();
        ASSERT_TRUE(fRootFolder.isValid());
        QDir(fRootFolder.path()).mkpath(QStringLiteral("config"));
        fConfig = MakeRef<TIniFileConfiguration>(fRootFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetRootFolder(fRootFolder.path() + QStringLiteral("/"));
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fRecycleBin = MakeInstanceObject<TRecycleBinPlaylist>(&fInstance, false);
        fInstance.SetRecycleBin(fRecycleBin.Get());
    }

    void TearDown() override
    {
        fControls.clear();
        fInstance.SetRecycleBin(nullptr);
        fRecycleBin = nullptr;
        fInstance.SetRemoteController(nullptr);
        fController = nullptr;
        fInstance.SetConfig(nullptr);
        PlayoutTestBase::TearDown();
    }

    void Configure(const QString& iKey, int iValue, int iPlaylist = 0)
    {
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Playlist%1").arg(iPlaylist), iKey, iValue);
    }
    void ConfigureOption(TPlaybackControlOption iOption, bool iOn, int iPlaylist = 0)
    {
        fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Playlist%1").arg(iPlaylist),
                            PlaybackControlOptionKey(iOption), iOn);
    }
    static void SetPlayerOption(TPlaybackControl& iControl, int iPlayer, TPlayerControlOption iOption, bool iOn)
    {
        TPlayerControlOptions options = iControl.Player(iPlayer)->GetOptions();
        if (iOn)
            options.Include(iOption);
        else
            options.Exclude(iOption);
        iControl.Player(iPlayer)->SetOptions(options);
    }

    TPlaybackControl& MakeControl(int iIndex = 0)
    {
        fControls.push_back(CreatePlaybackControl(&fInstance, iIndex));
        return *fControls.back();
    }

    TRef<TPrerollTestItem> Tone(const QString& iName, double iSeconds = 3.0, int iFrequency = 440)
    {
        const TRef<TPrerollTestItem> item = MakeInstanceObject<TPrerollTestItem>(
            &fInstance, fFactory.get(), MakeTone(iName + QStringLiteral(".wav"), iSeconds, iFrequency, -6));
        item->SetTitle(iName);
        item->SetDuration(iSeconds);
        return item;
    }

    // Not playable: no player takes it.
    TRef<TFakePlaylistItem> Plain(const QString& iTitle, const QString& iSlot = QString())
    {
        const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        if (!iSlot.isEmpty())
            item->GetAttributes()->SetValue(QStringLiteral("$PLAYLISTSLOT"), iSlot);
        return item;
    }

    // Then waits for the rules it asked for.
    static void Add(TPlaybackControl& iControl, const QList<TRef<IPlaylistItem>>& iItems)
    {
        {
            const TUpdateScope<TPlaybackControl> update(iControl);
            for (const TRef<IPlaylistItem>& item : iItems)
                iControl.Add(item.Get());
        }
        Rules(iControl);
    }

    // The control's items by title, in list order.
    static QStringList Titles(const IPlaylist& iPlaylist)
    {
        QStringList result;
        for (int index = 0; index < iPlaylist.GetCount(); ++index)
            result.append(iPlaylist.GetItem(index)->GetTitle());
        return result;
    }

    static TPlaylistItemState State(const TPlaybackControl& iControl, int iIndex)
    {
        return iControl.GetMetadata(iIndex)->GetState();
    }
    static void SetState(TPlaybackControl& iControl, int iIndex, TPlaylistItemState iState)
    {
        iControl.GetMetadata(iIndex)->SetState(iState);
    }
    // Outside an update: then waits for the rules it asked for.
    static void SetStateAndRules(TPlaybackControl& iControl, int iIndex, TPlaylistItemState iState)
    {
        SetState(iControl, iIndex, iState);
        Rules(iControl);
    }

    // The title of the item in the player; "-" when it is empty.
    static QString Held(const TPlaybackControl& iControl, int iPlayer)
    {
        const TRef<IPlaylistItem> item = iControl.Player(iPlayer)->GetItem();
        return item ? item->GetTitle() : QStringLiteral("-");
    }

    // Runs a command through the instance's router, as a remote does, and
    // waits until the control handled it.
    void Command(TPlaybackControl& iControl, const QString& iText)
    {
        fController->ExecuteCommand(iText);
        Drain(iControl);
    }

    // Waits until the control's queue handled what was posted to it so far.
    static void Drain(TPlaybackControl& iControl)
    {
        // The queue handles in order: an update of our own after it ran
        // the command sees its result.
        Settle();
        Rules(iControl);
    }

    static void Rules(TPlaybackControl& iControl) { WaitForRules(iControl); }

    bool Logged(const QString& iText) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Message == iText)
                return true;
        return false;
    }

    QTemporaryDir fRootFolder;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TRemoteController> fController;
    TRef<TRecycleBinPlaylist> fRecycleBin;
    std::vector<TRef<TPlaybackControl>> fControls;
};
