/*
 * Checks the Auron settings form without a console: a remote's data are loaded into the form, the
 * widgets are changed as a user would change them, and saving must bring the edits back into the
 * remote. Values left alone must survive the same trip. The remote is never switched on, since it
 * serves here just as the holder of the settings.
 */
#include "modules/Auron/Forms/AuronRemoteConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/Auron/AuronEnumerationTables.h"
#include "modules/Auron/AuronRemote.h"
#include "modules/Auron/Forms/AuronFormsModule.h"

#include <QCheckBox>

using namespace AuronTypes;

namespace {

class AuronFormsTest : public TRemoteTest
{
protected:
    // The playout is set before a form is built on the instance; two players are needed for the
    // second player tab.
    AuronFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterAuronEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
    }
};

TEST_F(AuronFormsTest, TheFormEditsPlayersCartwallLampsAndButtonCommands)
{
    const TRef<TAuronRemote> remote = Make<TAuronRemote>();
    TAuronRemoteConfigData data;
    // Entry (0, 1) is the second player, so its channel shows up after switching to tab 1.
    data.PlayerConfig.At(0, 1).Channel = 5;
    data.ChannelButtonCommands[39][3] = {"RELEASED", "PRESSED"};
    remote->SetConfigData(data);
    TAuronRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());

    EXPECT_EQ(form.PortEdit()->text(), "9000");
    // "none" plus 40 channels. With "none" at index 0, an index equals its channel number.
    EXPECT_EQ(form.ChannelBox()->count(), 41);
    EXPECT_EQ(form.ChannelBox()->itemText(0), "none");
    EXPECT_EQ(form.ChannelBox()->itemText(40), "Channel 40");
    // The channel box and the option list are shared by the player tabs, so the tab must be chosen
    // before they are read or changed.
    form.PlayerTabs()->setCurrentIndex(1);
    EXPECT_EQ(form.ChannelBox()->currentIndex(), 5);
    form.ChannelBox()->setCurrentIndex(7);
    // Unchecking the first option must leave apoUsePause as the only one saved.
    form.OptionsList()->item(0)->setCheckState(Qt::Unchecked);

    EXPECT_EQ(form.CartwallButtonsBox()->count(), 5);
    EXPECT_EQ(form.CartwallButtonsBox()->itemText(4), "\"A\" and \"B\" Buttons (left to right)");
    // The enum value is used as the index, so the entries must stay in enum order.
    form.CartwallButtonsBox()->setCurrentIndex(int(acbAandBButtonsVertical));
    form.CartwallChannelBox()->setCurrentIndex(40);
    ASSERT_EQ(form.ColorGrid()->rowCount(), 7);
    EXPECT_EQ(form.ColorGrid()->item(4, 0)->text(), "Error");
    // Error starts red, blinking fast.
    EXPECT_EQ(static_cast<QComboBox*>(form.ColorGrid()->cellWidget(4, 1))->currentText(), "red");
    // Column 1 holds the colour, column 2 the blink box and column 4 the speed. The casts are
    // unchecked, so the widget types in these columns must match.
    EXPECT_TRUE(static_cast<QCheckBox*>(form.ColorGrid()->cellWidget(4, 2))->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(form.ColorGrid()->cellWidget(4, 4))->currentText(), "fast");
    // Row 0 is psEmpty, as the saved data show below.
    static_cast<QComboBox*>(form.ColorGrid()->cellWidget(0, 1))->setCurrentIndex(int(aucYellow));

    // This path leads to [39][3]: module 40, fourth button. The pair is stored as {release,
    // press}, so the press column shows its second text.
    QTreeWidgetItem* on = form.ButtonItem({"Channel", "Channel 40", "ON"});
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->text(TAuronRemoteConfigForm::cPressColumn), "PRESSED");
    EXPECT_EQ(on->text(TAuronRemoteConfigForm::cReleaseColumn), "RELEASED");
    struct Row
    {
        QStringList Path;
        const char* Press;
    };
    // B2 is stored at [abcB][1], "B: NS" and "B: TB MON" at [abcB][3] of their own panels, and "B:
    // CZE" at [abcB][2].
    const Row rows[] = {
        {{"Control", "B2"}, "CARTWALL 4 CLICK"},
        {{"CRM", "B: NS"}, "NS ON"},
        {{"Studio", "B: TB MON"}, "TB ON"},
        {{"Studio", "B: CZE"}, "CZE"},
    };
    for (const Row& row : rows) {
        QTreeWidgetItem* item = form.ButtonItem(row.Path);
        ASSERT_NE(item, nullptr) << row.Path.join('/').toStdString();
        item->setText(TAuronRemoteConfigForm::cPressColumn, row.Press);
    }
    form.Save(remote.Get());

    const TAuronRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Channel, 7);
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Options, TAuronPlayerOptions{apoUsePause});
    // The first player was not edited and keeps channel 0, which is "none".
    EXPECT_EQ(saved.PlayerConfig.At(0, 0).Channel, 0);
    EXPECT_EQ(saved.CartwallButtons, acbAandBButtonsVertical);
    EXPECT_EQ(saved.CartwallChannel, 40);
    EXPECT_EQ(saved.CartwallLEDConfig[psEmpty].Color, aucYellow);
    // The untouched error lamp must come back from the widgets unchanged.
    EXPECT_EQ(saved.CartwallLEDConfig[psError], (TAuronColorConfig{aucRed, true, aucNone, aubsFast}));
    EXPECT_EQ(saved.ChannelButtonCommands[39][3][1], "PRESSED");
    EXPECT_EQ(saved.ControlButtonCommands[abcB][1][1], "CARTWALL 4 CLICK");
    EXPECT_EQ(saved.CRMButtonCommands[abcB][3][1], "NS ON");
    EXPECT_EQ(saved.StudioButtonCommands[abcB][3][1], "TB ON");
    EXPECT_EQ(saved.StudioButtonCommands[abcB][2][1], "CZE");
}

TEST(AuronFormsModuleTest, TheHiddenModuleProvidesTheForm)
{
    // An exact match: the form must be the module's sole registration.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAuronFormsModule>()), QStringList{"form TAuronRemoteConfigForm"});
}

} // namespace
