/*
 * Takes an Oxygen remote's settings through the form and back without a console: load, edit the
 * widgets, save, then compare both the edited and the untouched values.
 */
#include "modules/AxelTech/Forms/OxygenRemoteConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/AxelTech/AxelTechEnumerationTables.h"

namespace {

class AxelTechFormsTest : public TRemoteTest
{
protected:
    // Two players give the form the second tab that the test switches to.
    AxelTechFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterAxelTechEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
    }
};

TEST_F(AxelTechFormsTest, TheFormEditsPlayersTheCartwallAndTheChannelCommands)
{
    const TRef<TOxygenRemote> remote = Make<TOxygenRemote>();
    TOxygenRemoteConfigData data;
    data.PlayerConfig.At(0, 1).Channel = 16;
    data.CartwallChannel = 4;
    // Command() counts channels from 1, so this is the last channel's last command.
    data.Command(16, occPFLOff) = QStringLiteral("LAST");
    remote->SetConfigData(data);
    TOxygenRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.ChannelBox()->itemText(0), QStringLiteral("none"));
    EXPECT_EQ(form.ChannelBox()->currentIndex(), 0);
    EXPECT_EQ(form.CartwallChannelBox()->currentIndex(), 4);
    // 16 channels with 6 commands each make 96 rows, and a row is (channel - 1) * 6 + command. Row
    // 95 is 15 * 6 + 5, PFL off of channel 16; row 2 is the third command of channel 1.
    ASSERT_EQ(form.CommandGrid()->rowCount(), 96);
    EXPECT_EQ(form.CommandGrid()->item(95, 0)->text(), QStringLiteral("Ch. 16 PFL off"));
    EXPECT_EQ(form.CommandGrid()->item(2, 0)->text(), QStringLiteral("Ch. 1 Faderstart on"));
    EXPECT_EQ(form.CommandGrid()->Command(95, 1), QStringLiteral("LAST"));
    form.PlayerTabs()->setCurrentIndex(1);
    EXPECT_EQ(form.ChannelBox()->currentIndex(), 16);
    form.ChannelBox()->setCurrentIndex(2);
    form.CartwallChannelBox()->setCurrentIndex(0);
    // Row 0 is the first command of channel 1, read back below as occChannelOn.
    form.CommandGrid()->SetCommand(0, 1, QStringLiteral("FIRST"));
    form.Save(remote.Get());
    const TOxygenRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Channel, 2);
    EXPECT_EQ(saved.CartwallChannel, 0);
    EXPECT_EQ(saved.Command(1, occChannelOn), QStringLiteral("FIRST"));
    // Saving must keep commands whose rows were not edited.
    EXPECT_EQ(saved.Command(16, occPFLOff), QStringLiteral("LAST"));
}

} // namespace
