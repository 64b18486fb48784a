/*
 * Checks the script functions that find remotes by index, and port access limited to configured
 * ranges. The lookups get only the instance, so the fixture attaches a controller to it first. The
 * port test works on an ordinary file in place of a device.
 */
#include "Remotes/Core/CoreRemoteScriptFunctions.h"

#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class CoreRemoteScriptFunctionsTest : public TRemoteTest
{
protected:
    CoreRemoteScriptFunctionsTest() { fInstance.SetRemoteController(fController.Get()); }
    // Runs before fController is released, so the instance is not left pointing at a controller
    // that is gone.
    ~CoreRemoteScriptFunctionsTest() override { fInstance.SetRemoteController(nullptr); }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

// The K8055 sits between the two IOWarriors, so the second IOWarrior has index 1 among its kind
// but place 2 in the whole list.
TEST_F(CoreRemoteScriptFunctionsTest, RemotesAreFoundByTheirPlaceAmongTheirKind)
{
    const TRef<TIOWarriorRemote> first = MakeInstanceObject<TIOWarriorRemote>(&fInstance);
    const TRef<TIOWarriorRemote> second = MakeInstanceObject<TIOWarriorRemote>(&fInstance);
    fController->Add(first.Get());
    fController->Add(MakeInstanceObject<TK8055Remote>(&fInstance).Get());
    fController->Add(second.Get());
    EXPECT_EQ(IOWarriorRemote(&fInstance, 1).Get(), static_cast<IIOWarriorRemote*>(second.Get()));
    EXPECT_TRUE(K8055Remote(&fInstance, 0));
    try {
        K8055Remote(&fInstance, 1);
        ADD_FAILURE();
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to locate remote: No such item"));
    }
    EXPECT_THROW(IOWarriorRemote(&fInstance, -1), EMessage);
}

TEST_F(CoreRemoteScriptFunctionsTest, PortsAreReachedOnlyInsideTheAllowedRanges)
{
    const TIOPortRanges ranges = ParseIOPortRanges(QStringLiteral("0x378-0x37A; 956"));
    ASSERT_EQ(ranges.size(), 2);
    // A single number becomes a range with equal ends.
    EXPECT_EQ(ranges.at(1), (std::pair<quint16, quint16>(956, 956)));
    for (const char* bad : {"0x378-", "1-2-3", "0x10000", "9-3", "lpt1"})
        EXPECT_THROW(ParseIOPortRanges(QLatin1String(bad)), EConvertError) << bad;
    EXPECT_TRUE(ParseIOPortRanges(QString()).isEmpty());
    // Nothing is configured on this instance.
    EXPECT_THROW(IOPort(&fInstance, 0x378), EMessage);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString device = folder.filePath(QStringLiteral("port"));
    {
        QFile file(device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(0x400, '\0');
        // The port number is the byte offset in the device file.
        bytes[0x378] = char(240);
        file.write(bytes);
    }
    // One past the end of 0x378-0x37A: the constructor refuses it although the file has a byte
    // there.
    EXPECT_THROW(MakeRef<TIOPort>(0x37B, ranges, device), EMessage);
    const TRef<TIOPort> port = MakeRef<TIOPort>(0x378, ranges, device);
    EXPECT_EQ(port->Read(), 240);
    // Each step works on the byte the last one left: 240 | 1 = 241, 241 & 0x0F = 1, 1 ^ 3 = 2.
    port->WriteOR(1);
    EXPECT_EQ(port->Read(), 241);
    port->WriteAND(0x0F);
    EXPECT_EQ(port->Read(), 1);
    port->WriteXOR(3);
    EXPECT_EQ(port->Read(), 2);
    port->Write(0x55);
    EXPECT_EQ(port->Read(), 0x55);
    EXPECT_THROW(MakeRef<TIOPort>(0x378, ranges, folder.filePath(QStringLiteral("none")))->Read(), EMessage);
}

} // namespace
