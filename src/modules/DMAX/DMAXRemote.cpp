/*
 * Links the serial port, the console state and the configured commands. Received bytes become
 * frames in fReader, fState turns each frame into commands, and ExecuteCommand takes them; the
 * other way, SetGoStatus and SetPFL build mask frames for Send. fStateLock guards fState and
 * fSendPort, while the script accessors and the receive path reach the commands through RunInRead
 * and RunInUpdate. fSendPort is set only between the base's turn-on and its turn-off.
 */
#include "modules/DMAX/DMAXRemote.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/DMAX/DMAXEnumerationTables.h"

#include <QThread>

namespace {

constexpr char cSTX = 0x02;
constexpr char cETX = 0x03;

bool IsFader(int iFader)
{
    return iFader >= 1 && iFader <= cDMAXFaderCount;
}

QByteArray Bytes(std::initializer_list<char> iBytes)
{
    // The length is passed explicitly because frames can hold zero bytes, at which a plain C
    // string would end.
    return QByteArray(iBytes.begin(), qsizetype(iBytes.size()));
}

// The mask goes out twice, high byte first: 'K' with 0x0801 gives 02 'K' 01 08 01 08 01 03.
QByteArray MaskFrame(char iCommand, quint16 iMask)
{
    const char high = char(iMask >> 8);
    const char low = char(iMask & 0xFF);
    return Bytes({cSTX, iCommand, 0x01, high, low, high, low, cETX});
}

QString Key(TDMAXKey iKey, bool iStatus, int iChannel)
{
    // ToKey relies on the registered prefix, so the tables come first; repeated calls do nothing.
    // The result names a stored value, so another format would no longer find commands already
    // saved.
    RegisterDMAXEnumerationTables();
    return TEnum<TDMAXKey>::ToKey(iKey) + (iStatus ? QStringLiteral("On") : QStringLiteral("Off")) +
           QString::number(iChannel);
}

} // namespace

// ---- the commands' keys ----

void WriteDMAXCommands(const TDMAXCommands& iCommands, IConfigValues* ioConfig)
{
    for (int key = 0; key < 4; ++key)
        for (const bool status : {true, false})
            for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel) {
                // SetCommand takes channels 0 to 255, but only 1 to 32 are written: a command for
                // channel 40 works without being saved.
                const QString& command = iCommands.Command(TDMAXKey(key), channel, status);
                if (!command.isEmpty())
                    ioConfig->WriteString(Key(TDMAXKey(key), status, channel), command);
            }
    for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel)
        if (!iCommands.VolumeCommands[std::size_t(channel)].isEmpty())
            ioConfig->WriteString(QStringLiteral("Volume%1").arg(channel), iCommands.VolumeCommands[std::size_t(channel)]);
}

void ReadDMAXCommands(TDMAXCommands& ioCommands, const IConfigValues* iConfig)
{
    for (int key = 0; key < 4; ++key)
        for (const bool status : {true, false})
            for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel) {
                QString& command = ioCommands.Command(TDMAXKey(key), channel, status);
                command = iConfig->ReadString(Key(TDMAXKey(key), status, channel), command);
            }
    for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel) {
        QString& command = ioCommands.VolumeCommands[std::size_t(channel)];
        command = iConfig->ReadString(QStringLiteral("Volume%1").arg(channel), command);
    }
}

// ---- TDMAXRemote ----

KV_DEFINE_CLASS(TDMAXRemote, [](TClassInfoBuilder<TDMAXRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DMAX")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Barth")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Barth D.MAX Serial Interface")));
    b.Implements<IDMAXRemote>();
})

TDMAXRemote::TDMAXRemote(IInstanceData* iInstance)
    : TBaseComPortRemote(iInstance)
{
}

TDMAXRemote::~TDMAXRemote() = default;

QString TDMAXRemote::GetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus) const
{
    return RunInRead([&] { return fCommands.Command(iKey, iChannel, iStatus); });
}

void TDMAXRemote::SetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus, const QString& iValue)
{
    RunInUpdate([&] {
        QString& command = fCommands.Command(iKey, iChannel, iStatus);
        if (command == iValue)
            return;
        command = iValue;
        // No restart is needed, since DoDataReceived copies the commands afresh for each chunk of
        // data.
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

QString TDMAXRemote::GetVolumeCommand(quint8 iChannel) const
{
    // A quint8 index covers exactly the 256 entries, so no range check is needed.
    return RunInRead([&] { return fCommands.VolumeCommands[iChannel]; });
}

void TDMAXRemote::SetVolumeCommand(quint8 iChannel, const QString& iValue)
{
    RunInUpdate([&] {
        QString& command = fCommands.VolumeCommands[iChannel];
        if (command == iValue)
            return;
        command = iValue;
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

quint8 TDMAXRemote::GetChannelOfFader(quint8 iFader) const
{
    const std::lock_guard lock(fStateLock);
    return quint8(fState.ChannelOfFader(iFader));
}

quint8 TDMAXRemote::GetFaderOfChannel(quint8 iChannel) const
{
    const std::lock_guard lock(fStateLock);
    return quint8(fState.FaderOfChannel(iChannel));
}

void TDMAXRemote::SetGoStatus(quint8 iFader, bool iStatus)
{
    // TDMAXConsoleState::SetGoStatus indexes its array unchecked, so fader 0 or 13 must not get
    // that far.
    if (!IsFader(iFader))
        return;
    quint16 mask = 0;
    {
        // The lock has to end before Send, which takes the same non-recursive mutex. The frame
        // carries the GO state of all faders: with fader 1 on, switching on fader 3 sends 0x0005.
        // As the state is already stored, a 'K' frame reporting the same mask runs no command.
        const std::lock_guard lock(fStateLock);
        fState.SetGoStatus(iFader, iStatus);
        mask = fState.GoMask();
    }
    Send(MaskFrame('K', mask));
}

void TDMAXRemote::SetPFL(quint8 iFader)
{
    if (iFader > cDMAXFaderCount)
        return;
    // Only one bit is sent, so fader 4 gives 0x0008. fState is left alone here: the PFL commands
    // run when the console reports the change in a '3' frame.
    Send(MaskFrame('3', iFader == 0 ? 0 : quint16(1u << (iFader - 1))));
}

void TDMAXRemote::Send(const QByteArray& iFrame)
{
    // Held during the write too, so DoTurnOff cannot withdraw the port in the middle of a send.
    const std::lock_guard lock(fStateLock);
    if (!fSendPort)
        throw EMessage(QStringLiteral("D-MAX: Serial port is not open."));
    fSendPort->SendStr(iFrame);
}

TRef<IConfigValues> TDMAXRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseComPortRemote::DoGetConfig();
    WriteDMAXCommands(fCommands, config.Get());
    return config;
}

void TDMAXRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseComPortRemote::DoSetConfig(iConfig);
    ReadDMAXCommands(fCommands, iConfig);
}

void TDMAXRemote::DoTurnOn()
{
    // Drops a frame left half read by the last run, before new data can arrive.
    fReader.Reset();
    TBaseComPortRemote::DoTurnOn();
    {
        const std::lock_guard lock(fStateLock);
        fSendPort = fComPort;
    }
    // The console answers these with its routing and states.
    for (int source = 1; source <= cDMAXFaderCount; ++source) {
        fComPort->SendStr(Bytes({cSTX, 'N', char(source), cETX}));
        // With two pauses for each of the 12 faders, turning on takes at least 240 ms.
        QThread::msleep(10);
        fComPort->SendStr(Bytes({cSTX, 0x02, 0x00, char(source), cETX}));
        QThread::msleep(10);
    }
}

void TDMAXRemote::DoTurnOff()
{
    {
        const std::lock_guard lock(fStateLock);
        // Withdrawn before the base turns off, so that a late script call raises in Send and does
        // not reach the port.
        fSendPort = nullptr;
    }
    TBaseComPortRemote::DoTurnOff();
}

void TDMAXRemote::DoDataReceived(const QByteArray& iData)
{
    // One copy serves the whole chunk: a command changed while its frames run takes effect with
    // the next data.
    const TDMAXCommands commands = RunInRead([&] { return fCommands; });
    for (const QByteArray& frame : fReader.Feed(iData)) {
        QStringList toRun;
        {
            // Released before the commands run, so that one leading back to SetGoStatus or SetPFL
            // can take the lock.
            const std::lock_guard lock(fStateLock);
            toRun = fState.Handle(frame, commands);
        }
        for (const QString& command : toRun)
            ExecuteCommand(command);
    }
}
