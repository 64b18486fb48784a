/*
 * Checks how source counts travel through mixers: a count raised on a slave or child shows up in
 * its parent, and a mixer posts one message when it leaves zero and one when it returns there.
 * Every mixer is built through Make, which subscribes a shared recorder, and Activity filters that
 * recorder by sender, so one test can tell several mixers apart. No sound is pulled here; only
 * counts, messages and release order matter.
 */
#include "modules/BassAudio/Mixers/BassMixer.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a check when the slave releases it.
class TCheckingLocker : public TRefCounted, public virtual IInterface
{
public:
    explicit TCheckingLocker(std::function<void()> iOnRelease) : fOnRelease(std::move(iOnRelease)) {}

protected:
    // Fires when the last reference goes. The test hands its only reference to the slave, so this
    // marks the moment the slave gives up its device access.
    ~TCheckingLocker() override { fOnRelease(); }

private:
    std::function<void()> fOnRelease;
};

class BassMixerTest : public ::testing::Test
{
protected:
    // The kinds of the activity messages iSink sent, in order.
    QList<TMessageType> Activity(const IAudioSink& iSink) const
    {
        QList<TMessageType> kinds;
        for (const TMessageRec& message : fObserver.Messages()) {
            if (message.Sender == iSink.GetObjectID()
                && (message.MessageType == MSG_MIXER_ACTIVE || message.MessageType == MSG_MIXER_INACTIVE))
                kinds.append(message.MessageType);
        }
        return kinds;
    }

    // Subscribes after construction, so a message posted while the object is being built is not
    // recorded.
    template <class T, class... A>
    TRef<T> Make(A&&... iArgs)
    {
        TRef<T> sink = MakeInstanceObject<T>(&fInstance, std::forward<A>(iArgs)...);
        sink->AddObserver(fObserver.Handle());
        return sink;
    }

    // Must stay above fObserver, which is built from this instance's dispatcher and is destroyed
    // before it.
    TFakeInstanceData fInstance;
    TPostRecorder fObserver{fInstance.Dispatcher()};
};

} // namespace

TEST_F(BassMixerTest, ActiveOnTheFirstSourceInactiveOnTheStepToZero)
{
    const TRef<TBassMixer> sink = Make<TBassMixer>(TBassHandle(0), 1);
    sink->IncActiveSourceCount(1);
    sink->IncActiveSourceCount(1);
    // The step from 1 to 2 posts nothing, so one entry is expected after two increments.
    EXPECT_EQ(Activity(*sink), QList<TMessageType>{MSG_MIXER_ACTIVE});
    sink->DecActiveSourceCount(1);
    sink->DecActiveSourceCount(1);
    EXPECT_EQ(Activity(*sink), (QList<TMessageType>{MSG_MIXER_ACTIVE, MSG_MIXER_INACTIVE}));
    EXPECT_EQ(sink->GetActiveSourceCount(), 0);
}

TEST_F(BassMixerTest, DecrementsNeverGoBelowZero)
{
    const TRef<TBassMixer> sink = Make<TBassMixer>(TBassHandle(0), 1);
    sink->IncActiveSourceCount(2);
    // 2 - 5 would give -3; the count stops at 0 and the inactive message goes out once. The next
    // decrement starts at zero and posts none.
    sink->DecActiveSourceCount(5);
    EXPECT_EQ(sink->GetActiveSourceCount(), 0);
    sink->DecActiveSourceCount(1);
    EXPECT_EQ(sink->GetActiveSourceCount(), 0);
    EXPECT_EQ(Activity(*sink), (QList<TMessageType>{MSG_MIXER_ACTIVE, MSG_MIXER_INACTIVE}));
    // Counting starts again from zero.
    sink->IncActiveSourceCount(1);
    EXPECT_EQ(sink->GetActiveSourceCount(), 1);
}

TEST_F(BassMixerTest, ChainsReportAtEveryLevelAndASlaveGivesItsCountBack)
{
    const TRef<TBassMixer> physical = Make<TBassMixer>(TBassHandle(0), 1);
    const TRef<TBassMixerWithParent> logical = Make<TBassMixerWithParent>(physical, TBassHandle(0), 1);
    const TRef<TBassMixer> other = Make<TBassMixer>(TBassHandle(0), 1);
    bool lockerReleased = false;
    TRef<TBassSlaveMixer> slave =
        Make<TBassSlaveMixer>(TRef<IAudioSink>(logical), TRef<IInterface>(MakeRef<TCheckingLocker>([&] {
                                  // The device access ends after the count went back.
                                  EXPECT_EQ(logical->GetActiveSourceCount(), 1);
                                  EXPECT_EQ(physical->GetActiveSourceCount(), 1);
                                  lockerReleased = true;
                              })));
    EXPECT_EQ(slave->GetHandle(), logical->GetHandle());
    EXPECT_EQ(slave->GetRegionCount(), 1);

    slave->IncActiveSourceCount(3);
    EXPECT_EQ(physical->GetActiveSourceCount(), 3);
    EXPECT_EQ(Activity(*slave), QList<TMessageType>{MSG_MIXER_ACTIVE});
    EXPECT_EQ(Activity(*logical), QList<TMessageType>{MSG_MIXER_ACTIVE});
    EXPECT_EQ(Activity(*physical), QList<TMessageType>{MSG_MIXER_ACTIVE});

    // The parent clamps on its own side: an oversized decrement of the
    // child still leaves the parent at zero, not below.
    logical->IncActiveSourceCount(1);
    // The slave still holds 3, so logical and physical stand at 3 + 1 = 4 and must drop to 1. The
    // locker's check sees those values only if the count goes back before the locker does.
    slave = nullptr;
    EXPECT_TRUE(lockerReleased);
    EXPECT_EQ(logical->GetActiveSourceCount(), 1);
    EXPECT_EQ(physical->GetActiveSourceCount(), 1);
    logical->DecActiveSourceCount(4);
    EXPECT_EQ(physical->GetActiveSourceCount(), 0);
    EXPECT_EQ(Activity(*physical), (QList<TMessageType>{MSG_MIXER_ACTIVE, MSG_MIXER_INACTIVE}));
    // Not linked to the chain, so none of its traffic may show up here.
    EXPECT_TRUE(Activity(*other).isEmpty());
}
