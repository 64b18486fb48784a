/*
 * Runs the mute and unmute actions on a fake card that records the calls it receives, and sends
 * one action through XML and a clone. The fixture supplies card 0 with two destinations, and the
 * tests compare the recorded calls or expect an EMixerError. The last test stands outside the
 * fixture and asks the machine's own mixers.
 */
#include "Actions/MixerActions.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/FakeMixerDevices.h"

#include <tuple>

namespace {

class MixerActionsTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        fMixers.AddDevice(0, QStringLiteral("HDA Intel"),
                          {{QStringLiteral("Master"), {QStringLiteral("PCM"), QStringLiteral("Mic")}},
                           {QStringLiteral("Capture"), {}}});
    }

    template <class T>
    TRef<T> NewMixerAction(int iDevice, int iDestination, int iSource)
    {
        const TRef<T> action = MakeInstanceObject<T>(&fInstance);
        action->SetDevice(iDevice);
        action->SetDestination(iDestination);
        action->SetSource(iSource);
        return action;
    }

    TFakeMixerDevices fMixers;
};

TEST_F(MixerActionsTest, TheKindsMuteAndUnmuteTheirLine)
{
    const TRef<TMuteMixerAction> mute = NewMixerAction<TMuteMixerAction>(0, 0, 1);
    const TRef<TUnmuteMixerAction> unmute = NewMixerAction<TUnmuteMixerAction>(0, 1, -1);
    EXPECT_EQ(mute->GetCaption(), QStringLiteral("Mute mixer channel"));
    EXPECT_EQ(unmute->GetCaption(), QStringLiteral("Unmute mixer channel"));
    mute->Execute(0, 0);
    unmute->Execute(0, 0);
    NewMixerAction<TMuteMixerAction>(0, 0, -1)->Execute(0, 0);
    // Each record holds device, destination, source and the mute flag, in the order of execution.
    // A source of -1 arrives unchanged.
    EXPECT_EQ(fMixers.Calls(), (QList<TMuteCall>{{0, 0, 1, true}, {0, 1, -1, false}, {0, 0, -1, true}}));
}

TEST_F(MixerActionsTest, ALineTheMixerLacksFailsTheAction)
{
    // There is no card 1, no destination 2, no source under Capture, and -2 lies below the -1 that
    // names a whole destination.
    for (const auto& [device, destination, source] :
         {std::tuple{1, 0, 0}, std::tuple{0, 2, 0}, std::tuple{0, 1, 0}, std::tuple{0, 0, -2}}) {
        SCOPED_TRACE(testing::Message() << device << "/" << destination << "/" << source);
        EXPECT_THROW(NewMixerAction<TMuteMixerAction>(device, destination, source)->Execute(0, 0), EMixerError);
    }
    // A refused line must not leave even a partial call in the record.
    EXPECT_TRUE(fMixers.Calls().isEmpty());
}

TEST_F(MixerActionsTest, TheLineIsStoredOnlyWhereItDiffersFromTheDefault)
{
    const TRef<TUnmuteMixerAction> action = NewMixerAction<TUnmuteMixerAction>(2, 0, -1);
    // Destination 0 is missing from the text because it is the default, while the source -1 is
    // written. The clone has to come back with both.
    const QString xml = action->GetXML(false);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<Action Class=\"UnmuteMixer\"><Device>2</Device><Source>-1</Source>")))
        << xml.toStdString();
    const TRef<IBaseMixerAction> copy = QueryForced<IBaseMixerAction>(action->CloneAsAction());
    EXPECT_EQ(copy->GetDevice(), 2);
    EXPECT_EQ(copy->GetDestination(), 0);
    EXPECT_EQ(copy->GetSource(), -1);
}

TEST(MixerDevices, TheMachinesMixersRefuseACardThatIsNotThere)
{
    EXPECT_THROW(MixerDevices().Destinations(99), EMixerError);
    EXPECT_THROW(MixerDevices().SetMute(99, 0, -1, true), EMixerError);
    // On a machine without sound cards this loop has nothing to check.
    for (const TMixerDevice& device : MixerDevices().Devices())
        EXPECT_GE(device.Number, 0);
}

} // namespace
