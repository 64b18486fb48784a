/*
 * Checks the serial ports page against ports that really exist as devices: pseudo-terminal pairs
 * are entered in the configuration, a port manager is built on it, and the page shows a tab for
 * each port the manager lists. One set of controls serves the tabs, so the main test switches back
 * and forth to see that edits stay with their port until SaveConfig() writes them. The conversions
 * of buffer sizes and stop bits are also tested alone with tables of texts. The last test runs
 * without a manager and so without the fixture.
 */
#include "ConfigPagesTestSupport.h"

#include "GUI/Config/Pages/SerialPortsConfigPage.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/PseudoTerminalPair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

namespace {

// Two socat pseudo-terminal pairs configured as COM3 and COM7, and the
// section of a port whose device is gone.
class SerialPortsPageTest : public ConfigPagesTest
{
protected:
    // The base class comes first because it provides the instance and configuration used here. The
    // sections are written before the manager is created, so that it finds the ports configured.
    void SetUp() override
    {
        ConfigPagesTest::SetUp();
        // A failed assertion here leaves SetUp() and GoogleTest skips the test body, but
        // TearDown() still runs and must cope with a manager that was never created.
        ASSERT_TRUE(fFirst.IsReady() && fSecond.IsReady()) << "socat pairs";
        Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM3"), QStringLiteral("Device"), fFirst.Device());
        Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM7"), QStringLiteral("Device"), fSecond.Device());
        // Points at a name in the test's own root folder that nothing creates, which makes the
        // device missing on every machine.
        Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM40"), QStringLiteral("Device"),
                             fTest.RootFolder() + QStringLiteral("unplugged"));
        Config().WriteInteger(QStringLiteral("serial"), QStringLiteral("COM40"), QStringLiteral("BaudRate"), 1200);
        fManager = MakeInstanceObject<TSerialPortManager>(&Instance());
        Instance().SetSerialPortManager(fManager.Get());
    }
    // The instance is given a plain pointer, so it is cleared before the reference is dropped, and
    // both happen while the base class still keeps the instance.
    void TearDown() override
    {
        Instance().SetSerialPortManager(nullptr);
        fManager = nullptr;
        ConfigPagesTest::TearDown();
    }

    // Built with the fixture object and therefore before SetUp() asks for the device paths.
    TPseudoTerminalPair fFirst{QStringLiteral("com3")};
    TPseudoTerminalPair fSecond{QStringLiteral("com7")};
    TRef<TSerialPortManager> fManager;
};

// Finds a tab by its caption, because ports of the machine itself can shift the positions. Returns
// -1 if there is no such tab.
int TabOf(const TSerialPortsConfigPageForm& iPage, const QString& iName)
{
    for (int i = 0; i < iPage.PortTabs()->count(); ++i)
        if (iPage.PortTabs()->tabText(i) == iName)
            return i;
    return -1;
}

TEST_F(SerialPortsPageTest, EachPortHasATabAndItsSettingsAreWrittenToItsOwnSection)
{
    // COM3 gets values the page cannot show as they are, COM7 gets valid ones or, for the parity,
    // a whole word of which one letter is used.
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM3"), QStringLiteral("StopBits"),
                         QStringLiteral("1.50"));
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM3"), QStringLiteral("ByteSize"),
                         QStringLiteral("5"));
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM3"), QStringLiteral("Parity"), QString());
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM7"), QStringLiteral("StopBits"),
                         QStringLiteral("1.5"));
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM7"), QStringLiteral("Parity"), QStringLiteral("Even"));
    {
        TSerialPortsConfigPageForm page(nullptr, &Instance());
        // The machine's own serial ports may be listed too.
        const int com3 = TabOf(page, QStringLiteral("COM3"));
        const int com7 = TabOf(page, QStringLiteral("COM7"));
        ASSERT_GE(com3, 0);
        ASSERT_GT(com7, com3) << "in the manager's order";
        EXPECT_EQ(TabOf(page, QStringLiteral("COM40")), -1) << "a port whose device is gone";
        // Compared with the manager's list and not with 2, since the machine may add ports of its
        // own.
        EXPECT_EQ(page.PortTabs()->count(), fManager->GetPortList()->GetCount());
        page.PortTabs()->setCurrentIndex(com3);
        EXPECT_EQ(page.StopBitsBox()->currentText(), QStringLiteral("1")) << "\"1.50\" reads as 1";
        EXPECT_EQ(page.ByteSizeBox()->currentText(), QStringLiteral("7")) << "not in the list: the first entry";
        EXPECT_EQ(page.ParityBox()->currentText(), QStringLiteral("N"));
        // Neither the baud rate nor the buffer sizes were stored for COM3, so these are the
        // defaults.
        EXPECT_EQ(page.BaudRateBox()->currentText(), QStringLiteral("9600"));
        EXPECT_EQ(page.RxBufferEdit()->text(), QStringLiteral("4096"));
        page.BaudRateBox()->setCurrentText(QStringLiteral("115200"));
        // Not a number, so the default of 10240 is expected in the file.
        page.TxBufferEdit()->setText(QStringLiteral("lots"));

        // Switching tabs loads the other port into the same controls; the edits made for COM3 must
        // be kept aside by the page until it saves.
        page.PortTabs()->setCurrentIndex(com7);
        EXPECT_EQ(page.StopBitsBox()->currentText(), QStringLiteral("1.5"));
        EXPECT_EQ(page.ParityBox()->currentText(), QStringLiteral("E")) << "the first character counts";
        page.StopBitsBox()->setCurrentIndex(2);
        page.ParityBox()->setCurrentText(QStringLiteral("O"));
        // Below the lower bound of 64, which is what ends up in the file.
        page.RxBufferEdit()->setText(QStringLiteral("16"));
        // Typed into the box but not a number, so 9600 is saved.
        page.BaudRateBox()->setCurrentText(QStringLiteral("fast"));

        page.PortTabs()->setCurrentIndex(com3);
        EXPECT_EQ(page.BaudRateBox()->currentText(), QStringLiteral("115200")) << "kept across switching";
        page.ShowAllPortsBox()->setChecked(true);
        page.SaveConfig();
    }
    // The device path is read back as well: saving the settings must not drop a key that the test
    // never edited.
    EXPECT_EQ(ReadBack(QStringLiteral("serial"), QStringLiteral("COM3"),
                       {QStringLiteral("BaudRate"), QStringLiteral("ByteSize"), QStringLiteral("Parity"),
                        QStringLiteral("StopBits"), QStringLiteral("RxBuffer"), QStringLiteral("TxBuffer"),
                        QStringLiteral("Device")}),
              (QStringList{QStringLiteral("115200"), QStringLiteral("7"), QStringLiteral("N"), QStringLiteral("1"),
                           QStringLiteral("4096"), QStringLiteral("10240"), fFirst.Device()}));
    EXPECT_EQ(ReadBack(QStringLiteral("serial"), QStringLiteral("COM7"),
                       {QStringLiteral("BaudRate"), QStringLiteral("Parity"), QStringLiteral("StopBits"),
                        QStringLiteral("RxBuffer")}),
              (QStringList{QStringLiteral("9600"), QStringLiteral("O"), QStringLiteral("2"), QStringLiteral("64")}));
    EXPECT_EQ(ReadBack(QStringLiteral("serial"), QStringLiteral("COM40"),
                       {QStringLiteral("BaudRate"), QStringLiteral("Device")}),
              (QStringList{QStringLiteral("1200"), fTest.RootFolder() + QStringLiteral("unplugged")}))
        << "a port the machine no longer has keeps its section";
    EXPECT_EQ(ReadBack(QStringLiteral("serial"), QStringLiteral("Options"), QStringLiteral("ShowAllPorts")),
              QStringLiteral("on"));
}

TEST_F(SerialPortsPageTest, BufferSizesAreBoundedBeforeAPortOpens)
{
    // Numbers are limited to 64 to 1048576 and other texts give 10240. So "63" becomes 64 and
    // "1048577" becomes 1048576. The fourteen nines do not fit into 32 bits but still count as a
    // number that is too large, not as an unreadable text.
    const struct
    {
        const char* Text;
        qint32 Size;
    } rows[] = {{"4096", 4096}, {"0", 64}, {"-1", 64}, {"63", 64}, {"1048576", 1048576},
                {"1048577", 1048576}, {"99999999999999", 1048576}, {"", 10240}, {"big", 10240}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(SerialBufferSizeOf(QString::fromLatin1(row.Text)), row.Size);
    }
    // A hand-edited size is bounded when the page reads it, too.
    Config().WriteString(QStringLiteral("serial"), QStringLiteral("COM3"), QStringLiteral("RxBuffer"),
                         QStringLiteral("2000000000"));
    TSerialPortsConfigPageForm page(nullptr, &Instance());
    const int com3 = TabOf(page, QStringLiteral("COM3"));
    ASSERT_GE(com3, 0);
    // Ports() has the same order as the tabs, so a tab's index finds its port. The value is
    // already limited here, before anything is saved.
    EXPECT_EQ(page.Ports().value(com3).RxBuffer, 1048576);
}

TEST_F(SerialPortsPageTest, StopBitsReadOnlyAsTheirThreeTexts)
{
    // The text has to match exactly, not by its numeric value: "2.00" reads as 1, not as 2.
    // Written is the text after a round trip, so "1.50" comes back as "1".
    const struct
    {
        const char* Text;
        double StopBits;
        const char* Written;
    } rows[] = {{"1", 1, "1"}, {"1.5", 1.5, "1.5"}, {"2", 2, "2"}, {"1.50", 1, "1"}, {"2.00", 1, "1"}, {"", 1, "1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(StopBitsOf(QString::fromLatin1(row.Text)), row.StopBits);
        EXPECT_EQ(StopBitsText(StopBitsOf(QString::fromLatin1(row.Text))), QString::fromLatin1(row.Written));
    }
}

// Uses a plain TEST because the fixture's SetUp() would register a port manager.
TEST(SerialPortsPageWithoutPortsTest, TheTabsAreHidden)
{
    TGUITestInstance test;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(test.RootFolder() + QStringLiteral("config"));
    test.Instance().SetConfig(config.Get());
    // Without a port manager the page knows no port.
    TSerialPortsConfigPageForm page(nullptr, &test.Instance());
    EXPECT_EQ(page.PortTabs()->count(), 0);
    EXPECT_TRUE(page.PortTabs()->isHidden());
    page.SaveConfig();
    // Saving with no tab must not invent a section for a port.
    EXPECT_FALSE(config->SectionExists(QStringLiteral("serial"), QStringLiteral("COM1")));
    // config is declared after test and so is released first; the instance must not keep the
    // pointer beyond that.
    test.Instance().SetConfig(nullptr);
}

} // namespace
