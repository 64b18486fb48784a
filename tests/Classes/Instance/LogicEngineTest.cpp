/*
 * Runs TLogicEngine against a fake instance and checks the values it stores and the messages it
 * sends. The fixture declares a parameter "Marker" before each test, so Marker comes first
 * wherever parameters or declarations are listed. Settings are queued, so a test sets values,
 * calls WaitForQueuedSettings and only then looks at the recorded messages or the stored value.
 * Declarations and update requests are looked up straight after the call, without that wait.
 */
#include "Classes/Instance/LogicEngine.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Receives the engine's messages because its class says so.
class TParameterWatcher final : public TUpdateObject
{
    KV_CLASS(TParameterWatcher, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    // Filled by the handler below; a test waits on it with WaitForCount before reading, since
    // delivery need not be finished when the sending call returns.
    TRecorder<TSetLogicParameterInfo> Changed;

protected:
    void LogicParameterChanged(const TSetLogicParameterInfo& iInfo) override { Changed.Append(iInfo); }
};

KV_DEFINE_CLASS(TParameterWatcher, [](TClassInfoBuilder<TParameterWatcher>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    // This attribute is the watcher's only link to the engine: the test that uses it never calls
    // AddObserver for it.
    b.Attribute(ObserveLogicEngineAttribute(true));
})

TParameterInfo BooleanParameter(const QString& iID)
{
    return TParameterInfo::Create(iID, iID + QStringLiteral(" caption"), QString(),
                                  TParameterValueDefinition::NewBoolean(), paReadWrite);
}

// When ExtData holds no wrapper for T, the test is marked as failed and a default T is returned,
// so callers can go on without a null check.
template <class T>
T PayloadOf(const TMessageRec& iMessage)
{
    const TRef<IDataWrapper<T>> payload = Query<IDataWrapper<T>>(iMessage.ExtData);
    EXPECT_TRUE(payload);
    return payload ? payload->GetData() : T();
}

class LogicEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        fInstance.SetLogicEngine(fEngine.get());
        // The observer is attached before Marker is declared, so the announcement of Marker is
        // recorded too; the test of the declaration order counts on it.
        fEngine->AddObserver(fObserver.Handle());
        fEngine->DeclareParameter(BooleanParameter(QStringLiteral("Marker")));
    }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    // Settings are applied in order: once the marker's change is out, those
    // queued before it were handled.
    bool WaitForQueuedSettings()
    {
        const qsizetype markers = SetParametersOf(QStringLiteral("Marker")).size();
        // The value alternates with the number of marker changes seen: true at 0, false at 1, true
        // at 2. It must differ from the last one, because setting an equal value sends no message
        // and the wait below would then fail.
        fEngine->SetParameterValue(QStringLiteral("Marker"), markers % 2 == 0);
        for (;;) {
            // The count is taken before the check. A message that arrives between the check and
            // the wait then already satisfies seen + 1 and cannot be missed.
            const qsizetype seen = fObserver.Messages().size();
            if (SetParametersOf(QStringLiteral("Marker")).size() > markers)
                return true;
            if (!fObserver.WaitForCount(seen + 1))
                return false;
        }
    }

    // Returns the values sent for one ID in the order they were recorded; changes of other
    // parameters, such as the marker, are left out.
    QList<TParameterValue> SetParametersOf(const QString& iID) const
    {
        QList<TParameterValue> values;
        for (const TMessageRec& message : fObserver.MessagesOf(MSG_LOGICENGINE_SETPARAMETER)) {
            const TSetLogicParameterInfo info = PayloadOf<TSetLogicParameterInfo>(message);
            if (info.ID == iID)
                values.append(info.Value);
        }
        return values;
    }

    // The instance must come first: the observer and the engine are built from it, and members are
    // destroyed in reverse order, so it outlives both.
    TFakeInstanceData fInstance;
    TPostRecorder fObserver{fInstance.Dispatcher()};
    TOwnedInstanceObject<TLogicEngine> fEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
};

} // namespace

TEST_F(LogicEngineTest, SettingTheSameValueTwiceSendsOneSetParameter)
{
    fEngine->DeclareParameter(BooleanParameter(QStringLiteral("OnAir")));
    // The second true equals the stored value and sends nothing, so three calls give the two
    // messages true and false.
    for (const bool value : {true, true, false})
        fEngine->SetParameterValue(QStringLiteral("OnAir"), value);
    ASSERT_TRUE(WaitForQueuedSettings());

    const QList<TParameterValue> values = SetParametersOf(QStringLiteral("OnAir"));
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(values[0].AsBoolean());
    EXPECT_FALSE(values[1].AsBoolean());
    for (const TMessageRec& message : fObserver.MessagesOf(MSG_LOGICENGINE_SETPARAMETER))
        EXPECT_EQ(message.Sender, fEngine->GetObjectID());
    TParameterValue stored;
    ASSERT_TRUE(fEngine->TryGetParameterValue(QStringLiteral("OnAir"), stored));
    EXPECT_FALSE(stored.AsBoolean());
}

TEST_F(LogicEngineTest, ValuesBecomeKnownBySettingOrByTheDeclaration)
{
    // Starts out set, so that the failed lookup below has to clear it; an untouched variable would
    // still have IsSet true.
    TParameterValue value(QStringLiteral("stale"));
    fEngine->DeclareParameter(BooleanParameter(QStringLiteral("Fader")));
    EXPECT_FALSE(fEngine->TryGetParameterValue(QStringLiteral("Fader"), value));
    EXPECT_FALSE(value.IsSet);

    // A value given with the declaration is readable at once, with no wait for the queue.
    fEngine->DeclareParameterWithValue(BooleanParameter(QStringLiteral("GPI")), TParameterValue(true));
    ASSERT_TRUE(fEngine->TryGetParameterValue(QStringLiteral("GPI"), value));
    EXPECT_TRUE(value.AsBoolean());

    // An undeclared ID is dropped silently; a declared one becomes known.
    fEngine->SetParameterValue(QStringLiteral("Nobody"), true);
    fEngine->SetParameterValue(QStringLiteral("Fader"), true);
    // The marker is queued behind both settings, so a message for "Nobody" would have been
    // recorded by now and its absence is conclusive.
    ASSERT_TRUE(WaitForQueuedSettings());
    EXPECT_TRUE(SetParametersOf(QStringLiteral("Nobody")).isEmpty());
    EXPECT_FALSE(fEngine->TryGetParameterValue(QStringLiteral("Nobody"), value));
    ASSERT_TRUE(fEngine->TryGetParameterValue(QStringLiteral("Fader"), value));
    EXPECT_TRUE(value.AsBoolean());
}

TEST_F(LogicEngineTest, DeclarationsAreAnnouncedAndListedInOrder)
{
    // B is declared before A so that a list sorted by ID would fail the comparison.
    fEngine->DeclareParameter(BooleanParameter(QStringLiteral("B")));
    fEngine->DeclareParameterWithValue(BooleanParameter(QStringLiteral("A")), TParameterValue(false));

    QStringList listed;
    for (const TParameterInfo& info : fEngine->GetParameters())
        listed.append(info.ID);
    EXPECT_EQ(listed, QStringList({"Marker", "B", "A"}));
    QStringList announced;
    for (const TMessageRec& message : fObserver.MessagesOf(MSG_LOGICENGINE_DECLAREPARAMETER))
        announced.append(PayloadOf<TParameterInfo>(message).ID);
    EXPECT_EQ(announced, listed);
}

TEST_F(LogicEngineTest, DeclaringAnIDTwiceIsAnAssertionFailure)
{
    try {
        fEngine->DeclareParameter(BooleanParameter(QStringLiteral("Marker")));
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Classes/LogicEngine"))) << e.what();
    }
    // The engine is left unlocked and unchanged.
    EXPECT_TRUE(std::async(std::launch::async, [&] {
                    // Tried from another thread, because a lock that lets its owner in again would
                    // hide that this thread still holds it. EndUpdate is called only if the lock
                    // was obtained.
                    const bool locked = fEngine->BeginUpdateWithTimeout(0);
                    if (locked)
                        fEngine->EndUpdate();
                    return locked;
                }).get());
    // The one parameter is the Marker declared by SetUp.
    EXPECT_EQ(fEngine->GetParameters().size(), 1);
}

TEST_F(LogicEngineTest, UpdateRequestsGoOutAtOnceAndReachObservingObjects)
{
    const auto watcher = MakeInstanceObject<TParameterWatcher>(&fInstance);
    fEngine->UpdateParameterValue(QStringLiteral("Undeclared"), TParameterValue(7));

    const QList<TMessageRec> requests = fObserver.MessagesOf(MSG_LOGICENGINE_UPDATEPARAMETER);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(PayloadOf<TSetLogicParameterInfo>(requests[0]).ID, QStringLiteral("Undeclared"));
    TParameterValue value;
    // An update request only passes the wish on: it needs no declaration and stores no value in
    // the engine.
    EXPECT_FALSE(fEngine->TryGetParameterValue(QStringLiteral("Undeclared"), value));

    ASSERT_TRUE(watcher->Changed.WaitForCount(1));
    const TSetLogicParameterInfo received = watcher->Changed.Items().first();
    EXPECT_EQ(received.ID, QStringLiteral("Undeclared"));
    EXPECT_EQ(received.Value.IntegerValue, 7);
}
