/*
 * Checks the serial port form against a made-up set of ports. The fixture writes port entries into
 * a temporary configuration, gives that to fInstance and then creates the port manager; the form's
 * list is expected to show the same ports. The test loads a serial remote into the form, changes
 * the choice, saves and reads the port back from the remote.
 */
#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Remotes/Serial/SerialRemote.h"

#include <QTemporaryDir>

namespace {

class BaseComPortRemoteConfigFormTest : public TRemoteTest
{
protected:
    BaseComPortRemoteConfigFormTest()
    {
        RegisterActionEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        // Three ports on this "machine": COM1, COM3 and COM4.
        for (const int number : {1, 3, 4}) {
            // Device names the temporary folder, a path that exists on whatever computer runs the
            // test.
            fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM%1").arg(number),
                                 QStringLiteral("Device"), fConfigDir.path());
        }
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
    }
    ~BaseComPortRemoteConfigFormTest() override
    {
        // fInstance lets go of the manager before it is released, and of the configuration before
        // the members are destroyed, so it is not left pointing at a dead object.
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    // Declared first and therefore destroyed last, so the folder outlives the configuration that
    // was opened on it.
    QTemporaryDir fConfigDir;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
};

TEST_F(BaseComPortRemoteConfigFormTest, ThePortIsChosenFromThePortsOfTheMachine)
{
    const TRef<TSerialRemote> remote = Make<TSerialRemote>();
    remote->SetPort(QStringLiteral("COM3"));
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TBaseComPortRemoteConfigForm>(), remote.Get()));
    TBaseComPortRemoteConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Serial Port Configuration"));
    EXPECT_EQ(form.MainTabs()->tabText(0), QStringLiteral("Serial Port Setup"));
    ASSERT_EQ(form.PortCombo()->count(), 3);
    EXPECT_FALSE(form.PortCombo()->isEditable());

    form.Load(remote.Get());
    EXPECT_EQ(form.PortCombo()->currentText(), QStringLiteral("COM3"));
    // Index 2 is the third entry, COM4; the index is a place in the list, not a port number.
    form.PortCombo()->setCurrentIndex(2);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetPort(), QStringLiteral("COM4"));

    // A port the machine does not have opens as the first entry.
    remote->SetPort(QStringLiteral("COM2"));
    form.Load(remote.Get());
    EXPECT_EQ(form.PortCombo()->currentText(), QStringLiteral("COM1"));
    // Saving without touching the list stores the fallback entry, so COM2 is replaced by COM1 in
    // the remote.
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetPort(), QStringLiteral("COM1"));
}

} // namespace
