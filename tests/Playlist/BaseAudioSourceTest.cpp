/*
 * Pins down when the base audio source calls its hooks and what it tells its observers. A small
 * source class overrides the hooks to write their names and values to a journal, so a test can
 * drive the public methods and then compare the journal with the calls that should have got
 * through. The shared dispatchers have to be running before a source is made, which the fixture
 * sees to.
 */
#include "Playlist/BaseAudioSource.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/KestrovaMessages.h"
#include "Classes/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes each hook it runs to a journal.
class TJournalSource : public TBaseAudioSource
{
    KV_CLASS(TJournalSource, TBaseAudioSource)

public:
    // Has no playlist item, which the base class accepts as null.
    explicit TJournalSource(IInstanceData* iInstance) : TBaseAudioSource(iInstance, nullptr) {}

    QStringList Journal;

    // What a sync of the audio engine would end in.
    void ReachEndOfFile() { EndOfFile(); }

protected:
    void DoStart() override { Journal.append(QStringLiteral("Start")); }
    void DoPause() override { Journal.append(QStringLiteral("Pause")); }
    void DoStop() override { Journal.append(QStringLiteral("Stop")); }
    void DoFadeOut(double iDuration) override { Journal.append(QStringLiteral("FadeOut %1").arg(iDuration)); }
    void DoSetVolume(double iValue) override { Journal.append(QStringLiteral("Volume %1").arg(iValue)); }
    void DoSetOptions(TAudioSourceOptions iValue) override
    {
        Journal.append(QStringLiteral("Options %1").arg(iValue.Mask()));
    }
};
KV_DEFINE_CLASS(TJournalSource, [](TClassInfoBuilder<TJournalSource>&) {})

// Sources are served on the shared "Audio" dispatch thread.
class BaseAudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    TFakeInstanceData fInstance;
};

} // namespace

// Fading and stopping do nothing before the first start, a second start is ignored, and stopping
// after a pause finds nothing playing. Volume and options reach their hooks once, because the
// repeated value equals the current one. The 4 in "Options 4" is the mask of a set holding just
// asoLoop.
TEST_F(BaseAudioSourceTest, HooksRunOnlyWhenTheStateChanges)
{
    const TRef<TJournalSource> source = MakeInstanceObject<TJournalSource>(&fInstance);
    source->FadeOut(2.5);
    source->Stop();
    source->Start();
    source->Start();
    source->FadeOut(2.5);
    source->Pause();
    source->Stop();
    source->SetVolume(-3.0);
    source->SetVolume(-3.0);
    source->SetOptions({asoLoop});
    source->SetOptions({asoLoop});
    EXPECT_EQ(source->Journal, (QStringList{"Start", "FadeOut 2.5", "Pause", "Volume -3", "Options 4"}));
    EXPECT_EQ(source->GetVolume(), -3.0);
}

// Reaching the end runs the same stop hook as a call to Stop, and observers get exactly one
// message, sent under the source's object ID.
TEST_F(BaseAudioSourceTest, EndOfFileStopsThenTellsTheObservers)
{
    TPostRecorder observer(fInstance.Dispatcher());
    const TRef<TJournalSource> source = MakeInstanceObject<TJournalSource>(&fInstance);
    source->AddObserver(observer.Handle());
    source->Start();
    source->ReachEndOfFile();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Journal, (QStringList{"Start", "Stop"}));
    ASSERT_EQ(observer.MessagesOf(MSG_AUDIOSOURCE_EOF).size(), 1);
    EXPECT_EQ(observer.MessagesOf(MSG_AUDIOSOURCE_EOF).front().Sender, source->GetObjectID());
}

TEST_F(BaseAudioSourceTest, WithoutPositionItIsNotCueable)
{
    const TRef<TJournalSource> source = MakeInstanceObject<TJournalSource>(&fInstance);
    EXPECT_FALSE(source->IsCueable());
    // The exceptions are caught by hand because the message text matters as well as the type. The
    // test source declares no capabilities of its own, so it gets the base class's answer.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { source->GetPosition(); }, [&] { source->GetDuration(); }, [&] { source->SetPosition(1.0); }}) {
        try {
            call();
            FAIL() << "no exception";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Source is not cueable"));
        }
    }
    // Levels, unlike the position, can be asked for: the answer is empty and nothing is thrown.
    EXPECT_TRUE(source->GetLevels().ChannelLevels.isEmpty());
}
