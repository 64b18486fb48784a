/*
 * Loads the mixer and blade configuration forms from remotes, edits cells of their grids and saves
 * back, then compares the remote's configuration data. The enumeration tables are registered
 * before a form is built. The grids count rows from 0 while inputs and SLIOs count from 1, so the
 * tests look at the last row as well as at one near the top.
 */
#include "modules/WheatNet/Forms/WheatNetRemoteConfigForms.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/WheatNet/WheatNetBladeRemote.h"
#include "modules/WheatNet/WheatNetEnumerationTables.h"
#include "modules/WheatNet/WheatNetMixerRemote.h"

namespace {

class WheatNetFormsTest : public TRemoteTest
{
protected:
    WheatNetFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterWheatNetEnumerationTables();
    }
};

TEST_F(WheatNetFormsTest, TheMixerFormHasARowPerInputAndFunction)
{
    const TRef<TWheatNetMixerRemote> remote = Make<TWheatNetMixerRemote>();
    TWheatNetMixerRemoteConfigData data;
    data.Command(64, icCueOff) = QStringLiteral("LAST");
    remote->SetConfigData(data);
    TWheatNetMixerRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // 64 inputs with four functions each give 256 rows. The row is (input - 1) * 4 + function:
    // input 64 with icCueOff (3) is 63 * 4 + 3 = 255, and row 1 is input 1 with icChannelOff.
    ASSERT_EQ(form.Grid()->rowCount(), 256);
    EXPECT_EQ(form.Grid()->item(255, 0)->text(), QStringLiteral("64"));
    EXPECT_EQ(form.Grid()->item(255, 1)->text(), QStringLiteral("CUE Off"));
    EXPECT_EQ(form.Grid()->item(1, 1)->text(), QStringLiteral("Channel Off"));
    EXPECT_EQ(form.Grid()->Command(255, 2), QStringLiteral("LAST"));
    form.Grid()->SetCommand(1, 2, QStringLiteral("INPUT 1 OFF"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetConfigData().Command(1, icChannelOff), QStringLiteral("INPUT 1 OFF"));
    EXPECT_EQ(remote->GetConfigData().Command(64, icCueOff), QStringLiteral("LAST"));
}

TEST_F(WheatNetFormsTest, TheBladeFormHasOnAndOffPerSLIO)
{
    const TRef<TWheatNetBladeRemote> remote = Make<TWheatNetBladeRemote>();
    TWheatNetBladeRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    ASSERT_EQ(form.Grid()->rowCount(), 192);
    EXPECT_EQ(form.Grid()->item(191, 0)->text(), QStringLiteral("192"));
    // Row 6 is SLIO 7, stored at index 6. Column 1 holds the On command, column 2 the Off command.
    form.Grid()->SetCommand(6, 1, QStringLiteral("SEVEN ON"));
    form.Grid()->SetCommand(6, 2, QStringLiteral("SEVEN OFF"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetConfigData().SLIOCommands[6].On, QStringLiteral("SEVEN ON"));
    EXPECT_EQ(remote->GetConfigData().SLIOCommands[6].Off, QStringLiteral("SEVEN OFF"));
}

} // namespace
