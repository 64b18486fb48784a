/*
 * Runs the K8055 form through one load, edit and save cycle. The remote is configured from plain
 * "key=value" lines, the form shows them as two number fields and two command tables, and the
 * saved result is read back as lines again. This ties the table rows to the numbered port keys in
 * both directions.
 */
#include "Remotes/Forms/K8055RemoteConfigForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Actions/ActionEnumerationTables.h"
#include "Remotes/Devices/K8055Remote.h"
#include "Remotes/RemoteTestSupport.h"

#include <QComboBox>

namespace {

class K8055RemoteConfigFormTest : public TRemoteTest
{
protected:
    K8055RemoteConfigFormTest() { RegisterActionEnumerationTables(); }

    static QComboBox* Command(QTableWidget* iList, int iRow)
    {
        // Column 1 holds the command editor as a cell widget, column 0 the caption as an item. The
        // result is null if the cell has no combo box, and the callers use it unchecked.
        return qobject_cast<QComboBox*>(iList->cellWidget(iRow, 1));
    }
};

TEST_F(K8055RemoteConfigFormTest, TheFormLoadsAndSavesTheBoardAndItsCommands)
{
    const TRef<TK8055Remote> remote = Make<TK8055Remote>();
    remote->SetConfig(MakeRef<TConfigStringList>(
                          QStringList{"DeviceAddress=2", "UpdateInterval=120", "Port1on=ON AIR", "Port5off=OFF AIR"})
                          .Get());
    TK8055RemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure K8055 Remote"));
    EXPECT_EQ(form.AddressEdit()->value(), 2);
    EXPECT_EQ(form.IntervalEdit()->value(), 120);
    // Rows count from 0 and inputs from 1, so row 4 is input 5 and belongs to the Port5 keys.
    EXPECT_EQ(form.OnList()->item(4, 0)->text(), QStringLiteral("Input 5"));
    EXPECT_EQ(Command(form.OnList(), 0)->currentText(), QStringLiteral("ON AIR"));
    EXPECT_EQ(Command(form.OffList(), 4)->currentText(), QStringLiteral("OFF AIR"));
    // No per-player settings: no players tab.
    EXPECT_EQ(form.MainTabs()->indexOf(form.PlayersTab()), -1);

    form.AddressEdit()->setValue(3);
    Command(form.OnList(), 2)->setCurrentText(QStringLiteral("PLAYLIST 1 NEXT"));
    // An emptied command must remove its line altogether, not leave "Port1on=" behind; the last
    // check therefore looks for the key alone.
    Command(form.OnList(), 0)->setCurrentText(QString());
    form.Save(remote.Get());
    const QStringList lines = remote->GetConfig()->ToStringArray();
    EXPECT_TRUE(lines.contains(QStringLiteral("DeviceAddress=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Port3on=PLAYLIST 1 NEXT")));
    // Not edited in the form, so it has to come through the save unchanged.
    EXPECT_TRUE(lines.contains(QStringLiteral("Port5off=OFF AIR")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Port1on")));
}

} // namespace
