/*
 * Runs the IO-Warrior remote and its form against a fake HID layer, with no hardware attached. The
 * test queues input reports in a state shared with the fake device; the remote's thread reads
 * them, and the resulting commands, pin states, written reports and log lines are compared. One
 * mutex and one condition variable join the two threads, and the count of reads tells the test
 * when its reports have been dealt with. Pins are active low: a 0 bit in a report means on.
 */
#include "Remotes/Devices/IOWarriorRemote.h"

#include "Remotes/Forms/HIDRemoteConfigForms.h"

#include "Classes/Config/ConfigStringList.h"
#include "Remotes/RemoteTestSupport.h"

#include <QComboBox>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// A device that reads what the test queues and records what is written.
class TFakeHIDLayer final : public IHIDLayer
{
public:
    // Shared by the layer and the devices it opens, so it outlives whichever goes first. Changed
    // signals both new reports and a new read, so waiters have to test their own condition.
    struct TState
    {
        std::mutex Lock;
        std::condition_variable Changed;
        std::deque<QByteArray> Reports;
        QList<QByteArray> Written;
        int Reads = 0;
        QString Opened;
        bool Fail = false;
    };

    class TDevice final : public IHIDDevice
    {
    public:
        explicit TDevice(std::shared_ptr<TState> iState)
            : fState(std::move(iState))
        {
        }
        // Nothing to switch: Read below waits by its own timeout.
        void SetNonBlockingRead(bool) override {}
        QByteArray Read(int iTimeout) override
        {
            std::unique_lock lock(fState->Lock);
            // Counted and announced before the read can fail or wait, so that a test can follow
            // failing reads as well.
            ++fState->Reads;
            fState->Changed.notify_all();
            if (fState->Fail)
                throw EHIDError(QStringLiteral("hid_read_timeout: device gone"));
            // Waits 20 ms at most, whatever the caller allows, so the reading thread gets control
            // back quickly. An empty array stands for a read that timed out.
            if (!fState->Changed.wait_for(lock, std::chrono::milliseconds(std::min(iTimeout, 20)),
                                          [&] { return !fState->Reports.empty(); }))
                return {};
            const QByteArray report = fState->Reports.front();
            fState->Reports.pop_front();
            return report;
        }
        void Write(const QByteArray& iData) override
        {
            const std::lock_guard lock(fState->Lock);
            fState->Written.append(iData);
        }

    private:
        std::shared_ptr<TState> fState;
    };

    THIDDeviceInfos Enumerate(quint16 iVendorID, quint16) override
    {
        // Records the vendor asked for and returns the whole list; no filtering takes place here.
        EnumeratedVendor = iVendorID;
        return Attached;
    }
    std::unique_ptr<IHIDDevice> Open(quint16 iVendorID, quint16 iProductID, const QString& iSerial) override
    {
        // The IDs are written in hexadecimal without padding, so 1984 and 5376 appear as "7c0
        // 1500".
        State->Opened = QStringLiteral("%1 %2 %3").arg(iVendorID, 0, 16).arg(iProductID, 0, 16).arg(iSerial);
        return std::make_unique<TDevice>(State);
    }
    std::unique_ptr<IHIDDevice> OpenPath(const QString& iPath) override
    {
        State->Opened = iPath;
        return std::make_unique<TDevice>(State);
    }

    std::shared_ptr<TState> State = std::make_shared<TState>();
    THIDDeviceInfos Attached;
    quint16 EnumeratedVendor = 0;
};

class IOWarriorRemoteTest : public TRemoteTest
{
protected:
    IOWarriorRemoteTest() { SetHIDLayer(&fLayer); }
    // Takes the fake out before the member fLayer is destroyed, so the layer in use does not point
    // at a dead object.
    ~IOWarriorRemoteTest() override { SetHIDLayer(nullptr); }

    // Reading begins with SetActive, so anything the first read should meet must be set up before
    // this call.
    TRef<TIOWarriorRemote> MakeRunning(const QStringList& iConfig)
    {
        TRef<TIOWarriorRemote> remote = Make<TIOWarriorRemote>();
        remote->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        remote->SetActive(true);
        return remote;
    }

    // Queues the reports and waits until the thread has taken them all.
    void Receive(const QList<QByteArray>& iReports)
    {
        std::unique_lock lock(fLayer.State->Lock);
        for (const QByteArray& report : iReports)
            fLayer.State->Reports.push_back(report);
        fLayer.State->Changed.notify_all();
        // An empty queue only shows that the last report was taken, not that it was handled. One
        // thread reads in turn, so a further read proves the previous report is finished. With
        // four reports and a count of 10, the wait ends at 15: up to four reads to take them and
        // one more. The count is copied under the lock, so no read slips in between.
        const int reads = fLayer.State->Reads;
        fLayer.State->Changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return fLayer.State->Reports.empty() && fLayer.State->Reads > reads + iReports.size();
        });
    }

    QList<QByteArray> Written() const
    {
        // Copies the list under the lock, as the remote may write from another thread.
        const std::lock_guard lock(fLayer.State->Lock);
        return fLayer.State->Written;
    }

    // Takes int because values such as 0xF7 do not fit a signed char and would be refused as
    // narrowing in a braced list.
    static QByteArray Bytes(std::initializer_list<int> iBytes)
    {
        QByteArray result;
        for (const int byte : iBytes)
            result.append(char(byte));
        return result;
    }

    TFakeHIDLayer fLayer;
};

// In decimal: 1984 is 0x07C0 and 5376 is 0x1500, the model with four ports. Pin 9 has no off
// command, which the read-back test relies on.
const QStringList cIOWarrior40 = {"VendorID=1984", "ProductID=5376", "Serial=00001A2B", "On3=PIN3 ON",
                                  "Off3=PIN3 OFF", "On9=PIN9 ON"};

TEST_F(IOWarriorRemoteTest, TheModelsHaveTheirPinsAndPorts)
{
    struct TCase
    {
        int Product;
        TIOWarriorModel Model;
        int Ports;
        // A pin the model must have, counted from 0; -1 stands for a model without pins.
        int LastPin;
    };
    const TCase cases[] = {{0x1501, iow24, 2, 15},  {0x1504, iow28, 4, 31},  {0x1505, iow28L, 3, 16},
                           {0x1500, iow40, 4, 31},  {0x1503, iow56, 7, 49},  {0x1506, iow100, 12, 90},
                           {0x1599, iowUnknown, 0, -1}};
    for (const TCase& c : cases) {
        const TIOWarriorModel model = IdentifyIOWarriorModel(cIOWarriorVendorID, c.Product);
        EXPECT_EQ(model, c.Model) << c.Product;
        EXPECT_EQ(IOWarriorPortCount(model), c.Ports) << c.Product;
        // Guards the cast, as -1 would turn into a huge index.
        if (c.LastPin >= 0) {
            EXPECT_TRUE(IOWarriorModelPins(model).test(size_t(c.LastPin)));
        }
    }
    // A known product under another vendor is not recognised; both IDs have to match.
    EXPECT_EQ(IdentifyIOWarriorModel(0x07C1, 0x1500), iowUnknown);
    // Pins may have gaps: this model has pin 90 but not pin 12, so a pin number cannot be checked
    // by range alone.
    EXPECT_FALSE(IOWarriorModelPins(iow100).test(12));
}

TEST_F(IOWarriorRemoteTest, APinPulledLowRunsItsOnCommandOnceAndReleasedItsOffCommand)
{
    const TRef<TIOWarriorRemote> remote = MakeRunning(cIOWarrior40);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    EXPECT_EQ(fLayer.State->Opened, QStringLiteral("7c0 1500 00001A2B"));
    EXPECT_EQ(remote->GetCaption(), QStringLiteral("IO-Warrior (00001A2B)"));
    // 0xF7 is 1111 0111, with bit 3 of port 0 low, so pin 3 is on. The second report repeats that
    // state and must not run the command again; the last one releases the pin.
    Receive({Bytes({0xF7, 0xFF, 0xFF, 0xFF}), Bytes({0xF7, 0xFF, 0xFF, 0xFF}), Bytes({0xF7, 0xFF, 0xFF}),
             Bytes({0xFF, 0xFF, 0xFF, 0xFF})});
    // The three-byte report is too short for four ports.
    EXPECT_TRUE(WaitForMessages(2));
    EXPECT_EQ(Commands(), (QStringList{"PIN3 ON", "PIN3 OFF"}));
    EXPECT_FALSE(remote->GetPin(3));
    Receive({Bytes({0xF7, 0xFF, 0xFF, 0xFF})});
    // GetPin gives the logical state: true while the pin is pulled low.
    EXPECT_TRUE(remote->GetPin(3));
}

TEST_F(IOWarriorRemoteTest, SetPinSendsTheWholeOutputStateAndTheOutputIsNoInput)
{
    // 5377 is 0x1501, the model with two ports and pins 0 to 15.
    const TRef<TIOWarriorRemote> remote =
        MakeRunning({"VendorID=1984", "ProductID=5377", "On9=PIN9 ON", "On0=PIN0 ON"});
    remote->SetPin(9, true);
    // Pin 9 is bit 1 of port 1, so that byte goes from 255 to 253. A leading 0 comes before the
    // port bytes, and outputs not switched on stay at 1.
    EXPECT_EQ(Written(), QList<QByteArray>{Bytes({0, 255, 253})});
    remote->SetPort(0, true);
    // Only bit 0 of the first byte changes, and the 253 from the earlier call is sent again,
    // because a report carries all outputs.
    EXPECT_EQ(Written().last(), Bytes({0, 254, 253}));
    // 16 is the first number past this model's last pin.
    EXPECT_THROW(remote->SetPin(16, true), EMessage);
    EXPECT_THROW(remote->GetPort(-1), EMessage);

    // Pin 9 is driven low by us: not an input. Pin 0 likewise.
    Receive({Bytes({0xFE, 0xFD})});
    EXPECT_TRUE(Commands().isEmpty());
    remote->SetActive(false);
    // Pin 9 is valid for the model, yet it cannot be asked for while the remote is off.
    EXPECT_THROW(remote->GetPin(9), EMessage);
}

TEST_F(IOWarriorRemoteTest, AnUnknownModelIsLoggedAndRunsNothing)
{
    // 5500 is 0x157C, which matches no model. The device is still opened and read, but without
    // known pins its reports lead to no command.
    const TRef<TIOWarriorRemote> remote = MakeRunning({"VendorID=1984", "ProductID=5500", "On0=PIN0 ON"});
    Receive({Bytes({0x00, 0x00, 0x00, 0x00})});
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Unable to identify IOWarrior model 07c0/157c")));
    EXPECT_THROW(remote->GetPin(0), EMessage);
}

TEST_F(IOWarriorRemoteTest, AReadErrorIsLoggedAndTheReadRetried)
{
    // Set before the remote starts, so no other thread is reading the flag yet and the very first
    // read fails.
    fLayer.State->Fail = true;
    const TRef<TIOWarriorRemote> remote = MakeRunning({"Path=/dev/hidraw7", "VendorID=1984", "ProductID=5376"});
    // With a path configured, the device is opened by it and not by its IDs.
    EXPECT_EQ(fLayer.State->Opened, QStringLiteral("/dev/hidraw7"));
    {
        std::unique_lock lock(fLayer.State->Lock);
        // The second read can only begin once the first error has been dealt with, so its log line
        // is present by then.
        fLayer.State->Changed.wait_for(lock, std::chrono::seconds(10), [&] { return fLayer.State->Reads >= 2; });
        fLayer.State->Fail = false;
    }
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("HID Read error: hid_read_timeout: device gone")));
    EXPECT_TRUE(remote->GetActive());
}

TEST_F(IOWarriorRemoteTest, TheCommandsReadBack)
{
    const TRef<TIOWarriorRemote> remote = Make<TIOWarriorRemote>();
    remote->SetConfig(MakeRef<TConfigStringList>(cIOWarrior40).Get());
    const QStringList lines = remote->GetConfig()->ToStringArray();
    for (const char* line : {"On3=PIN3 ON", "Off3=PIN3 OFF", "VendorID=1984", "Serial=00001A2B"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    // Pins without a command leave no line in the configuration.
    EXPECT_FALSE(lines.contains(QStringLiteral("Off9=")));
    // Commands is indexed by pin and then by state, true for on.
    EXPECT_EQ(remote->GetConfigData().Commands[9][true], QStringLiteral("PIN9 ON"));
}

TEST_F(IOWarriorRemoteTest, TheFormShowsThePinsOfTheModelAndSavesTheCommands)
{
    const TRef<TIOWarriorRemote> remote = Make<TIOWarriorRemote>();
    remote->SetConfig(
        MakeRef<TConfigStringList>(QStringList{"VendorID=1984", "ProductID=5377", "On9=PIN9 ON", "Off0=PIN0 OFF"})
            .Get());
    TIOWarriorRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.VendorIDEdit()->text(), QStringLiteral("07c0"));
    EXPECT_EQ(form.ProductIDEdit()->text(), QStringLiteral("1501"));
    // Pin 9 is port 1, bit 1 (9 = 1 * 8 + 1); the number in brackets counts from 1.
    EXPECT_EQ(form.Commands()->item(9, 0)->text(), QStringLiteral("P1.1 (10)"));
    EXPECT_FALSE(form.Commands()->isRowHidden(15));
    EXPECT_TRUE(form.Commands()->isRowHidden(16));
    // Rows are pins; column 1 holds the on command and column 2 the off command.
    const auto command = [&](int iPin, int iColumn) {
        return qobject_cast<QComboBox*>(form.Commands()->cellWidget(iPin, iColumn));
    };
    EXPECT_EQ(command(9, 1)->currentText(), QStringLiteral("PIN9 ON"));
    EXPECT_EQ(command(0, 2)->currentText(), QStringLiteral("PIN0 OFF"));

    fLayer.Attached = {{"/dev/hidraw3", 0x07C0, 0x1500, "1A2B", 0, "Code Mercenaries", "IOWarrior40", 0, 0, 0}};
    THIDDeviceInfos devices;
    // Fills devices as well as returning the texts to choose from.
    EXPECT_EQ(form.DeviceChoices(devices), QStringList{QStringLiteral("07c0 1500 Code Mercenaries IOWarrior40 1A2B")});
    EXPECT_EQ(fLayer.EnumeratedVendor, 0x07C0);
    form.TakeDevice(devices.first());
    // The device taken has product 0x1500 with 32 pins, so the rows up to 31 appear.
    EXPECT_FALSE(form.Commands()->isRowHidden(31));
    command(31, 1)->setCurrentText(QStringLiteral("PIN31 ON"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetProductID(), 0x1500);
    EXPECT_EQ(remote->GetPath(), QStringLiteral("/dev/hidraw3"));
    EXPECT_EQ(remote->GetSerial(), QStringLiteral("1A2B"));
    EXPECT_EQ(remote->GetConfigData().Commands[31][true], QStringLiteral("PIN31 ON"));
    // The command entered under the smaller model has to survive the change of device.
    EXPECT_EQ(remote->GetConfigData().Commands[9][true], QStringLiteral("PIN9 ON"));

    // Text that is not hexadecimal is saved as vendor 0. No model matches that, so the pin rows
    // are hidden.
    form.VendorIDEdit()->setText(QStringLiteral("zz"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetVendorID(), 0);
    EXPECT_TRUE(form.Commands()->isRowHidden(0));
}

} // namespace
