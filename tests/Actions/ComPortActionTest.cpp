/*
 * Checks how the serial port action turns its data text into bytes and what then arrives at the
 * port. The first tests call the converter directly. The fixture gives the instance a
 * configuration and a port manager that lead COM1 to a pseudo-terminal, so a test can run an
 * action and read the sent bytes through fCable. Both must be set on the instance before an action
 * runs.
 */
#include "Actions/ComPortAction.h"
#include "Actions/ComPortData.h"

#include "Actions/ActionTestSupport.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/PseudoTerminalPair.h"

#include <QTemporaryDir>

namespace {

// Hexadecimal data is read two digits at a time and a lone last digit is dropped, so "$0D0" gives
// one byte and "$1" none. A second dollar sign escapes the first: "$$41" is the text "$41", not
// the byte 0x41.
TEST(ComPortActionBytes, DataIsTextOrHexadecimalBytesAfterADollarSign)
{
    const struct
    {
        QString Data;
        // Text gives one byte per character, so U+00DC becomes 0xDC and not its two UTF-8 bytes.
        // The row with a zero byte states its length, because a C string would end after 0xFF.
        QByteArray Bytes;
    } rows[] = {
        {QStringLiteral("$0D0A"), QByteArray("\r\n")},
        {QStringLiteral("$0D0"), QByteArray("\r")},
        {QStringLiteral("$$41"), QByteArray("$41")},
        {QStringLiteral("AB"), QByteArray("AB")},
        {QStringLiteral("$ff00aB"), QByteArray("\xFF\x00\xAB", 3)},
        {QStringLiteral("$"), QByteArray()},
        {QStringLiteral("$1"), QByteArray()},
        {QString(), QByteArray()},
        {QStringLiteral("\u00DC 1$"), QByteArray("\xDC 1$")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Data.toStdString());
        EXPECT_EQ(ComPortActionBytes(row.Data), row.Bytes);
    }
}

// A pair must consist of two hexadecimal digits, with no space skipped and no sign accepted. "$0D
// 0A" is cut into "0D" and " 0" and fails at the second. The message names only the failing pair.
TEST(ComPortActionBytes, APairThatIsNotHexadecimalFails)
{
    for (const auto& [data, pair] : {std::pair{"$0G", "0G"}, std::pair{"$0D 0A", " 0"}, std::pair{"$-1", "-1"}}) {
        SCOPED_TRACE(data);
        try {
            ComPortActionBytes(QString::fromLatin1(data));
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("'$%1' is not a valid integer value").arg(QLatin1String(pair)));
        }
    }
}

// An instance whose COM1 is one end of a pseudo-terminal pair.
class ComPortActionTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        ASSERT_TRUE(fCable.IsReady());
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        // The device has to be in the configuration before the manager is created, so that it is
        // there however early the manager reads it.
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM1"), QStringLiteral("Device"),
                             fCable.Device());
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
    }
    void TearDown() override
    {
        // The instance drops its pointer before the manager is released, and the configuration
        // stays set until the manager is gone.
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
        ActionTestBase::TearDown();
    }

    TRef<TComPortAction> NewSend(const QString& iPort, const QString& iData)
    {
        const TRef<TComPortAction> action = MakeInstanceObject<TComPortAction>(&fInstance);
        action->SetPort(iPort);
        action->SetData(iData);
        return action;
    }

    QTemporaryDir fConfigDir;
    TRef<TIniFileConfiguration> fConfig;
    TPseudoTerminalPair fCable{QStringLiteral("action")};
    TRef<TSerialPortManager> fManager;
};

TEST_F(ComPortActionTest, TheBytesReachThePortWithoutALineEnd)
{
    const TRef<TComPortAction> action = NewSend(QStringLiteral("COM1"), QStringLiteral("$0D0A"));
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Send data to serial port (COM1, $0D0A)"));
    action->Execute(0, 0);
    EXPECT_EQ(fCable.Read(2), QByteArray("\r\n"));

    NewSend(QStringLiteral("COM1"), QStringLiteral("ON AIR"))->Execute(0, 0);
    NewSend(QStringLiteral("COM1"), QStringLiteral("$$41"))->Execute(0, 0);
    // Both sends are read together: six bytes of "ON AIR" and three of "$41" make nine. A line end
    // after the first would show up in the middle.
    EXPECT_EQ(fCable.Read(9), QByteArray("ON AIR$41"));
}

// In "$41ZZ" the first pair is valid, yet not even that byte may go out, so the data must be
// converted completely before anything is written.
TEST_F(ComPortActionTest, AnUnknownPortOrBadDataFailsAndSendsNothing)
{
    const struct
    {
        QString Port;
        QString Data;
        QString Error;
    } rows[] = {
        {QStringLiteral("COM9"), QStringLiteral("A"), QStringLiteral("Invalid serial port: COM9")},
        {QString(), QStringLiteral("A"), QStringLiteral("Invalid serial port: ")},
        {QStringLiteral("COM1"), QStringLiteral("$41ZZ"), QStringLiteral("'$ZZ' is not a valid integer value")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Error.toStdString());
        try {
            NewSend(row.Port, row.Data)->Execute(0, 0);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), row.Error);
        }
    }
    // One read after the loop covers all rows, since a stray byte from an earlier row would still
    // be waiting here.
    EXPECT_EQ(fCable.Read(1, 300, 0), QByteArray());
}

TEST_F(ComPortActionTest, DataAndPortAreStoredAndLoaded)
{
    const TRef<TComPortAction> action = NewSend(QStringLiteral("COM3"), QStringLiteral("$0D"));
    const QString xml = action->GetXML(false);
    // COM3 has no entry in the configuration, so storing must not depend on the port being known.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Data>$0D</Data><Port>COM3</Port>"))) << xml.toStdString();
    const TRef<IComPortAction> copy = QueryForced<IComPortAction>(action->CloneAsAction());
    EXPECT_EQ(copy->GetPort(), QStringLiteral("COM3"));
    EXPECT_EQ(copy->GetData(), QStringLiteral("$0D"));
    // Defaults are not written; the port starts empty.
    const QString empty = MakeInstanceObject<TComPortAction>(&fInstance)->GetXML(false);
    EXPECT_FALSE(empty.contains(QStringLiteral("<Port>")) || empty.contains(QStringLiteral("<Data>")))
        << empty.toStdString();
}

} // namespace
