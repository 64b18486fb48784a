/*
 * Drives a virtual mixer against fake devices and a routing whose device list the test sets, then
 * reads what each device would play. A four-channel tone feeds the mixer with a different constant
 * on each channel, so a sample's value tells which region it came from. Sound is taken in two
 * ways: PullFrame decodes a device's mixer directly, while Render goes through an attached output
 * and so gives that device a clock. A rebinding may finish after SetDevices has returned, so tests
 * poll for its effects with WaitFor.
 */
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"

#include "AudioLayer/AudioEndpoint.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

const QString cNode = QStringLiteral("Player1");
const QString cFlatNode = QStringLiteral("Cartwall");

// Channel c of every frame carries c + 1.
uint32_t RampProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    // Read through the pointer on every call, so the integer must outlive the stream. The fixture
    // keeps it in fToneChannels.
    const int channels = *static_cast<const int*>(iUser);
    for (uint32_t f = 0; f < iFrames; ++f) {
        for (int c = 0; c < channels; ++c)
            oBuffer[f * uint32_t(channels) + uint32_t(c)] = float(c + 1);
    }
    // The request is filled in full each time, so the tone cannot run short during a long render.
    return iFrames;
}

// Polls until the condition holds or ten seconds have passed. The condition is tested first, so
// one that is already true returns at once, and a false result means a timeout.
bool WaitFor(const std::function<bool()>& iCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Counts the users of a fake device while it lives.
class TUseLocker : public TRefCounted, public virtual IInterface
{
public:
    // Keeps a reference to the device's counter, so the device must outlive every locker made from
    // it.
    explicit TUseLocker(std::atomic<int>& ioUsers) : fUsers(ioUsers) { ++fUsers; }

protected:
    ~TUseLocker() override { --fUsers; }

private:
    std::atomic<int>& fUsers;
};

// An output whose renders the test makes, on a clock it counts itself.
class TManualOutputDriver final : public TAlOutputDriver
{
public:
    // Only remembers the renderer. Nothing is pulled until the test calls Render on the device,
    // which makes the card's clock deterministic.
    bool Start(TAlRenderer& iRenderer) override
    {
        Renderer = &iRenderer;
        return true;
    }
    void Stop() override { Renderer = nullptr; }

    TAlRenderer* Renderer = nullptr;
};

// A device over a real layer mixer that the test pulls.
class TFakePlaybackDevice final : public TRefCounted, public IPlaybackDevice
{
public:
    // iChannels and iRegions are independent here; the tests keep to two channels per region, as
    // in 4 and 2 for the wide device.
    TFakePlaybackDevice(IInstanceData* iInstance, QString iID, int iChannels, int iRegions)
        : fID(std::move(iID))
        , fMixer(AlMixerCreate(AlGetSampleRate(), uint32_t(iChannels), kAlMixerNonStop))
        , fSink(MakeInstanceObject<TBassMixer>(iInstance, fMixer.Get(), iRegions))
        , fInstance(iInstance)
    {
    }

    QString GetDeviceClass() const override { return QStringLiteral("FAKE"); }
    QString GetID() const override { return fID; }
    QString GetDisplayName() const override { return fID; }
    QString GetSummary() const override { return QString(); }
    int GetSortOrder() const override { return 0; }
    int GetChannelCount() const override { return fSink->GetChannelCount(); }
    int GetRegionCount() const override { return fSink->GetRegionCount(); }
    TPlaybackDeviceCapabilities GetCapabilities() const override { return {}; }
    // Counts as a user without opening the device: Users rises, Opens does not.
    TRef<IInterface> GetLocker() override { return MakeRef<TUseLocker>(Users); }
    TRef<IAudioSink> Open() override
    {
        // Counted before the failure check, so a refused attempt shows up in Opens as well.
        ++Opens;
        if (Fail)
            throw EMessage(QStringLiteral("Device busy"));
        // Each opening is a slave of the one fSink, so active sources of all openings add up
        // there. The locker keeps Users raised until the returned sink is released.
        return MakeInstanceObject<TBassSlaveMixer>(fInstance, TRef<IAudioSink>(fSink),
                                                   TRef<IInterface>(MakeRef<TUseLocker>(Users)));
    }
    bool IsMuted() const override { return Muted; }

    // The first frame the device plays.
    std::vector<float> PullFrame()
    {
        std::vector<float> frame(static_cast<size_t>(GetChannelCount()));
        // The length is in bytes: one frame of a stereo device is 2 * 4 = 8. Each call moves the
        // mixer on by a frame.
        AlChannelGetData(fMixer.Get(), frame.data(), uint32_t(frame.size() * sizeof(float)));
        return frame;
    }
    int ActiveSources() const { return fSink->GetActiveSourceCount(); }
    // The device as a sound card of its own: an output pulls its mixer
    // (Render, iFrames at a time).
    void AttachOutput()
    {
        auto driver = std::make_unique<TManualOutputDriver>();
        // Taken before the move, which hands the driver to the endpoint. From then on this pointer
        // only borrows it.
        fDriver = driver.get();
        fEndpoint = AlEndpointCreate(fMixer.Get(), std::move(driver));
        ASSERT_NE(fEndpoint, 0u);
    }
    std::vector<float> Render(uint32_t iFrames)
    {
        std::vector<float> frames(size_t(iFrames) * size_t(GetChannelCount()));
        // Needs an attached output, since AttachOutput sets fDriver and Start sets its renderer.
        fDriver->Renderer->Render(frames.data(), iFrames);
        return frames;
    }
    void DetachOutput()
    {
        // The destructor frees no endpoint, so a test that attaches an output must also detach it.
        // The zero check lets a second call pass without effect.
        if (fEndpoint != 0)
            AlEndpointFree(fEndpoint);
        fEndpoint = 0;
    }

    // Atomic because the test thread polls these counters while a rebinding may be changing them.
    std::atomic<int> Opens{0};
    std::atomic<int> Users{0};
    bool Fail = false;
    bool Muted = false;

private:
    ~TFakePlaybackDevice() override = default;

    QString fID;
    // Must stay above fSink, whose initialiser takes this mixer's handle; members are built in the
    // order they are declared.
    TBassStreamOwner fMixer;
    TManualOutputDriver* fDriver = nullptr;
    TAlHandle fEndpoint = 0;
    TRef<TBassMixer> fSink;
    IInstanceData* fInstance;
};

// The real routing's nodes, with devices the test sets.
class TFakeRouting : public TPlaybackAudioRouting
{
    KV_CLASS(TFakeRouting, TPlaybackAudioRouting)

public:
    explicit TFakeRouting(IInstanceData* iInstance)
        : TPlaybackAudioRouting(iInstance, MakeInstanceObject<TPlaybackDeviceList>(iInstance), {}, {})
    {
    }

    void AddNode(const QString& iNodeID, bool iHasRegions)
    {
        // The node ID doubles as the readable path, which is why log texts about this node show
        // Player1.
        TAudioRouting::AddNode(iNodeID, QString(), QString(), iNodeID, iHasRegions, 0, {});
    }
    // A pre-fade listening node, as the PFL class registers it.
    void AddListeningNode(const QString& iNodeID, const QString& iReadablePath)
    {
        // Both steps share one update, so the node is already marked as listening when that update
        // ends.
        RunInUpdate([&] {
            TAudioRouting::AddNode(iNodeID, QString(), QString(), iReadablePath, false, 0, {});
            MarkListening(iNodeID);
        });
    }
    // Posts MSG_AUDIOROUTING_CHANGE.
    void SetDevices(QList<TRef<IPlaybackDevice>> iDevices)
    {
        RunInUpdate([&] {
            // The list is swapped inside the same update that marks the change, so whoever reacts
            // to the change reads the new devices.
            fDevices = std::move(iDevices);
            MarkChanged(2);
        });
    }

    // Ignores the node ID, so all nodes share one list. A test that uses two nodes sets the list
    // before it builds each mixer.
    QList<TRef<IPlaybackDevice>> GetPlaybackDevices(const QString&) override { return LockedRead(fDevices); }

protected:
    ~TFakeRouting() override = default;

private:
    QList<TRef<IPlaybackDevice>> fDevices;
};
KV_DEFINE_CLASS(TFakeRouting, [](TClassInfoBuilder<TFakeRouting>&) {})

class BassVirtualMixerTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        fRouting = MakeInstanceObject<TFakeRouting>(&fInstance);
        // One node with regions and one without; the second stays at a single region whatever
        // number the mixer is given.
        fRouting->AddNode(cNode, true);
        fRouting->AddNode(cFlatNode, false);
    }

    void TearDown() override
    {
        // The mixer goes before the routing. The routing's list still holds the devices at this
        // point, and the lockers count down in those devices when the mixer lets them go.
        fMixer = nullptr;
        // Zero unless the test called MakeMixer.
        if (fTone)
            AlStreamFree(fTone);
        fRouting = nullptr;
        EngineTestBase::TearDown();
    }

    TRef<TFakePlaybackDevice> Device(const QString& iID, int iChannels = 2, int iRegions = 1)
    {
        return MakeRef<TFakePlaybackDevice>(&fInstance, iID, iChannels, iRegions);
    }

    // A mixer of two regions on cNode, playing 1, 2, 3, 4 on its channels.
    TBassVirtualMixer& MakeMixer(QList<TRef<IPlaybackDevice>> iDevices)
    {
        // Set before the mixer exists, so the devices are bound by the time MakeMixer returns.
        // Tests read Opens and the log straight after it without waiting.
        fRouting->SetDevices(std::move(iDevices));
        // The highest active region is 1, which gives 1 + 1 = 2 regions and 4 channels, one for
        // each channel of the tone.
        fMixer = MakeInstanceObject<TBassVirtualMixer>(&fInstance, TRef<IPlaybackAudioRouting>(fRouting), 1, cNode);
        // The 4 must equal fToneChannels: RampProc writes that many floats per frame into a buffer
        // laid out for the stream's channel count.
        fTone = AlStreamCreate(AlGetSampleRate(), 4, kAlStreamDecode, &RampProc, &fToneChannels);
        EXPECT_TRUE(AlMixerAddChannel(fMixer->GetHandle(), fTone, 0));
        return *fMixer;
    }

    TRef<TFakeRouting> fRouting;
    TRef<TBassVirtualMixer> fMixer;
    // Handed to the stream by address, so it must not change or go away while fTone plays.
    int fToneChannels = 4;
    TBassHandle fTone = 0;
};

} // namespace

TEST_F(BassVirtualMixerTest, TwoChannelsPerRegionAndOneRegionMoreThanActive)
{
    fRouting->SetDevices({nullptr});
    const TRef<TBassVirtualMixer> flat =
        MakeInstanceObject<TBassVirtualMixer>(&fInstance, TRef<IPlaybackAudioRouting>(fRouting), 3, cFlatNode);
    // The node has no regions, so the 3 passed in does not count.
    EXPECT_EQ(flat->GetRegionCount(), 1);
    EXPECT_EQ(flat->GetChannelCount(), 2);

    fRouting->SetDevices({nullptr, nullptr, nullptr, nullptr});
    const TRef<TBassVirtualMixer> regions =
        MakeInstanceObject<TBassVirtualMixer>(&fInstance, TRef<IPlaybackAudioRouting>(fRouting), 3, cNode);
    // 3 + 1 = 4 regions, and 4 * 2 = 8 channels.
    EXPECT_EQ(regions->GetRegionCount(), 4);
    EXPECT_EQ(regions->GetChannelCount(), 8);
    EXPECT_EQ(regions->GetChannelsPerRegion(), 2);

    try {
        MakeInstanceObject<TBassVirtualMixer>(&fInstance, TRef<IPlaybackAudioRouting>(fRouting), 3,
                                              QStringLiteral("Nowhere"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown audio routing node ID: Nowhere"));
    }
}

TEST_F(BassVirtualMixerTest, EachRegionPlaysOnItsDeviceAndCountsThere)
{
    const TRef<TFakePlaybackDevice> a = Device(QStringLiteral("A"));
    const TRef<TFakePlaybackDevice> b = Device(QStringLiteral("B"));
    TBassVirtualMixer& mixer = MakeMixer({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(b)});
    // Region 0 takes channels 0 and 1 with the values 1 and 2, region 1 takes channels 2 and 3
    // with 3 and 4.
    EXPECT_EQ(a->PullFrame(), (std::vector<float>{1, 2}));
    EXPECT_EQ(b->PullFrame(), (std::vector<float>{3, 4}));

    // A source on the virtual mixer counts on every bound device, whichever region it plays in.
    mixer.IncActiveSourceCount(1);
    EXPECT_EQ(a->ActiveSources(), 1);
    EXPECT_EQ(b->ActiveSources(), 1);
    EXPECT_FALSE(mixer.IsMuted());
    // One muted device is enough for the whole mixer to report muted, though A still plays.
    b->Muted = true;
    EXPECT_TRUE(mixer.IsMuted());
    mixer.DecActiveSourceCount(1);
    EXPECT_EQ(a->ActiveSources(), 0);
}

TEST_F(BassVirtualMixerTest, ADeviceWithEveryRegionTakesTheWholeMixer)
{
    // Two regions are needed and this device has two, so it receives all four channels and the
    // next device in the list is never opened.
    const TRef<TFakePlaybackDevice> wide = Device(QStringLiteral("Wide"), 4, 2);
    const TRef<TFakePlaybackDevice> b = Device(QStringLiteral("B"));
    MakeMixer({TRef<IPlaybackDevice>(wide), TRef<IPlaybackDevice>(b)});
    EXPECT_EQ(wide->PullFrame(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(b->Opens, 0);
}

TEST_F(BassVirtualMixerTest, RebindsOnlyOnARealChangeAndKeepsStayingDevicesOpen)
{
    const TRef<TFakePlaybackDevice> a = Device(QStringLiteral("A"));
    const TRef<TFakePlaybackDevice> b = Device(QStringLiteral("B"));
    const TRef<TFakePlaybackDevice> c = Device(QStringLiteral("C"));
    MakeMixer({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(b)});
    ASSERT_EQ(a->Opens, 1);

    // The same devices again change nothing; the next change shows the
    // first one has been handled.
    fRouting->SetDevices({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(b)});
    // Only this call swaps a device. Had the identical list before it caused a rebinding, A would
    // end with 3 openings instead of 2.
    fRouting->SetDevices({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(c)});
    // B closes at the end of the rebinding.
    ASSERT_TRUE(WaitFor([&] { return b->Users == 0; }));
    EXPECT_EQ(c->Opens, 1);
    EXPECT_EQ(b->Opens, 1);
    // A was opened anew but never closed in between.
    EXPECT_EQ(a->Opens, 2);
    // The second opening overlapped the first; once the old sink is gone a single user remains.
    EXPECT_EQ(a->Users, 1);
    // C took B's place in the list and therefore region 1.
    EXPECT_EQ(c->PullFrame(), (std::vector<float>{3, 4}));
}

TEST_F(BassVirtualMixerTest, FailedRegionsAreLoggedAndTheMixerRunsSilently)
{
    const TRef<TFakePlaybackDevice> a = Device(QStringLiteral("A"));
    a->Fail = true;
    // Region 0 fails because opening A throws, region 1 because its entry is null. Neither stops
    // the mixer from being created.
    TBassVirtualMixer& mixer = MakeMixer({TRef<IPlaybackDevice>(a), nullptr});
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (TFakeLogEntry{lcError, QStringLiteral("Error setting device for Player1, region 0, to A: Device busy")}));
    // Without a device the place of the ID stays empty, hence the space before the second colon.
    // The reason that follows is not compared.
    EXPECT_TRUE(entries[1].Message.startsWith(QStringLiteral("Error setting device for Player1, region 1, to : ")));
    // The no-audio output pulls it in real time.
    EXPECT_TRUE(WaitFor([&] { return AlChannelGetPosition(mixer.GetHandle()) > 0; }));
}

TEST_F(BassVirtualMixerTest, ARegionOnAnotherSoundCardFollowsTheFirstCardsClock)
{
    const TRef<TFakePlaybackDevice> a = Device(QStringLiteral("A"));
    const TRef<TFakePlaybackDevice> b = Device(QStringLiteral("B"));
    a->AttachOutput();
    b->AttachOutput();
    MakeMixer({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(b)});
    // Card B runs 0.1 % fast and in periods of its own; counted in frames.
    double owed = 0.0;
    int silentAfterSettling = 0;
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int block = 0; block < 600; ++block) {
        // This card sets the pace: 600 * 1024 = 614400 frames in all. With 4 channels of 4 bytes
        // the mixer's position must end at 9830400 bytes.
        const std::vector<float> first = a->Render(1024);
        ASSERT_EQ(first[0], 1.0f);
        ASSERT_EQ(first.back(), 2.0f);
        // Each block adds 1025.024 frames to B's debt, paid in periods of 480. The first block
        // makes two renders and carries 65.024 over; by the eighth the carry has grown enough for
        // a third render.
        for (owed += 1024 * 1.001; owed >= 480; owed -= 480) {
            const std::vector<float> second = b->Render(480);
            // The first 100 blocks give B's buffer time to fill, so gaps and level errors are
            // counted only after them.
            if (block < 100)
                continue;
            for (size_t k = 0; k < second.size(); k += 2) {
                silentAfterSettling += second[k] == 0.0f ? 1 : 0;
                // Region 1 carries 3 and 4, so both differences should be near zero. They are held
                // to 0.001, while card A's samples are compared exactly.
                lowest = std::min({lowest, second[k] - 3.0f, second[k + 1] - 4.0f});
                highest = std::max({highest, second[k] - 3.0f, second[k + 1] - 4.0f});
            }
        }
    }
    // The first card's clock alone drives the mixer: it is exactly as far
    // as that card rendered (the faster second card pulls nothing ahead).
    EXPECT_EQ(AlChannelGetPosition(fMixer->GetHandle()), int64_t(600) * 1024 * 4 * int64_t(sizeof(float)));
    // After its buffer filled: region 1's channels, never a gap.
    EXPECT_EQ(silentAfterSettling, 0);
    EXPECT_GT(lowest, -0.001f);
    EXPECT_LT(highest, 0.001f);
    // The mixer lets go of both devices before their outputs are freed.
    fMixer = nullptr;
    a->DetachOutput();
    b->DetachOutput();
}

TEST_F(BassVirtualMixerTest, RegionsOnOneOutputStaySampleExact)
{
    // Two regions of one card: one clock, nothing resampled, no latency.
    const TRef<TFakePlaybackDevice> a = Device(QStringLiteral("A"));
    a->AttachOutput();
    MakeMixer({TRef<IPlaybackDevice>(a), TRef<IPlaybackDevice>(a)});
    // Region 0 brings 1 and 2, region 1 brings 3 and 4: 1 + 3 = 4 on the left and 2 + 4 = 6 on the
    // right. The very first frame already has the full sum, which shows there is no delay.
    const std::vector<float> frames = a->Render(4);
    // Both regions' pairs mix into the card's first region.
    EXPECT_EQ(frames, (std::vector<float>{4, 6, 4, 6, 4, 6, 4, 6}));
    fMixer = nullptr;
    a->DetachOutput();
}

// A PFL node the routing gives no device is silent by design: no error,
// the mixer runs (its sources keep their time), and each start on it
// warns that PFL plays nowhere.
TEST_F(BassVirtualMixerTest, AListeningNodeWithoutADeviceRunsSilentlyAndWarnsWhenSomethingStarts)
{
    const QString node = QStringLiteral("Player0_0_PFL");
    // The readable path, not the node ID, is what the warning quotes.
    fRouting->AddListeningNode(node, QStringLiteral("Playlist 1\\Player 1\\PFL"));
    fRouting->SetDevices({nullptr});
    const TRef<TBassVirtualMixer> mixer =
        MakeInstanceObject<TBassVirtualMixer>(&fInstance, TRef<IPlaybackAudioRouting>(fRouting), 0, node);
    EXPECT_TRUE(fInstance.SystemLog().Entries().isEmpty()) << "no failure";
    EXPECT_TRUE(WaitFor([&] { return AlChannelGetPosition(mixer->GetHandle()) > 0; })) << "the no-audio output pulls it";

    const TFakeLogEntry warning{lcWarning, QStringLiteral("PFL plays nowhere: no PFL device is set for Playlist 1\\"
                                                          "Player 1\\PFL and no default PFL device")};
    mixer->IncActiveSourceCount(1);
    EXPECT_EQ(fInstance.SystemLog().Entries(), QList<TFakeLogEntry>{warning});
    // Goes from 1 to 2, so it is no new start and logs nothing.
    mixer->IncActiveSourceCount(1);
    EXPECT_EQ(fInstance.SystemLog().Entries().size(), 1) << "told once while something plays";
    // Takes both sources away at once. The count reaches zero, so the next increment is a start
    // again and repeats the warning.
    mixer->DecActiveSourceCount(2);
    mixer->IncActiveSourceCount(1);
    EXPECT_EQ(fInstance.SystemLog().Entries(), (QList<TFakeLogEntry>{warning, warning})) << "and at the next start";
    mixer->DecActiveSourceCount(1);

    // With a device it plays there and says nothing more.
    const TRef<TFakePlaybackDevice> headphones = Device(QStringLiteral("Headphones"));
    fRouting->SetDevices({TRef<IPlaybackDevice>(headphones)});
    // The routing change may be handled later than SetDevices returns; counting before the device
    // is open would still hit the silent state and log a third entry.
    ASSERT_TRUE(WaitFor([&] { return headphones->Opens > 0; }));
    mixer->IncActiveSourceCount(1);
    EXPECT_EQ(headphones->ActiveSources(), 1);
    EXPECT_EQ(fInstance.SystemLog().Entries().size(), 2);
    mixer->DecActiveSourceCount(1);
}
