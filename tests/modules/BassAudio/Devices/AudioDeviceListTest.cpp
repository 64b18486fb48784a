/*
 * Checks how the playback device list picks its default, refuses duplicate IDs, finds and deletes
 * devices, and resolves IDs that no longer exist. The devices come from the shared test setup and
 * cannot be opened, so only their class, ID and display name matter here. Lists made in one test
 * share that test's configuration, through which the saved device history passes from one list to
 * the next. Since a list reads this history when it is created, the order of writing, creating and
 * looking up matters.
 */
#include "modules/BassAudio/Devices/AudioDeviceList.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace {

class AudioDeviceListTest : public ::testing::Test
{
protected:
    // A second call within a test stands for the program's next run: the new list starts without
    // devices but reads the history that is in the configuration by then.
    TRef<TPlaybackDeviceList> NewList() { return MakeInstanceObject<TPlaybackDeviceList>(&fSetup.Instance); }

    TConfiguredInstance fSetup;
};

} // namespace

TEST_F(AudioDeviceListTest, DefaultIsTheFirstDeviceThatIsNotTheNoAudioDevice)
{
    const TRef<TPlaybackDeviceList> list = NewList();
    EXPECT_FALSE(list->GetDefaultDevice());
    EXPECT_FALSE(list->GetNoAudioDevice());

    const auto noAudio = fSetup.Device(QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"), QStringLiteral("No audio output"), 99999);
    list->Add(noAudio.Get());
    // With nothing else in the list, the no-audio device itself is the default, so the default is
    // null only for an empty list.
    EXPECT_EQ(list->GetDefaultDevice().Get(), static_cast<IAudioDevice*>(noAudio.Get()));
    EXPECT_EQ(list->GetNoAudioPlaybackDevice().Get(), static_cast<IPlaybackDevice*>(noAudio.Get()));

    const auto wasapi = fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:default"), QStringLiteral("WASAPI: Default"), 0);
    list->Add(wasapi.Get());
    EXPECT_EQ(list->GetDefaultDevice()->GetID(), QStringLiteral("WASAPI:default"));
    EXPECT_EQ(list->GetNoAudioDevice()->GetID(), QStringLiteral("NOAUDIO"));

    list->DeleteByDeviceClass(QStringLiteral("NOAUDIO"));
    EXPECT_FALSE(list->GetNoAudioDevice());
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(AudioDeviceListTest, DuplicateIDIsRefusedBeforeAnythingIsAdded)
{
    const TRef<TPlaybackDeviceList> list = NewList();
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card")).Get());
    const auto twin = fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Other card"));
    // The ID alone decides, as the display names differ. The checks below show that the refused
    // device left no trace: neither the count nor the search by name knows it.
    EXPECT_THROW(list->Add(twin.Get()), EListError);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->FindByID(QStringLiteral("BASS:1"))->GetDisplayName(), QStringLiteral("Card"));
    EXPECT_FALSE(list->FindByDisplayName(QStringLiteral("Other card")));
    // With one device, index 0 is the last valid one.
    EXPECT_THROW(list->GetAudioDevice(1), EArgumentOutOfRangeException);
}

TEST_F(AudioDeviceListTest, FindingIsExactAndTheLastNamesakeWins)
{
    const TRef<TPlaybackDeviceList> list = NewList();
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card")).Get());
    list->Add(fSetup.Device(QStringLiteral("ASIO"), QStringLiteral("ASIO:0:1/2"), QStringLiteral("Card")).Get());
    EXPECT_EQ(list->IndexOfID(QStringLiteral("BASS:1")), 0);
    EXPECT_EQ(list->IndexOfID(QStringLiteral("bass:1")), -1);
    EXPECT_EQ(list->FindByDisplayName(QStringLiteral("Card"))->GetID(), QStringLiteral("ASIO:0:1/2"));
    EXPECT_TRUE(list->Equals(list.Get()));
    EXPECT_FALSE(list->Equals(nullptr));
    EXPECT_FALSE(list->Equals(NewList().Get()));
}

TEST_F(AudioDeviceListTest, DeletingByClassRemovesAdjacentDevicesAndKeepsOthers)
{
    const TRef<TPlaybackDeviceList> list = NewList();
    list->Add(fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:a"), QStringLiteral("A")).Get());
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("B")).Get());
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:2"), QStringLiteral("C")).Get());
    list->Add(fSetup.Device(QStringLiteral("ASIO"), QStringLiteral("ASIO:0:1/2"), QStringLiteral("D")).Get());
    // The two BASS devices stand next to each other on purpose: a loop that moves on after each
    // removal would skip the second one.
    list->DeleteByDeviceClass(QStringLiteral("BASS"));
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAudioDevice(0)->GetID(), QStringLiteral("WASAPI:a"));
    EXPECT_EQ(list->GetAudioDevice(1)->GetID(), QStringLiteral("ASIO:0:1/2"));
    EXPECT_FALSE(list->FindByID(QStringLiteral("BASS:2")));
    EXPECT_FALSE(list->FindByDisplayName(QStringLiteral("B")));
}

TEST_F(AudioDeviceListTest, LookupMatchesVanishedIDsThroughTheSavedDisplayName)
{
    // Saved by an earlier run: the card was BASS:3, an ID with "=" was escaped.
    fSetup.Config()->WriteString(QStringLiteral("devicehistory"), QStringLiteral("Playback"), QStringLiteral("BASS:3"),
                                 QStringLiteral("DirectSound: Card"));
    // An equals sign separates key and value in an INI file, so the ID WASAPI:a=b is stored under
    // the key WASAPI:a_b, and the lookup has to escape its argument the same way.
    fSetup.Config()->WriteString(QStringLiteral("devicehistory"), QStringLiteral("Playback"),
                                 QStringLiteral("WASAPI:a_b"), QStringLiteral("WASAPI: Odd"));
    const TRef<TPlaybackDeviceList> list = NewList();
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:4"), QStringLiteral("DirectSound: Card")).Get());
    list->Add(fSetup.Device(QStringLiteral("WASAPI"), QStringLiteral("WASAPI:x"), QStringLiteral("WASAPI: Odd")).Get());

    struct TCase
    {
        const char* ID;
        TAudioDeviceLookupResult Expected;
    };
    // The second flag is true where the ID itself is gone and the saved name led to a device.
    // BASS:3, for example, was saved as "DirectSound: Card", which BASS:4 carries now. BASS:9 has
    // no history entry, so the result stays at its defaults.
    const TCase cases[] = {
        {"BASS:4", {true, false, QStringLiteral("BASS:4"), QStringLiteral("DirectSound: Card")}},
        {"BASS:3", {true, true, QStringLiteral("BASS:4"), QStringLiteral("DirectSound: Card")}},
        {"WASAPI:a=b", {true, true, QStringLiteral("WASAPI:x"), QStringLiteral("WASAPI: Odd")}},
        {"BASS:9", {}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(list->Lookup(QString::fromLatin1(c.ID)), c.Expected) << c.ID;
}

TEST_F(AudioDeviceListTest, LookupsStayCachedUntilTheDevicesChange)
{
    const TRef<TPlaybackDeviceList> list = NewList();
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card")).Get());
    EXPECT_FALSE(list->Lookup(QStringLiteral("BASS:7")).Found);
    // A new history is read only at creation, and the negative result is cached.
    list->SaveHistory();
    fSetup.Config()->WriteString(QStringLiteral("devicehistory"), QStringLiteral("Playback"), QStringLiteral("BASS:7"),
                                 QStringLiteral("Card"));
    EXPECT_FALSE(list->Lookup(QStringLiteral("BASS:7")).Found);

    const quint64 generation = list->GetGeneration();
    list->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:7"), QStringLiteral("Second card")).Get());
    // A changed generation tells that the devices changed. The negative result cached for BASS:7
    // must go with it, or the next lookup would still miss the new device.
    EXPECT_NE(list->GetGeneration(), generation);
    EXPECT_EQ(list->Lookup(QStringLiteral("BASS:7")).Device, QStringLiteral("BASS:7"));

    // The next run's list reads what was saved.
    const TRef<TPlaybackDeviceList> next = NewList();
    // SaveHistory ran while BASS:1 was the only device, and stored its display name under its ID.
    EXPECT_EQ(next->GetHistory()->GetValue(QStringLiteral("BASS:1")), QStringLiteral("Card"));
}
