// Playlist loads over TCP while windows read the players and the items and
// press the players' buttons: the lock order between a load that clears the
// old items (each leaving item takes a lock of its own, its cue points and
// envelopes follow it) and readers that hold an item's lock while they read
// its cue points. Run under the thread sanitizer, whose lock-order check
// reports an inversion even when the timing did not deadlock.

#include "Playout/PlaybackControlTestSupport.h"

#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/CueablePlaylistItem.h"
#include "Remotes/Network/TCPServerRemote.h"

#include <QTcpSocket>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

// A cueable item (cue points and envelopes of its own) that reads no
// configuration for its timing.
class TStressCueItem final : public TCueablePlaylistItem
{
    KV_CLASS(TStressCueItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

protected:
    TItemTimingSettings GetTimingSettings() const override { return {}; }

private:
    ~TStressCueItem() override = default;
};

KV_DEFINE_CLASS(TStressCueItem, [](TClassInfoBuilder<TStressCueItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StressCueItem")));
})

namespace {

constexpr int cRounds = 1000;
constexpr int cItemsPerList = 8;

class PlaybackControlLoadStressTest : public PlaybackControlTestBase
{
protected:
    // Two lists of cueable items in the root folder, loaded in turn.
    void WriteLists()
    {
        RegisterPlaylistStorageClasses(*fFactory);
        fFactory->RegisterClass(IPlaylistItem::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStressCueItem>()), 0);
        for (const QString& name : {QStringLiteral("a.kvp"), QStringLiteral("b.kvp")}) {
            const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
            for (int index = 0; index < cItemsPerList; ++index) {
                const TRef<TStressCueItem> item = MakeInstanceObject<TStressCueItem>(&fInstance);
                item->SetTitle(QStringLiteral("%1 %2").arg(name).arg(index));
                item->SetDuration(180.0);
                item->SetCuePosition(ptCueIn, 0.5);
                item->SetCuePosition(ptRamp1, 12.0);
                playlist->Add(item.Get());
            }
            playlist->SaveToFile(fRootFolder.filePath(name));
        }
    }

    TRef<TTCPServerRemote> StartServer()
    {
        const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&fInstance);
        server->SetField(QStringLiteral("Port"), 0);
        server->SetField(QStringLiteral("AllowFileCommands"), true);
        fController->Add(server.Get());
        server->SetActive(true);
        return server;
    }

    int LoadedCount() const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            count += entry.Message.startsWith(QStringLiteral("Loaded ")) ? 1 : 0;
        return count;
    }
};

// What a player panel does at display rate and on a click.
void PollPlayers(TPlaybackControl& iControl, const std::atomic<bool>& iStop, std::atomic<int>& ioPolls)
{
    int round = 0;
    while (!iStop.load()) {
        for (int index = 0; index < iControl.GetPlayerCount(); ++index) {
            TOrdinaryPlayerControl& player = *iControl.Player(index);
            const TPlayerSnapshot snapshot = player.GetSnapshot();
            (void)player.GetCommandID();
            if (snapshot.Details && snapshot.Details->Item)
                (void)snapshot.Details->Item->GetCuePosition(ptRamp1);
            if (++round % 7 == 0) {
                const TUpdateScope<IPlayerControl> update(player);
                player.ExecutePlayerCommand(round % 14 == 0 ? pcStart : pcStop);
            }
        }
        (void)iControl.GetControlSnapshot();
        ioPolls.fetch_add(1);
        std::this_thread::yield();
    }
}

// What a playlist window does when it reads its rows: each item under its
// own lock, and its cue points inside that.
void ReadRows(TPlaybackControl& iControl, const std::atomic<bool>& iStop, std::atomic<int>& ioPolls)
{
    while (!iStop.load()) {
        QList<TRef<IPlaylistItem>> items;
        {
            const TReadScope<TPlaybackControl> read(iControl);
            for (int index = 0; index < iControl.GetCount(); ++index)
                items.append(iControl.GetItem(index));
        }
        for (const TRef<IPlaylistItem>& item : items) {
            item->BeginRead();
            (void)item->GetTitle();
            (void)item->GetCuePosition(ptCueIn);
            (void)item->GetEffectiveDisplayEnd();
            item->EndRead();
        }
        ioPolls.fetch_add(1);
        std::this_thread::yield();
    }
}

TEST_F(PlaybackControlLoadStressTest, LoadsOverTCPWhileWindowsReadAndPressNeverWaitForEachOther)
{
    WriteLists();
    TPlaybackControl& control = MakeControl();
    const TRef<TTCPServerRemote> server = StartServer();
    ASSERT_NE(server->ListeningPort(), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> playerPolls{0};
    std::atomic<int> rowPolls{0};
    std::thread panel(PollPlayers, std::ref(control), std::cref(stop), std::ref(playerPolls));
    std::thread grid(ReadRows, std::ref(control), std::cref(stop), std::ref(rowPolls));

    std::thread client([&] {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server->ListeningPort());
        if (!socket.waitForConnected(10000))
            return;
        for (int round = 0; round < cRounds; ++round) {
            const QByteArray line = QStringLiteral("PLAYLIST 1 LOAD %1;AUTOMATION 1 %2;AUTOMATION 1 PLAY\r\n")
                                        .arg(round % 2 == 0 ? QStringLiteral("a.kvp") : QStringLiteral("b.kvp"),
                                             round % 3 == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"))
                                        .toUtf8();
            socket.write(line.constData(), line.size());
            socket.waitForBytesWritten(10000);
        }
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(10000);
    });
    client.join();

    // A deadlock never ends: the run stops here instead of hanging at the
    // threads' joins.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (LoadedCount() < cRounds && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (LoadedCount() < cRounds) {
        std::fprintf(stderr, "Only %d of %d loads finished: the control or a reader is stuck\n", LoadedCount(),
                     cRounds);
        std::abort();
    }
    stop = true;
    panel.join();
    grid.join();
    EXPECT_GT(playerPolls.load(), 0);
    EXPECT_GT(rowPolls.load(), 0);
    Rules(control);
    // The last list is the one loaded.
    EXPECT_TRUE(Titles(control).contains(QStringLiteral("b.kvp 0"))) << Titles(control).join(u',').toStdString();
    server->SetActive(false);
    fController->Remove(server.Get());
}

} // namespace
