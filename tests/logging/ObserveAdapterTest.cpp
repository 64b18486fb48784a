#include "logging/ObserveAdapter.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ObserveAdapterTest, BroadcastReachesObserversAndSubscribersUnchanged)
{
    TFakeInstanceData instance;
    const TRef<TObserveAdapter> adapter = MakeInstanceObject<TObserveAdapter>(&instance);
    TPostRecorder observer(instance.Dispatcher());
    TPostRecorder subscriber(instance.Dispatcher());
    TPostRecorder otherKind(instance.Dispatcher());
    adapter->AddObserver(observer.Handle());
    instance.Dispatcher().SubscribeToMessage(subscriber.Handle(), MSG_INSTANCE_USERLOGIN);
    instance.Dispatcher().SubscribeToMessage(otherKind.Handle(), MSG_INSTANCE_SHUTDOWN);

    // The sender stays the one given, not the adapter.
    adapter->BroadcastMessage(TMessageRec::Create(4711, MSG_INSTANCE_USERLOGIN, {QVariant(3)}, nullptr));

    for (const TPostRecorder* recorder : {&observer, &subscriber}) {
        const QList<TMessageRec> messages = recorder->Messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].Sender, 4711);
        EXPECT_EQ(messages[0].MessageType, MSG_INSTANCE_USERLOGIN);
        EXPECT_EQ(messages[0].Data, TVariantArray{QVariant(3)});
    }
    EXPECT_TRUE(otherKind.Messages().isEmpty());
}

} // namespace
