/*
 * Loads the Axia configuration forms from live objects, edits their widgets as a user would,
 * saves, and reads the objects back. Load copies the values into the widgets and Save writes them
 * into the object given to it, so values that were not edited must survive the trip.
 */
#include "modules/Axia/Forms/AxiaRemoteConfigForm.h"
#include "modules/Axia/Forms/LivewireActionConfigForms.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/Axia/AxiaEnumerationTables.h"
#include "modules/Axia/AxiaRemote.h"
#include "modules/Axia/LivewireSetGPIAction.h"

namespace {

class AxiaFormsTest : public TRemoteTest
{
protected:
    AxiaFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterAxiaEnumerationTables();
        // The playout gives playlist 1 two players; the remote form is then tested on its second
        // player tab, which belongs to player 1-2.
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
    }
};

TEST_F(AxiaFormsTest, TheRemoteFormEditsPlayersAndGPOEvents)
{
    const TRef<TAxiaRemote> remote = Make<TAxiaRemote>();
    TAxiaRemoteConfigData data;
    data.PlayerConfig.At(0, 1).GPIO = 3;
    data.PlayerConfig.At(0, 1).Options = {AxiaTypes::apoUsePause};
    // The last port and pin, used to check the end of the grid and that Save keeps an event nobody
    // edited.
    data.Event(24, 5, true) = QStringLiteral("LAST HIGH");
    remote->SetConfigData(data);
    TAxiaRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // One row for each pin of each port: 24 ports with 5 pins make 120. Port 24, pin 5 is
    // therefore row 23 * 5 + 4 = 119.
    ASSERT_EQ(form.EventGrid()->rowCount(), 120);
    EXPECT_EQ(form.EventGrid()->item(119, 0)->text(), QStringLiteral("24"));
    EXPECT_EQ(form.EventGrid()->item(119, 1)->text(), QStringLiteral("STOP"));
    // Column 2 holds the command for high and column 3 the one for low.
    EXPECT_EQ(form.EventGrid()->Command(119, 2), QStringLiteral("LAST HIGH"));
    EXPECT_EQ(form.OptionsList()->item(0)->text(), QStringLiteral("Automatic PFL switch"));
    // Player 1 has no GPIO: the edit is empty.
    EXPECT_EQ(form.GPIOEdit()->text(), QString());
    form.PlayerTabs()->setCurrentIndex(1);
    EXPECT_EQ(form.GPIOEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(form.OptionsList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.OptionsList()->item(1)->checkState(), Qt::Checked);

    form.GPIOEdit()->setText(QStringLiteral("7"));
    // Qt's setText does not emit textEdited, which stands for typing by the user, so the test
    // emits the signal itself.
    emit form.GPIOEdit()->textEdited(QStringLiteral("7"));
    form.OptionsList()->item(0)->setCheckState(Qt::Checked);
    // Row 0 is port 1, pin 1, and column 3 is low, so this is read back as Event(1, 1, false).
    form.EventGrid()->SetCommand(0, 3, QStringLiteral("FIRST LOW"));
    form.Save(remote.Get());
    const TAxiaRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).GPIO, 7);
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Options, (AxiaTypes::TAxiaPlayerOptions{AxiaTypes::apoPFL, AxiaTypes::apoUsePause}));
    EXPECT_EQ(saved.Event(1, 1, false), QStringLiteral("FIRST LOW"));
    EXPECT_EQ(saved.Event(24, 5, true), QStringLiteral("LAST HIGH"));
}

TEST_F(AxiaFormsTest, TheSetGPIFormShowsFivePinsAndOffersOnlyAxiaRemotes)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    // The form takes its list of remotes from the instance's controller, so the controller must be
    // set and filled before the form loads.
    fInstance.SetRemoteController(controller.Get());
    const TRef<TAxiaRemote> remote = Make<TAxiaRemote>();
    controller->Add(static_cast<IRemote*>(remote.Get()));
    const TRef<TLivewireSetGPIAction> action = MakeInstanceObject<TLivewireSetGPIAction>(&fInstance);
    action->SetPort(7);
    action->SetState(QStringLiteral("HLq"));
    {
        TLivewireSetGPIActionConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(action.Get());
        EXPECT_EQ(form.RemoteCombo()->count(), 1);
        EXPECT_EQ(form.RemoteCombo()->itemText(0), QStringLiteral("Remote 1"));
        EXPECT_EQ(form.PortEdit()->value(), 7);
        QString shown;
        for (int pin = 1; pin <= 5; ++pin)
            shown += form.PinBox(pin)->currentText();
        // A character not offered shows as "x"; a short state is padded.
        EXPECT_EQ(shown, QStringLiteral("HLxxx"));
        // The form accepts and saves 128, although the GPO mapping ends at port 24.
        form.PortEdit()->setValue(128);
        form.PinBox(5)->setCurrentText(QStringLiteral("L"));
        form.Save(action.Get());
    }
    EXPECT_EQ(action->GetPort(), 128);
    // Save writes all five boxes, so the "q" that was shown as "x" is stored as "x".
    EXPECT_EQ(action->GetState(), QStringLiteral("HLxxL"));
    // The controller is local to this test while the instance belongs to the fixture, so the two
    // are parted before the controller goes out of scope.
    controller->Clear();
    fInstance.SetRemoteController(nullptr);
}

} // namespace
