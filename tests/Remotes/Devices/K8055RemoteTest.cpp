/*
 * Drives the K8055 remote against a fake board whose inputs, failed opens and failed reads the
 * test sets, then compares the commands run and the calls the board received. The remote polls on
 * its own, so tests wait for a number of further reads instead of a fixed time. A read is counted
 * before its result is acted on; therefore one more read than seems necessary is what proves that
 * the earlier one was handled.
 */
#include "Remotes/Devices/K8055Remote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Remotes/Devices/K8055Board.h"
#include "Remotes/RemoteTestSupport.h"

#include <QThread>

#include <mutex>

namespace {

// Boards whose inputs the test sets; records every call. The board lock
// is held by the caller, the state lock guards the test's side.
class TFakeK8055Board final : public IK8055Board
{
public:
    int OpenDevice(int iAddress) override
    {
        const std::lock_guard lock(fLock);
        Calls.append(QStringLiteral("open %1").arg(iAddress));
        // Fails as many times as asked and then works again, returning the address as its sign of
        // success. Failed attempts are recorded too.
        if (FailOpens > 0) {
            --FailOpens;
            return -1;
        }
        return iAddress;
    }
    void SetCurrentDevice(int iAddress) override { Record(QStringLiteral("current %1").arg(iAddress)); }
    void SetDigitalChannel(int iChannel) override { Record(QStringLiteral("set %1").arg(iChannel)); }
    void ClearDigitalChannel(int iChannel) override { Record(QStringLiteral("clear %1").arg(iChannel)); }
    void ClearAllDigital() override { Record(QStringLiteral("clear all")); }
    void OutputAnalogChannel(int iChannel, int iValue) override
    {
        Record(QStringLiteral("analog %1 %2").arg(iChannel).arg(iValue));
    }
    int ReadAllDigital() override
    {
        const std::lock_guard lock(fLock);
        // Failing reads count as well, so WaitForReads moves on while the board seems unplugged.
        ++Reads;
        if (FailReads > 0) {
            --FailReads;
            throw EMessage(QStringLiteral("board unplugged"));
        }
        // Reads in a row are noted once; otherwise fast polling would fill the list and hide the
        // order of the other calls.
        if (Calls.isEmpty() || Calls.last() != QStringLiteral("read"))
            Calls.append(QStringLiteral("read"));
        return Inputs;
    }
    void CloseDevice() override { Record(QStringLiteral("close")); }

    void Set(int iInputs)
    {
        const std::lock_guard lock(fLock);
        Inputs = iInputs;
    }
    // Waits for iCount more reads (10 s at most).
    void WaitForReads(int iCount)
    {
        int target = 0;
        {
            const std::lock_guard lock(fLock);
            // Counts from the present number, so reads made before the call do not help to reach
            // the target.
            target = Reads + iCount;
        }
        for (int i = 0; i < 2000; ++i) {
            {
                const std::lock_guard lock(fLock);
                if (Reads >= target)
                    return;
            }
            // Sleeps outside the lock, since the poll needs it to count its next read.
            QThread::msleep(5);
        }
    }
    QStringList CallList()
    {
        const std::lock_guard lock(fLock);
        return Calls;
    }

    int Inputs = 0;
    int FailOpens = 0;
    int FailReads = 0;
    int Reads = 0;
    QStringList Calls;

private:
    void Record(const QString& iCall)
    {
        const std::lock_guard lock(fLock);
        Calls.append(iCall);
    }

    std::mutex fLock;
};

class K8055RemoteTest : public TRemoteTest
{
protected:
    K8055RemoteTest() { SetK8055Board(&fBoard); }
    // Takes the fake out before fBoard is destroyed.
    ~K8055RemoteTest() override { SetK8055Board(nullptr); }

    TRef<TK8055Remote> MakeConfigured(const QStringList& iConfig)
    {
        TRef<TK8055Remote> remote = Make<TK8055Remote>();
        remote->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return remote;
    }

    TFakeK8055Board fBoard;
};

// Ports count from 1, so Port1 is bit 0 of the value read. Port 2 has no off command. The short
// interval keeps the waits brief.
const QStringList cCommands = {"UpdateInterval=1", "Port1on=IN1 ON", "Port1off=IN1 OFF", "Port2on=IN2 ON",
                               "Port3on=IN3 ON", "Port3off=IN3 OFF"};

TEST_F(K8055RemoteTest, AnInputOnAtStartRunsItsOnCommandOnce)
{
    // Bits 0 and 2, which are inputs 1 and 3. Inputs already on at the start count as having just
    // gone on.
    fBoard.Set(0b00101);
    const TRef<TK8055Remote> remote = MakeConfigured(cCommands);
    remote->SetActive(true);
    fBoard.WaitForReads(5);
    // Five reads saw the same value, yet each command ran once: only changes count.
    EXPECT_EQ(Commands(), (QStringList{"IN1 ON", "IN3 ON"}));
    EXPECT_TRUE(remote->ReadDigitalChannel(3));
    EXPECT_FALSE(remote->ReadDigitalChannel(2));
    EXPECT_EQ(remote->ReadAllDigital(), 0b00101);

    // Input 2 has a command for on only; input 1 goes off.
    fBoard.Set(0b00110);
    fBoard.WaitForReads(3);
    // From 0b00101 to 0b00110, input 1 goes off, input 2 goes on and input 3 stays on without a
    // new command. The changes run in the order of the inputs.
    EXPECT_EQ(Commands(), (QStringList{"IN1 ON", "IN3 ON", "IN1 OFF", "IN2 ON"}));
    remote->SetActive(false);
    EXPECT_EQ(fBoard.CallList().last(), QStringLiteral("close"));
}

TEST_F(K8055RemoteTest, OutputsQueuedWhileOffRunAfterTheTurnOnBeforeTheFirstRead)
{
    const TRef<TK8055Remote> remote = MakeConfigured({"DeviceAddress=2", "UpdateInterval=1"});
    // The remote is still off, so these three calls wait in order until the board is open.
    remote->SetDigitalChannel(3);
    remote->OutputAnalogChannel(1, 200);
    remote->ClearAllDigital();
    remote->SetActive(true);
    fBoard.WaitForReads(2);
    remote->ClearDigitalChannel(8);
    fBoard.WaitForReads(2);
    remote->SetActive(false);
    const QStringList calls = fBoard.CallList();
    // The six calls at the start, "clear 8", and the two at the end make nine, so the slices below
    // cannot overlap.
    ASSERT_GE(calls.size(), 9);
    EXPECT_EQ(calls.mid(0, 6), (QStringList{"open 2", "current 2", "set 3", "analog 1 200", "clear all", "read"}));
    EXPECT_TRUE(calls.contains(QStringLiteral("clear 8")));
    // The board is selected again before it is closed, because closing takes no address.
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"current 2", "close"}));
}

TEST_F(K8055RemoteTest, ThePollComesBackAfterTheBoardWasUnplugged)
{
    // The first two attempts to open fail and the third succeeds, all without turning the remote
    // off and on.
    fBoard.FailOpens = 2;
    fBoard.Set(0b00001);
    const TRef<TK8055Remote> remote = MakeConfigured(cCommands);
    remote->SetActive(true);
    // The poll counts a read before it acts on it: the second read comes
    // after the first one's command.
    fBoard.WaitForReads(2);
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("IN1 ON")});
    // Two open failures, one message.
    EXPECT_EQ(LogTexts().count(QStringLiteral("K8055 error: OpenDevice(0): -1")), 1);

    {
        // The poll holds this lock while it uses the board, so both fields change between two
        // polls and no read sees just one of them.
        const std::lock_guard lock(K8055BoardLock());
        fBoard.FailReads = 2;
        fBoard.Inputs = 0b00100;
    }
    // Two reads fail, the third brings the new inputs, and the fourth shows that the third was
    // acted on.
    fBoard.WaitForReads(4);
    EXPECT_EQ(LogTexts().count(QStringLiteral("K8055 error: board unplugged")), 1);
    // Only the change: input 1 went off, input 3 on.
    EXPECT_EQ(Commands(), (QStringList{"IN1 ON", "IN1 OFF", "IN3 ON"}));
    EXPECT_TRUE(remote->GetActive());
}

TEST_F(K8055RemoteTest, TheCommandsReadBackWithoutTheEmptyOnes)
{
    const TRef<TK8055Remote> remote = MakeConfigured(cCommands);
    const QStringList lines = remote->GetConfig()->ToStringArray();
    for (const char* line : {"Port1on=IN1 ON", "Port3off=IN3 OFF", "UpdateInterval=1", "DeviceAddress=0"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(lines.contains(QStringLiteral("Port2off=")));
    TK8055RemoteConfigData data = remote->GetConfigData();
    // The first index is the port number itself, counted from 1, and the second is true for on.
    EXPECT_EQ(data.Commands[2][true], QStringLiteral("IN2 ON"));
    const qint32 state = remote->GetUpdateState();
    remote->SetConfigData(data);
    // Setting equal data is no change, so the update state stays the same.
    EXPECT_EQ(remote->GetUpdateState(), state);
}

} // namespace
