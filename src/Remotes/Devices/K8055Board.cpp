#include "Remotes/Devices/K8055Board.h"

#include "Foundation/Exceptions.h"
#include "Remotes/Devices/HIDDevice.h"

#include <QByteArray>

#include <atomic>
#include <map>
#include <memory>

namespace {

constexpr quint16 cK8055VendorID = 0x10CF;
constexpr quint16 cK8055ProductID = 0x5500;
constexpr int cReportSize = 8;
// The output report's command: set the digital and analog outputs.
constexpr quint8 cSetOutputs = 5;

class TK8055HIDBoards final : public IK8055Board
{
public:
    int OpenDevice(int iAddress) override
    {
        if (iAddress < 0 || iAddress > 3)
            return -1;
        try {
            TBoard& board = fBoards[iAddress];
            board.Device = std::make_unique<THIDDevice>(
                HIDLayer().Open(cK8055VendorID, static_cast<quint16>(cK8055ProductID + iAddress), QString()));
            fCurrent = iAddress;
            return iAddress;
        } catch (const Exception&) {
            fBoards.erase(iAddress);
            return -1;
        }
    }

    void SetCurrentDevice(int iAddress) override { fCurrent = iAddress; }

    void SetDigitalChannel(int iChannel) override
    {
        if (iChannel >= 1 && iChannel <= 8)
            Current().Digital |= quint8(1u << (iChannel - 1));
        SendOutputs();
    }

    void ClearDigitalChannel(int iChannel) override
    {
        if (iChannel >= 1 && iChannel <= 8)
            Current().Digital &= quint8(~(1u << (iChannel - 1)));
        SendOutputs();
    }

    void ClearAllDigital() override
    {
        Current().Digital = 0;
        SendOutputs();
    }

    void OutputAnalogChannel(int iChannel, int iValue) override
    {
        if (iChannel >= 1 && iChannel <= 2)
            Current().Analog[iChannel - 1] = static_cast<quint8>(std::clamp(iValue, 0, 255));
        SendOutputs();
    }

    int ReadAllDigital() override
    {
        TBoard& board = Current();
        // The board reports its inputs continuously; the newest report counts.
        QByteArray report = board.Device->Read(100);
        for (QByteArray next; !(next = board.Device->Read(0)).isEmpty();)
            report = next;
        if (report.isEmpty())
            return board.LastInputs;
        const quint8 bits = static_cast<quint8>(report.at(0));
        // Inputs 1 to 5 sit in bits 4, 5, 0, 6 and 7 of the first byte.
        board.LastInputs = ((bits >> 4) & 0x03) | ((bits << 2) & 0x04) | ((bits >> 3) & 0x18);
        return board.LastInputs;
    }

    void CloseDevice() override { fBoards.erase(fCurrent); }

private:
    struct TBoard
    {
        std::unique_ptr<THIDDevice> Device;
        quint8 Digital = 0;
        quint8 Analog[2] = {0, 0};
        int LastInputs = 0;
    };

    TBoard& Current()
    {
        const auto found = fBoards.find(fCurrent);
        if (found == fBoards.end() || !found->second.Device)
            throw EMessage(QStringLiteral("K8055 card %1 is not open").arg(fCurrent));
        return found->second;
    }

    void SendOutputs()
    {
        TBoard& board = Current();
        QByteArray report(cReportSize, '\0');
        report[0] = char(cSetOutputs);
        report[1] = char(board.Digital);
        report[2] = char(board.Analog[0]);
        report[3] = char(board.Analog[1]);
        board.Device->WriteReport(0, report);
    }

    std::map<int, TBoard> fBoards;
    int fCurrent = 0;
};

std::atomic<IK8055Board*> gBoard{nullptr};

} // namespace

IK8055Board& K8055Board()
{
    if (IK8055Board* board = gBoard.load())
        return *board;
    static TK8055HIDBoards boards;
    return boards;
}

void SetK8055Board(IK8055Board* iBoard)
{
    gBoard.store(iBoard);
}

std::recursive_mutex& K8055BoardLock()
{
    static std::recursive_mutex lock;
    return lock;
}
