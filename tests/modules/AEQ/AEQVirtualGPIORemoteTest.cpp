// The AEQ virtual GPIO remote: datagrams sent by Python to its port, what
// changes of a GPI run, what is ignored, the allowed sender; the GPI
// states alone; the stored keys; the form.

#include "modules/AEQ/AEQVirtualGPIORemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/AEQ/AEQModule.h"
#include "modules/AEQ/AEQVirtualGPIORemoteConfigForm.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {

// Eight header bytes, one for the GPI and one for the state make 10 bytes. char() keeps the low
// byte, so GPI 255 goes out as 0xFF.
QByteArray Datagram(int iGPI, int iState, const QByteArray& iHeader = "AEQ_RUN:")
{
    return iHeader + char(iGPI) + char(iState);
}

TEST(AEQGPIStatesTest, OnlyChangesOfWellFormedDatagramsCount)
{
    struct TCase
    {
        const char* Name;
        QList<QByteArray> Datagrams;
        QList<TAEQGPIChange> Expected;
    };
    // State 1 is on, while 0 and 2 both count as off. Inputs start as off, so a first off is no
    // change and gives nothing. The length must be exactly 10 bytes, and the header must match
    // including its case and final colon.
    const TCase cases[] = {
        {"on, repeat, off", {Datagram(5, 1), Datagram(5, 1), Datagram(5, 0)}, {{5, true}, {5, false}}},
        {"2 counts as off", {Datagram(5, 1), Datagram(5, 2)}, {{5, true}, {5, false}}},
        {"a first off fires nothing", {Datagram(7, 0)}, {}},
        {"GPI 255 and 0", {Datagram(255, 1), Datagram(0, 1)}, {{255, true}, {0, true}}},
        {"9 and 11 bytes", {Datagram(5, 1).left(9), Datagram(5, 1) + '\x01'}, {}},
        {"another header", {Datagram(5, 1, "AEQ_RUN;"), Datagram(5, 1, "aEQ_RUN:")}, {}},
    };
    for (const TCase& c : cases) {
        TAEQGPIStates states;
        QList<TAEQGPIChange> changes;
        // Handle gives a value only for a real change; a repeated or malformed datagram yields
        // none and is skipped here.
        for (const QByteArray& datagram : c.Datagrams)
            if (const auto change = states.Handle(datagram))
                changes.append(*change);
        EXPECT_EQ(changes, c.Expected) << c.Name;
    }
}

TEST(AEQConfigDataTest, KeysAreWrittenOnlyForCommandsThatAreSet)
{
    TAEQVirtualGPIOConfigData data;
    // The first index is the GPI, from 0 to 255; the second is 1 for on and 0 for off. So [0][1]
    // is stored as GPI0On and [255][0] as GPI255Off.
    data.GPICommands[0][1] = QStringLiteral("ON AIR");
    data.GPICommands[255][0] = QStringLiteral("OFF AIR");
    const TRef<IConfigValues> config = data.GetConfig();
    EXPECT_EQ(config->AsStrings()->ToStringArray(), (QStringList{"GPI0On=ON AIR", "GPI255Off=OFF AIR"}));
    TAEQVirtualGPIOConfigData read;
    // No key is stored for GPI 3, so reading has to clear this old command. If SetConfig only
    // overwrote what it finds, the comparison would fail.
    read.GPICommands[3][1] = QStringLiteral("stale");
    read.SetConfig(config.Get());
    EXPECT_EQ(read, data);
}

class AEQVirtualGPIORemoteTest : public TRemoteTest
{
protected:
    ~AEQVirtualGPIORemoteTest() override
    {
        // Turns the remote off while the fixture's base is still intact. The pointer is empty if a
        // test ended before creating a remote.
        if (fRemote)
            fRemote->SetActive(false);
    }

    void Start(const QString& iAllowedSender = {})
    {
        fRemote = Make<TAEQVirtualGPIORemote>();
        TAEQVirtualGPIOConfigData data;
        data.GPICommands[5][1] = QStringLiteral("GPI5 ON");
        data.GPICommands[5][0] = QStringLiteral("GPI5 OFF");
        data.GPICommands[9][1] = QStringLiteral("GPI9 ON");
        // Port 0 lets the system pick a free port, so the test cannot collide with another
        // program; ListeningPort tells which one it became. The settings are in place before
        // SetActive, which opens the port and checks the sender.
        fRemote->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("Port=0"),
                                                                  QStringLiteral("AllowedSender=") + iAllowedSender})
                               .Get());
        fRemote->SetConfigData(data);
        fRemote->SetActive(true);
    }

    // Python sends the datagrams from iSource, in order, and ends.
    bool Send(const QList<QByteArray>& iDatagrams, const QString& iSource = QStringLiteral("127.0.0.1"))
    {
        // The script takes the source address, the port and then the datagrams. They travel as hex
        // because a command-line argument cannot hold the zero bytes they contain.
        QStringList arguments{QStringLiteral("-c"),
                              QStringLiteral("import socket,sys\n"
                                             "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                                             "s.bind((sys.argv[1],0))\n"
                                             "for h in sys.argv[3:]: s.sendto(bytes.fromhex(h),('127.0.0.1',int(sys.argv[2])))\n"),
                              iSource, QString::number(fRemote->ListeningPort())};
        for (const QByteArray& datagram : iDatagrams)
            arguments.append(QString::fromLatin1(datagram.toHex()));
        QProcess python;
        python.start(QStringLiteral("python3"), arguments);
        // True means that Python has sent everything, not that the remote has handled it; for that
        // the tests wait in CommandsAfter.
        return python.waitForFinished(30000) && python.exitCode() == 0;
    }

    QStringList CommandsAfter(qsizetype iCount)
    {
        const QDeadlineTimer deadline(10000);
        while (Commands().size() < iCount && !deadline.hasExpired())
            QThread::msleep(5);
        // Once enough commands have arrived, or the deadline has passed, this leaves time for
        // surplus ones, so a command too many shows up in the comparison.
        QThread::msleep(100);
        return Commands();
    }

    TRef<TAEQVirtualGPIORemote> fRemote;
};

TEST_F(AEQVirtualGPIORemoteTest, DatagramsFromPythonFireOnceAndTheBrokenOnesNothing)
{
    Start();
    ASSERT_TRUE(fRemote->GetActive());
    ASSERT_NE(fRemote->ListeningPort(), 0);
    // Only the first and the last datagram may act: on, then a 2 that counts as off. GPI 9 has a
    // command for on, so accepting the 11-byte datagram or the wrong header would show as "GPI9
    // ON".
    ASSERT_TRUE(Send({Datagram(5, 1), Datagram(5, 1), Datagram(5, 1).left(9), Datagram(9, 1) + '\x00',
                      Datagram(9, 1, "AEQ_RUM:"), Datagram(5, 2)}));
    EXPECT_EQ(CommandsAfter(2), (QStringList{"GPI5 ON", "GPI5 OFF"}));
}

TEST_F(AEQVirtualGPIORemoteTest, TheStatesOutliveARestartAndAnEmptyCommandStillTracksTheState)
{
    Start();
    // GPI 6 has no command, so its change runs nothing and must not disturb GPI 5.
    ASSERT_TRUE(Send({Datagram(5, 1), Datagram(6, 1)}));
    ASSERT_EQ(CommandsAfter(1), QStringList{"GPI5 ON"});
    fRemote->SetActive(false);
    fRemote->SetActive(true);
    // GPI 5 is still known as on after the restart, so the repeated on fires nothing and only the
    // off does. The count of 2 includes the command from before the restart.
    ASSERT_TRUE(Send({Datagram(5, 1), Datagram(5, 0)}));
    EXPECT_EQ(CommandsAfter(2), (QStringList{"GPI5 ON", "GPI5 OFF"}));
}

TEST_F(AEQVirtualGPIORemoteTest, AnAllowedSenderShutsOutEveryOtherAddress)
{
    Start(QStringLiteral("127.0.0.1"));
    // The refused datagram goes first. When the command of the allowed one has arrived, an
    // accepted first one would have shown up as "GPI9 ON" as well.
    ASSERT_TRUE(Send({Datagram(9, 1)}, QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(Send({Datagram(5, 1)}, QStringLiteral("127.0.0.1")));
    EXPECT_EQ(CommandsAfter(1), QStringList{"GPI5 ON"});
}

TEST_F(AEQVirtualGPIORemoteTest, AnAllowedSenderThatIsNoAddressFailsTheTurnOn)
{
    fRemote = Make<TAEQVirtualGPIORemote>();
    // A host name is not resolved. The turn-on fails with a log entry and leaves the remote
    // inactive; SetActive itself does not throw.
    fRemote->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("AllowedSender=console.local")}).Get());
    fRemote->SetActive(true);
    EXPECT_FALSE(fRemote->GetActive());
    EXPECT_TRUE(LogTexts().join('\n').contains(QStringLiteral("AEQ: Invalid allowed sender: console.local")))
        << LogTexts().join('\n').toStdString();
}

TEST_F(AEQVirtualGPIORemoteTest, ThePortIs2001UnlessSetAndTheFormEditsEveryGPI)
{
    RegisterActionEnumerationTables();
    fRemote = Make<TAEQVirtualGPIORemote>();
    fRemote->SetConfig(MakeRef<TConfigStringList>(QStringList{}).Get());
    EXPECT_TRUE(fRemote->GetConfig()->AsStrings()->ToStringArray().contains(QStringLiteral("Port=2001")));
    TAEQVirtualGPIOConfigData data;
    data.GPICommands[255][0] = QStringLiteral("LAST");
    fRemote->SetConfigData(data);
    TAEQVirtualGPIORemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    ASSERT_EQ(form.GPIGrid()->rowCount(), 256);
    EXPECT_EQ(form.GPIGrid()->item(255, 0)->text(), QStringLiteral("255"));
    // The row is the GPI number; column 1 holds the command for on and column 2 the one for off.
    // So cell (255, 2) shows GPICommands[255][0], and cell (0, 1) is saved to GPICommands[0][1].
    EXPECT_EQ(form.GPIGrid()->Command(255, 2), QStringLiteral("LAST"));
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("2001"));
    form.GPIGrid()->SetCommand(0, 1, QStringLiteral("FIRST"));
    ASSERT_NE(form.AllowedSenderEdit(), nullptr);
    form.AllowedSenderEdit()->setText(QStringLiteral("192.0.2.7"));
    form.Save(fRemote.Get());
    EXPECT_EQ(fRemote->GetConfigData().GPICommands[0][1], QStringLiteral("FIRST"));
    EXPECT_TRUE(fRemote->GetConfig()->AsStrings()->ToStringArray().contains(QStringLiteral("AllowedSender=192.0.2.7")));
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAEQModule>()),
              (QStringList{"class TAEQVirtualGPIORemote", "form TAEQVirtualGPIORemoteConfigForm"}));
}

} // namespace
