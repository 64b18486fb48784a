/*
 * Links playout with a DHD console in both directions, over TCP or a serial port. Bytes from the
 * console become packets, which HandlePacket turns into remote commands and channel states; TCP
 * packets first pass through the remote's own message queue, serial bytes arrive as messages of
 * the observed port. In the other direction the Do...Change methods translate player, cartwall and
 * PFL changes into packets, built by TDHDCommandPackets and framed in WritePacket. Both directions
 * share the last logic states reported by the console, which keep a change that began at the
 * console from being sent back to it. DoTurnOn resets this state before the connection starts, and
 * RunOnConnect brings a newly connected console up to date.
 */
#include "modules/DHD/DHDRemote.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Serial/ObservedComPort.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "SimpleTCPClient/SimpleTCPClient.h"
#include "logging/SystemLogIntf.h"
#include "modules/DHD/DHDChannelList.h"
#include "modules/DHD/DHDPlayerStates.h"

#include <QThread>

namespace {

// Prepended to the console's own settings when they are saved among the remote's, so a key "Name"
// is stored as "ConsoleName".
const QString cConsolePrefix = QStringLiteral("Console");
// The console's own key that would clash with ConsoleType when read back.
const QString cConsoleTypeKey = QStringLiteral("Type");

// Fader levels count in hundredths of a dB, so 0 is 0 dB and -600 would be -6 dB.
constexpr int cFaderLevelZero = 0;
// The bottom of a motor fader: the signed 16-bit minimum.
constexpr int cFaderLevelOff = 0x8000;

} // namespace

using namespace DHDPlayerStates;

// The quoted keys and default names are the saved format, so renaming one loses the values stored
// under it. The settings in fConfigData and the console's own are missing here because DoGetConfig
// and DoSetConfig handle them.
KV_DEFINE_CLASS(TDHDRemote, [](TClassInfoBuilder<TDHDRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHD")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("RM4200D")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("DHD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD ECP (Series 52, RM4200D, RM3200D)")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Field("fConsoleType", &TDHDRemote::fConsoleType,
            PersistentEnumAttribute(QStringLiteral("ConsoleType"), QStringLiteral("Firmware7")));
    b.Field("fCommunicationMode", &TDHDRemote::fCommunicationMode,
            PersistentEnumAttribute(QStringLiteral("CommunicationMode"), QStringLiteral("TCP")));
    b.Field("fSerialPort", &TDHDRemote::fSerialPort,
            PersistentStringAttribute(QStringLiteral("SerialPort"), QStringLiteral("COM1")));
    b.Field("fHostname", &TDHDRemote::fHostname, PersistentStringAttribute(QStringLiteral("Hostname"), QString()));
    b.Field("fTCPPort", &TDHDRemote::fTCPPort, PersistentIntegerAttribute(QStringLiteral("TCPPort"), 2008));
    b.Field("fLevelNotification", &TDHDRemote::fLevelNotification,
            PersistentEnumAttribute(QStringLiteral("LevelNotification"), QStringLiteral("None")));
    b.Field("fToolboxLogicIDs", &TDHDRemote::fToolboxLogicIDs,
            PersistentStringsMapAttribute(QStringLiteral("ToolboxLogicIDs"), QStringLiteral("Item"),
                                          QStringLiteral("Name"), QStringLiteral("Value"), false));
    b.Field("fToolboxAudioIDs", &TDHDRemote::fToolboxAudioIDs,
            PersistentStringsMapAttribute(QStringLiteral("ToolboxAudioIDs"), QStringLiteral("Item"),
                                          QStringLiteral("Name"), QStringLiteral("Value"), false));
    b.Field("fToolboxFaderChannels", &TDHDRemote::fToolboxFaderChannels,
            PersistentStringsMapAttribute(QStringLiteral("ToolboxFaderChannels"), QStringLiteral("Item"),
                                          QStringLiteral("Name"), QStringLiteral("Value"), false));
    b.Implements<IDHDRemote>();
})

TDHDRemote::TDHDRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
    , fToolboxLogicIDs(MakeRef<TStringsAdapter>())
    , fToolboxAudioIDs(MakeRef<TStringsAdapter>())
    , fToolboxFaderChannels(MakeRef<TStringsAdapter>())
    , fConsoleConfig(MakeRef<TConfigStringList>())
{
    // -1 equals no player state, so the first UpdateCartPlayerLogics finds a difference for each
    // configured cart player and sends its logics.
    fCartPlayerStates.fill(-1);
}

TDHDRemote::~TDHDRemote()
{
    // Its threads call back into this object: they go first.
    fTCPClient.reset();
}

// Creates the TCP client once for the life of the object; turning the remote on and off merely
// activates and deactivates it. The callbacks do little themselves: received packets and new
// connections are posted to the remote's own queue and handled in DoProcessMessage.
void TDHDRemote::AfterConstruction()
{
    TBaseRemote::AfterConstruction();
    fTCPClient = std::make_unique<TSimpleBufferedAsyncTCPClient>();
    fTCPClient->SetThreadNamePostfix(GetObjectClassID());
    fTCPClient->OnData = [this](TBaseSimpleTCPClient*, const QByteArray& iData) { TCPDataReceived(iData); };
    fTCPClient->OnNewConnection = [this](TBaseSimpleTCPClient*) {
        // The handle is 0 while the remote is off, and a connection reported then is ignored. It
        // is atomic because the client's threads read it while turning on or off writes it.
        const TMessageHandle handle = fOwnHandle.load();
        if (handle != 0)
            Instance()->GetMessageDispatcher()->PostMessage(handle, GetObjectID(), MSG_DATA_READY, {}, {});
    };
    // The read thread is gone by now: the next connection starts on a frame boundary.
    fTCPClient->OnDisconnect = [this](TBaseSimpleTCPClient*) { fTCPReader.Clear(); };
    fTCPClient->OnLog = [this](TBaseSimpleTCPClient*, TTCPLogLevel iLevel, const QString& iText) {
        const TLogCategory category = iLevel == llInfo ? lcInfo : iLevel == llWarning ? lcWarning : lcError;
        Instance()->GetSystemLog()->Log(category, QStringLiteral("DHD: %1").arg(iText));
    };
}

// ---- settings ----

TDHDConsoleType TDHDRemote::GetConsoleType() const
{
    return LockedRead(fConsoleType);
}

void TDHDRemote::SetConsoleType(TDHDConsoleType iValue)
{
    LockedWrite(fConsoleType, iValue);
}

TCommunicationMode TDHDRemote::GetCommunicationMode() const
{
    return LockedRead(fCommunicationMode);
}

void TDHDRemote::SetCommunicationMode(TCommunicationMode iValue)
{
    LockedWrite(fCommunicationMode, iValue);
}

QString TDHDRemote::GetSerialPort() const
{
    return LockedRead(fSerialPort);
}

void TDHDRemote::SetSerialPort(const QString& iValue)
{
    LockedWrite(fSerialPort, iValue);
}

QString TDHDRemote::GetHostname() const
{
    return LockedRead(fHostname);
}

void TDHDRemote::SetHostname(const QString& iValue)
{
    LockedWrite(fHostname, iValue);
}

qint32 TDHDRemote::GetTCPPort() const
{
    return LockedRead(fTCPPort);
}

void TDHDRemote::SetTCPPort(qint32 iValue)
{
    LockedWrite(fTCPPort, iValue);
}

TDHDLevelNotification TDHDRemote::GetLevelNotification() const
{
    return LockedRead(fLevelNotification);
}

void TDHDRemote::SetLevelNotification(TDHDLevelNotification iValue)
{
    LockedWrite(fLevelNotification, iValue);
}

// Hands out a copy, so a caller can edit the list without changing the settings; changes go
// through SetToolboxLists.
TRef<IStrings> TDHDRemote::GetToolboxLogicIDs() const
{
    return RunInRead([&] { return fToolboxLogicIDs->Clone(); });
}

// Replaces the three lists in one update, so readers never see new logic IDs next to old fader
// channels, and observers get at most one change mark.
void TDHDRemote::SetToolboxLists(const QStringList& iLogicIDs, const QStringList& iAudioIDs,
                                 const QStringList& iFaderChannels)
{
    RunInUpdate([&] {
        bool changed = false;
        const auto assign = [&](IStrings& ioList, const QStringList& iLines) {
            // Order counts in this comparison: the same lines in another sequence are a change.
            if (ioList.ToStringArray() == iLines)
                return;
            ioList.Clear();
            for (const QString& line : iLines)
                ioList.Add(line);
            changed = true;
        };
        assign(*fToolboxLogicIDs, iLogicIDs);
        assign(*fToolboxAudioIDs, iAudioIDs);
        assign(*fToolboxFaderChannels, iFaderChannels);
        if (changed)
            MarkChanged(cAllChanges);
    });
}

TRef<IStrings> TDHDRemote::GetToolboxAudioIDs() const
{
    return RunInRead([&] { return fToolboxAudioIDs->Clone(); });
}

TRef<IStrings> TDHDRemote::GetToolboxFaderChannels() const
{
    return RunInRead([&] { return fToolboxFaderChannels->Clone(); });
}

TDHDRemoteConfigData TDHDRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TDHDRemote::SetConfigData(const TDHDRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Equal data leaves the remote unmarked, so confirming a dialog without edits does not
        // count as a change.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TDHDRemote::GetConsoleConfig() const
{
    return RunInRead([&] { return fConsoleConfig->CloneValues(); });
}

void TDHDRemote::SetConsoleConfig(IConfigValues* iValue)
{
    RunInUpdate([&] {
        // Keeps a copy, so later edits by the caller do not reach the settings unnoticed. Null
        // stands for an empty configuration, which keeps fConsoleConfig from ever becoming null
        // here.
        const TRef<IConfigValues> copy = iValue ? iValue->CloneValues() : TRef<IConfigValues>(MakeRef<TConfigStringList>());
        if (copy->GetText() == fConsoleConfig->GetText())
            return;
        fConsoleConfig = copy;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TDHDRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    const TRef<IConfigValues> console = fConsoleConfig->CloneValues();
    // Works on the copy, not on the live settings. With the prefix a "Type" would be written as
    // "ConsoleType" and overwrite the remote's own console type.
    console->DeleteKey(cConsoleTypeKey);
    config->WriteValues(cConsolePrefix, console.Get());
    return config;
}

// The counterpart of DoGetConfig. The player settings are read in terms of fPlayoutConfig, the
// same layout they were written with.
void TDHDRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
    fConsoleConfig = iConfig->ReadValues(cConsolePrefix);
    // "ConsoleType" reads as the console's "Type".
    fConsoleConfig->DeleteKey(cConsoleTypeKey);
}

// Parses the current settings on each call, whereas TryGetChannelState answers from the list taken
// when the remote was last turned on. A channel added since then is listed here but has no state
// yet.
QList<TDHDChannelInfo> TDHDRemote::GetChannels() const
{
    return RunInRead([&] { return ParseDHDChannelList(fToolboxFaderChannels.Get()); });
}

// Returns false and leaves oState untouched for a channel that was not configured at the last
// turning on.
bool TDHDRemote::TryGetChannelState(qint32 iChannel, TDHDChannelState& oState) const
{
    return RunInRead([&] {
        const auto entry = fChannels.constFind(iChannel);
        if (entry == fChannels.constEnd())
            return false;
        oState = entry->State;
        return true;
    });
}

// ---- sending ----

bool TDHDRemote::IsConnected() const
{
    // On TCP the answer is the state of the connection; on serial an open port counts, whether or
    // not a console is listening at the other end.
    if (fCommunicationMode == cmTCP)
        return fTCPClient->State() == csConnected;
    return fComPort != nullptr;
}

// The one place where packets are framed and sent; it raises on failure. Methods called by others
// let the exception through, while reactions to playout go through TrySend, which logs it.
void TDHDRemote::WritePacket(const TDHDPacket& iPacket)
{
    RunInRead([&] {
        QByteArray frame;
        if (fCommunicationMode == cmTCP)
            frame = EncodeDHDTCPFrame(iPacket);
        else if (fConsoleType == ctRM3200D)
            frame = EncodeDHDRM3200DFrame(iPacket);
        else
            frame = EncodeDHDFirmwareFrame(iPacket);
        // Sent after framing and before writing: a packet with too much data is not announced, but
        // one whose write then fails is.
        NotifyObservers(MSG_DHD_SEND, {iPacket.ID, iPacket.Data}, {});
        if (fCommunicationMode == cmTCP) {
            fTCPClient->Connection().Write(frame);
            return;
        }
        if (!fComPort)
            throw EMessage(QStringLiteral("Serial port is not open."));
        // Callers on several threads may send at once. The lock keeps the frames apart and also
        // guards the timer, whose pause would otherwise be measured by two senders together.
        const std::lock_guard lock(fSerialSendLock);
        if (fConsoleType == ctRM3200D) {
            // The pause after the previous frame.
            if (fLastRM3200DSend.isValid() && fLastRM3200DSend.elapsed() < 10)
                QThread::msleep(quint32(10 - fLastRM3200DSend.elapsed()));
            // The pause is at least 10 ms from the start of one frame to the next: if 4 ms have
            // passed, the sender sleeps the other 6.
            fLastRM3200DSend.start();
        }
        fComPort->SendStr(frame);
    });
}

// Builds and sends, turning an exception into a log entry so that one failed packet does not stop
// the playout reaction around it. iBuild runs inside the try because building may raise too, for
// instance for an operation the RM3200D lacks.
template <class F>
void TDHDRemote::TrySend(F&& iBuild)
{
    try {
        // Accepts builders of one packet or of a list. In a list the first failure skips the
        // remaining packets.
        if constexpr (std::is_same_v<std::decay_t<decltype(iBuild())>, TDHDPacket>) {
            WritePacket(iBuild());
        } else {
            for (const TDHDPacket& packet : iBuild())
                WritePacket(packet);
        }
    } catch (const Exception& error) {
        Instance()->GetSystemLog()->Log(lcError, QStringLiteral("DHD: Cannot send packet: %1").arg(error.Message()));
    }
}

void TDHDRemote::SendPacket(quint32 iID, const QByteArray& iData)
{
    WritePacket({iID, iData});
}

// For callers that cannot pass a byte array: the first iLength of the eight bytes are sent. A
// length of 3 sends iData0 to iData2, a negative one sends a packet without data, and one above 8
// raises.
void TDHDRemote::SendPacketRaw(quint32 iID, qint32 iLength, quint8 iData0, quint8 iData1, quint8 iData2,
                               quint8 iData3, quint8 iData4, quint8 iData5, quint8 iData6, quint8 iData7)
{
    if (iLength > cMaxDHDPacketData)
        throw EDHDProtocolError(QStringLiteral("Data is too long."));
    const char all[] = {char(iData0), char(iData1), char(iData2), char(iData3),
                        char(iData4), char(iData5), char(iData6), char(iData7)};
    const QByteArray bytes(all, sizeof all);
    WritePacket({iID, bytes.left(std::max(0, iLength))});
}

// This and the following operations share one pattern: the packet is built under the read lock for
// the current console type and then written. "Unsupported command" and write errors reach the
// caller.
void TDHDRemote::SetMonitorChannel(quint8 iNumber, quint16 iLeft, quint16 iRight)
{
    WritePacket(RunInRead([&] { return Packets().SetMonitorChannel(iNumber, iLeft, iRight); }));
}

void TDHDRemote::SetPFL(quint16 iChannel, bool iValue, bool iAutoMute)
{
    WritePacket(RunInRead([&] { return Packets().SetPFL(iChannel, iValue, iAutoMute); }));
}

void TDHDRemote::SetAllPFLOff()
{
    WritePacket(RunInRead([&] { return Packets().AllPFLOff(); }));
}

void TDHDRemote::SetFaderOn(quint16 iChannel, bool iValue)
{
    WritePacket(RunInRead([&] { return Packets().SetFaderOn(iChannel, iValue); }));
}

void TDHDRemote::SetFaderLevel(quint16 iFader, qint16 iValue)
{
    WritePacket(RunInRead([&] { return Packets().SetFaderLevel(iFader, iValue); }));
}

void TDHDRemote::SetLogic(quint16 iAddress, bool iValue)
{
    WritePacket(RunInRead([&] { return Packets().SetLogic(iAddress, iValue); }));
}

void TDHDRemote::RequestLogic(quint16 iAddress)
{
    WritePacket(RunInRead([&] { return Packets().RequestLogic(iAddress); }));
}

void TDHDRemote::SetChannelInputNumber(quint16 iFader, quint16 iChannel)
{
    WritePacket(RunInRead([&] { return Packets().SetChannelInputNumber(iFader, iChannel); }));
}

void TDHDRemote::SetOutputRouting(quint32 iOutput, quint32 iInput)
{
    WritePacket(RunInRead([&] { return Packets().SetOutputRouting(iOutput, iInput); }));
}

void TDHDRemote::SetChannelDisplay(quint16 iChannel, const QString& iText)
{
    // The text may take several packets. They are built together before the first is sent, but a
    // write that fails midway leaves the earlier blocks on the display.
    for (const TDHDPacket& packet : RunInRead([&] { return Packets().SetChannelDisplay(iChannel, iText); }))
        WritePacket(packet);
}

void TDHDRemote::ResetChannelDisplay(quint16 iChannel)
{
    WritePacket(RunInRead([&] { return Packets().ResetChannelDisplay(iChannel); }));
}

void TDHDRemote::RequestChannelInputNumber(quint16 iFader)
{
    WritePacket(RunInRead([&] { return Packets().RequestChannelInputNumber(iFader); }));
}

void TDHDRemote::RequestFaderOn(quint16 iFader)
{
    WritePacket(RunInRead([&] { return Packets().RequestFaderOn(iFader); }));
}

void TDHDRemote::RequestFaderLevel(quint16 iFader)
{
    WritePacket(RunInRead([&] { return Packets().RequestFaderLevel(iFader); }));
}

// ---- turning on and off ----

void TDHDRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // Rebuilt from the settings with default states; levels and on states of an earlier run may no
    // longer hold. If a number occurs twice, the later entry replaces the earlier.
    fChannels.clear();
    for (const TDHDChannelInfo& info : ParseDHDChannelList(fToolboxFaderChannels.Get()))
        fChannels.insert(info.Number, {info, {}});
    // The console's logics are taken as off until it reports otherwise.
    fPlayerStates = {};
    fCartwallStartLogicState = false;
    fCartwallPFLLogicState = false;
    fCartPlayerStates.fill(-1);
    // Playout may be absent; fCartwall then stays null and UpdateCartPlayerLogics does nothing.
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    fCartwall = engine ? engine->GetCartwallControl() : TRef<ICartwallControl>();
    // Handle and flag are set before the connection is started. A connection made at once would
    // otherwise find handle 0, and its RunOnConnect would be lost.
    fOwnHandle.store(GetMessageHandle());
    fRunning = true;
    if (fCommunicationMode == cmTCP) {
        // Host and port are handed over here, so changing them takes effect the next time the
        // remote is turned on. RunOnConnect follows later, when the client reports the connection.
        fTCPClient->SetHost(fHostname);
        fTCPClient->SetPort(fTCPPort);
        fTCPClient->SetActive(true);
        return;
    }
    // Half a frame from an earlier use of the port must not be joined to the first new bytes.
    fFirmwareReader.Clear();
    fRM3200DReader.Clear();
    fComPort = OpenObservedComPort(Instance(), MessageQueue(), fSerialPort, GetCaption());
    // A serial port reports no connection, so the start-up packets are sent right away. Without a
    // port the remote stays on, and writes raise "Serial port is not open."
    if (fComPort)
        RunOnConnect();
}

void TDHDRemote::DoTurnOff()
{
    // Has to come first, while the connection still stands. Without one each packet would just
    // leave an error in the log.
    if (IsConnected())
        SwitchLogicsOff();
    // From here on messages still waiting in the queue are discarded by DoProcessMessage.
    fRunning = false;
    fOwnHandle.store(0);
    fTCPClient->SetActive(false);
    if (fComPort)
        MessageQueue()->EndObserve(fComPort);
    // The port stays open for its other users.
    fComPort = nullptr;
    fCartwall = {};
    TBaseRemote::DoTurnOff();
}

// Leaves the console without lit state logics or leftover titles of a remote that no longer
// updates them. It goes by the settings and not by what was sent, so logics that are already off
// are switched off again.
void TDHDRemote::SwitchLogicsOff()
{
    const TDHDCommandPackets packets = Packets();
    const auto off = [&](qint32 iLogic) {
        // Logic numbers start at 1; 0 or less means none is assigned.
        if (iLogic > 0)
            TrySend([&] { return packets.SetLogic(iLogic, false); });
    };
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart)
        for (const qint32 logic : fConfigData.CartPlayerConfig[std::size_t(cart - 1)].StateLogic)
            off(logic);
    fConfigData.PlayerConfig.ForEach(fPlayoutConfig, [&](int, int, const TDHDPlayerConfig& iPlayer) {
        for (const qint32 logic : iPlayer.StateLogic)
            off(logic);
        if (iPlayer.Options.Contains(dpoChannelLabel) && iPlayer.FaderChannel > 0)
            TrySend([&] { return packets.ResetChannelDisplay(iPlayer.FaderChannel); });
    });
    for (const TDHDGlobalStateConfig& state : fConfigData.GlobalStateConfig) {
        // Where the console is the master, the state belongs to it and stays as it is.
        if (!state.Options.Contains(gsoConsoleIsMaster))
            off(state.OutLogic > 0 ? state.OutLogic : state.Logic);
    }
}

// Runs after each new TCP connection and once when the serial port opens. Each packet is tried
// separately, so one the console type does not support costs a log entry and the rest still goes
// out.
void TDHDRemote::RunOnConnect()
{
    const TDHDCommandPackets packets = Packets();
    for (int state = 0; state < int(fConfigData.GlobalStateConfig.size()); ++state) {
        const TDHDGlobalStateConfig& config = fConfigData.GlobalStateConfig[std::size_t(state)];
        if (config.Logic <= 0)
            continue;
        // A master console is asked for its state, and its answer comes in through HandleLogic.
        // Otherwise the remote's state is written to the console.
        if (config.Options.Contains(gsoConsoleIsMaster))
            TrySend([&] { return packets.RequestLogic(config.Logic); });
        else
            TrySend([&] {
                // Unequal acts as an exclusive or: a state that is on with gsoInvert switches the
                // logic off, and one that is off switches it on.
                return packets.SetLogic(config.Logic, fGlobalStates[std::size_t(state)] != config.Options.Contains(gsoInvert));
            });
    }
    // For lnNone the list is empty and nothing is sent.
    TrySend([&] { return packets.LevelNotificationMode(fLevelNotification); });
    // The console knows nothing of the cart players after a new connection.
    fCartPlayerStates.fill(-1);
    UpdateCartPlayerLogics();
}

// ---- receiving ----

void TDHDRemote::LogReceiveError(const TDHDReadResult::TError& iError) const
{
    Instance()->GetSystemLog()->Log(
        lcError, QStringLiteral("DHD Error: %1, Data: %2").arg(iError.Text, BytesToHexSpaced(iError.Bytes)));
}

// Called by the TCP client with bytes cut at arbitrary points. Frames are assembled here and
// posted as messages, so that commands run where the remote handles its messages and not in the
// client's callback.
void TDHDRemote::TCPDataReceived(const QByteArray& iData)
{
    const TDHDReadResult result = fTCPReader.Append(iData);
    for (const TDHDReadResult::TError& error : result.Errors)
        LogReceiveError(error);
    const TMessageHandle handle = fOwnHandle.load();
    // While the remote is off the packets are dropped, but the bytes have already passed the
    // reader, which therefore stays on the frame boundary.
    if (handle == 0)
        return;
    IMessageDispatcher* bus = Instance()->GetMessageDispatcher();
    for (const TDHDPacket& packet : result.Packets)
        bus->PostMessage(handle, GetObjectID(), MSG_DHD_RECEIVE, {packet.ID, packet.Data}, {});
}

void TDHDRemote::SerialDataReceived(const QByteArray& iData)
{
    const TDHDReadResult result =
        fConsoleType == ctRM3200D ? fRM3200DReader.Append(iData) : fFirmwareReader.Append(iData);
    // The answer goes out before the packets are handled, so the console does not wait for the
    // commands they start. It is written directly because ACK and NAK are single bytes without a
    // frame.
    if (!result.Answer.isEmpty() && fComPort)
        fComPort->SendStr(result.Answer);
    HandleReadResult(result);
}

// Errors are logged ahead of the packets, even when a good frame came before the bad one in the
// same chunk.
void TDHDRemote::HandleReadResult(const TDHDReadResult& iResult)
{
    for (const TDHDReadResult::TError& error : iResult.Errors)
        LogReceiveError(error);
    for (const TDHDPacket& packet : iResult.Packets)
        HandlePacket(packet);
}

void TDHDRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    // Messages posted before the remote was turned off may still arrive; acting on them would run
    // commands for a remote that is off.
    if (!fRunning)
        return;
    switch (iMessage.MessageType) {
    case MSG_DHD_RECEIVE:
        // The sender is checked because this type is also used for notices to observers; just
        // packets posted by this object are handled.
        if (iMessage.Sender == GetObjectID() && iMessage.Data.size() >= 2)
            HandlePacket({iMessage.Data[0].toUInt(), iMessage.Data[1].toByteArray()});
        break;
    case MSG_DATA_READY:
        // The connection may have been reported shortly before a change to serial, hence the check
        // of the mode.
        if (iMessage.Sender == GetObjectID() && fCommunicationMode == cmTCP)
            RunOnConnect();
        break;
    case MSG_COMPORT_DATA:
        if (fComPort && iMessage.Data.size() >= 2)
            SerialDataReceived(iMessage.Data[1].toByteArray());
        break;
    default:
        break;
    }
}

// The common end of the TCP and serial paths. Observers are told of each packet, including those
// that are neither a logic state nor a level and have no further effect.
void TDHDRemote::HandlePacket(const TDHDPacket& iPacket)
{
    NotifyObservers(MSG_DHD_RECEIVE, {iPacket.ID, iPacket.Data}, {});
    const TDHDCommandPackets packets = Packets();
    int logic = 0;
    bool on = false;
    if (packets.IsLogicState(iPacket, logic, on)) {
        // This range is what HandleLogic depends on: it indexes LogicCommands with the number, and
        // unassigned logics of 0 can never match.
        if (logic >= 1 && logic <= MAX_DHD_LOGIC)
            HandleLogic(logic, on);
        return;
    }
    bool channel = false;
    int number = 0;
    double level = 0;
    if (packets.IsLevelNotification(iPacket, channel, number, level))
        HandleLevel(channel, number, level);
}

// Gives the prefix for player commands whose start logic also starts a voice-tracking channel, so
// that one fader can serve both. Unassigned logics are excluded, or two zeros would count as
// shared.
QString TDHDRemote::VTPrefix(int iStartLogic) const
{
    for (const TDHDVTConfig& vt : fConfigData.VTConfig)
        if (vt.StartLogic > 0 && vt.StartLogic == iStartLogic)
            return QStringLiteral("NOVT ");
    return {};
}

// One logic may serve several purposes: players, cartwall, cart players, voice tracking, global
// states and channels are checked in turn, and each match acts. The states are stored before the
// command runs, because its effect on playout comes back to the Do...Change methods, which compare
// with them.
void TDHDRemote::HandleLogic(int iLogic, bool iOn)
{
    NotifyObservers(MSG_DHD_LOGIC, {iLogic, iOn}, {});
    fConfigData.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TDHDPlayerConfig& iConfig) {
        TPlayerRunState& state = fPlayerStates.At(iPlaylist, iPlayer);
        const QString player = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
        // Within one player the start logic wins if both settings name the same number. Indexes
        // start at 0 and names at 1: the second player of the first playlist is "PLAYER 1-2".
        if (iConfig.StartLogic == iLogic) {
            state.StartLogicState = iOn;
            const QString action = iOn ? QStringLiteral("START")
                                   : iConfig.Options.Contains(dpoUsePause) ? QStringLiteral("PAUSE/PAUSE/STOP")
                                                                           : QStringLiteral("STOP");
            ExecuteCommand(VTPrefix(iConfig.StartLogic) + player + action);
        } else if (iConfig.PFLLogic == iLogic) {
            state.PFLLogicState = iOn;
            ExecuteCommand(VTPrefix(iConfig.StartLogic) + player + (iOn ? QStringLiteral("PFL ON") : QStringLiteral("PFL OFF")));
        }
    });
    const TDHDCartwallConfig& cartwall = fConfigData.CartwallConfig;
    if (cartwall.StartLogic == iLogic) {
        fCartwallStartLogicState = iOn;
        // The conditional form for off leaves a cartwall alone that has meanwhile gone from on air
        // to PFL.
        ExecuteCommand(iOn ? QStringLiteral("CARTWALL MODE ON AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
    } else if (cartwall.PFLLogic == iLogic) {
        fCartwallPFLLogicState = iOn;
        ExecuteCommand(iOn ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
    }
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart) {
        const TDHDCartPlayerConfig& config = fConfigData.CartPlayerConfig[std::size_t(cart - 1)];
        if (config.StartLogic != iLogic)
            continue;
        // A tally logic follows the fader, on for start and off for stop. Other types act like a
        // button: going on is the click, and the release is ignored.
        if (config.StartLogicType == ltTally)
            ExecuteCommand(QStringLiteral("CARTWALL %1 %2").arg(cart).arg(iOn ? QStringLiteral("START") : QStringLiteral("STOP")));
        else if (iOn)
            ExecuteCommand(QStringLiteral("CARTWALL %1 CLICK").arg(cart));
    }
    for (int channel = 0; channel < 3; ++channel) {
        if (fConfigData.VTConfig[std::size_t(channel)].StartLogic == iLogic)
            ExecuteCommand(QString::fromLatin1(cVTStartCommands[channel][iOn ? 1 : 0]));
    }
    for (int state = 0; state < int(fConfigData.GlobalStateConfig.size()); ++state) {
        const TDHDGlobalStateConfig& config = fConfigData.GlobalStateConfig[std::size_t(state)];
        // Applies gsoInvert the same way as sending does, so a state written to the console and
        // reported back keeps its meaning.
        if (config.Logic == iLogic)
            ExecuteGlobalStateCommand(TRemoteGlobalState(state), iOn != config.Options.Contains(gsoInvert));
    }
    for (auto entry = fChannels.begin(); entry != fChannels.end(); ++entry) {
        if (entry->Info.FaderStartLogic == iLogic) {
            // The state is stored before the notice, so an observer that calls TryGetChannelState
            // in response reads the new value.
            entry->State.IsOn = iOn;
            NotifyObservers(MSG_DHD_CHANNEL_ON, {entry.key(), iOn}, {});
        } else if (entry->Info.PFLLogic == iLogic) {
            entry->State.PFL = iOn;
            NotifyObservers(MSG_DHD_CHANNEL_PFL, {entry.key(), iOn}, {});
        }
    }
    // The command configured for this logic runs last, after the built-in reactions; index 0 holds
    // the one for off, index 1 the one for on.
    ExecuteCommand(fConfigData.LogicCommands[std::size_t(iLogic)][iOn ? 1 : 0]);
}

// Levels serve the voice-tracking volumes and the channel list. A fader-based level can only do
// the former, since fChannels is keyed by channel number.
void TDHDRemote::HandleLevel(bool iChannel, int iNumber, double iLevel)
{
    const QString level = FloatToStrDot(1, iLevel);
    for (int channel = 0; channel < 3; ++channel) {
        const TDHDVTConfig& vt = fConfigData.VTConfig[std::size_t(channel)];
        // A configured channel takes precedence over a fader. Faders are counted from 0 in the
        // packet and from 1 in the settings, so number 4 matches Fader 5.
        const bool match = iChannel ? vt.FaderChannel > 0 && vt.FaderChannel == iNumber
                                    : vt.FaderChannel <= 0 && vt.Fader > 0 && vt.Fader == iNumber + 1;
        if (match)
            ExecuteCommand(QString::fromLatin1(cVTVolumeCommands[channel]).arg(level));
    }
    if (!iChannel)
        return;
    const auto entry = fChannels.find(iNumber);
    if (entry == fChannels.end())
        return;
    entry->State.Level = float(iLevel);
    // Carries the channel number alone; an observer fetches the level through TryGetChannelState.
    NotifyObservers(MSG_DHD_CHANNEL_LEVEL, {iNumber}, {});
}

// ---- playout to console ----

bool TDHDRemote::IsAutomation(int iPlaylist) const
{
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    // Without an engine or for an unknown playlist the answer is false, so the player is treated
    // as operated by hand.
    if (!engine || iPlaylist < 0 || iPlaylist >= engine->GetPlaybackControlCount())
        return false;
    return engine->GetPlaybackControl(iPlaylist)->GetAutomation();
}

// Each state has a logic of its own, and the one for iNew goes on. Normally just the logics of
// iOld and iNew are written, which saves packets but needs iOld to be what the console shows; iAll
// writes each assigned logic when that is not known.
void TDHDRemote::SetStateLogics(const TDHDStateLogics& iLogics, TDHDPlayerState iOld, TDHDPlayerState iNew, bool iAll)
{
    const TDHDCommandPackets packets = Packets();
    for (int state = 0; state < int(iLogics.size()); ++state) {
        const qint32 logic = iLogics[std::size_t(state)];
        if (logic <= 0 || (!iAll && state != iOld && state != iNew))
            continue;
        TrySend([&] { return packets.SetLogic(logic, state == iNew); });
    }
}

void TDHDRemote::SetGlobalState(TRemoteGlobalState iState, bool iValue)
{
    TBaseRemote::SetGlobalState(iState, iValue);
    // While the remote is off nothing is sent; RunOnConnect passes on fGlobalStates at the next
    // connection.
    if (!fRunning)
        return;
    const TDHDGlobalStateConfig& config = fConfigData.GlobalStateConfig[std::size_t(iState)];
    // A separate output logic takes precedence; without one the state is shown on the logic that
    // also reports it.
    const qint32 logic = config.OutLogic > 0 ? config.OutLogic : config.Logic;
    if (logic > 0)
        TrySend([&] { return Packets().SetLogic(logic, iValue != config.Options.Contains(gsoInvert)); });
}

void TDHDRemote::DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                                     TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning)
{
    TBaseRemote::DoPlayerStateChange(iPlaylist, iPlayer, iOldState, iNewState, iCurrentState, iItem, iAfterEOFWarning);
    // Must come before At(): the playout can report players beyond the number configured for the
    // remote.
    if (!fRunning || iPlayer >= ConfiguredPlayerCount(fPlayoutConfig, iPlaylist) || iPlayer < 0)
        return;
    const TDHDPlayerConfig& config = fConfigData.PlayerConfig.At(iPlaylist, iPlayer);
    TPlayerRunState& state = fPlayerStates.At(iPlaylist, iPlayer);
    const TDHDCommandPackets packets = Packets();
    // Channel 12 gives address 4108; without a channel, fader 5 gives 4; with neither the result
    // is -1.
    const int address = DHDFaderAddress(config.FaderChannel, config.Fader);
    // In automation the fader is left alone, and just the state logics and the channel label are
    // updated.
    if (!IsAutomation(iPlaylist)) {
        if (address < 0)
            return;
        const bool pausedOn = config.Options.Contains(dpoPausedChannelOn);
        const bool wasOn = IsChannelOnState(iOldState, pausedOn);
        const bool isOn = IsChannelOnState(iCurrentState, pausedOn);
        // Only crossing between on and off moves the fader. From playing to fading, both on,
        // nothing is sent.
        if (isOn && !wasOn) {
            // If the start logic is on, the operator has started from the console and the fader is
            // already in use; moving it to 0 dB would override the operator's level.
            if (config.Options.Contains(dpoMotorFaderControl) && !state.StartLogicState)
                TrySend([&] { return packets.SetFaderLevel(address, cFaderLevelZero); });
            if (!config.Options.Contains(dpoDisableChannelOnOff))
                TrySend([&] { return packets.SetFaderOn(address, true); });
        } else if (wasOn && !isOn) {
            // The channel is switched off before the motor pulls the fader down, the reverse of
            // opening, where the level is set first.
            if (!config.Options.Contains(dpoDisableChannelOnOff))
                TrySend([&] { return packets.SetFaderOn(address, false); });
            if (config.Options.Contains(dpoMotorFaderControl))
                TrySend([&] { return packets.SetFaderLevel(address, cFaderLevelOff); });
        }
    }
    const TDHDPlayerState logicState = PlayerLogicState(iCurrentState);
    // Several player states share one logic state: playing and fading are both psActive, so a
    // change between them sends nothing.
    if (logicState != state.LastDHDState) {
        SetStateLogics(config.StateLogic, state.LastDHDState, logicState, false);
        state.LastDHDState = logicState;
    }
    if (config.Options.Contains(dpoChannelLabel) && config.FaderChannel > 0) {
        // The title appears on loading and goes when the player is emptied; states in between
        // leave the label as it is.
        if (iNewState == psLoaded && iItem)
            TrySend([&] { return packets.SetChannelDisplay(config.FaderChannel, iItem->GetTitle()); });
        else if (iNewState == psEmpty)
            TrySend([&] { return packets.ResetChannelDisplay(config.FaderChannel); });
    }
}

void TDHDRemote::DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue)
{
    TBaseRemote::DoPlayerPFLChange(iPlaylist, iPlayer, iValue);
    if (!fRunning || iPlayer < 0 || iPlayer >= ConfiguredPlayerCount(fPlayoutConfig, iPlaylist))
        return;
    const TDHDPlayerConfig& config = fConfigData.PlayerConfig.At(iPlaylist, iPlayer);
    TPlayerRunState& state = fPlayerStates.At(iPlaylist, iPlayer);
    const int address = DHDFaderAddress(config.FaderChannel, config.Fader);
    // An equal value means the console already shows it, usually because its own PFL logic caused
    // this change through HandleLogic. Sending it again would echo the operator's key press.
    if (!config.Options.Contains(dpoPFL) || address < 0 || iValue == state.PFLLogicState)
        return;
    TrySend([&] { return Packets().SetPFL(address, iValue, false); });
    // The console's PFL now follows; a later change back must reach it too.
    state.PFLLogicState = iValue;
}

// Brings the cartwall's fader and PFL in line with the new mode, but sends just what differs from
// the states the console last reported. If the operator opens the fader, HandleLogic notes the
// start logic as on and sets the mode, and this method then finds nothing to open.
void TDHDRemote::DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode)
{
    TBaseRemote::DoCartwallOnAirModeChange(iOldMode, iNewMode);
    if (!fRunning)
        return;
    const TDHDCartwallConfig& config = fConfigData.CartwallConfig;
    const int address = DHDFaderAddress(config.FaderChannel, config.Fader);
    if (address >= 0) {
        const TDHDCommandPackets packets = Packets();
        // The two options are independent: a fader may be moved without switching the channel,
        // switched without being moved, or neither.
        const bool motor = config.Options.Contains(dcoMotorFaderControl);
        const bool switching = !config.Options.Contains(dcoDisableChannelOnOff);
        const auto faderOff = [&] {
            if (motor)
                TrySend([&] { return packets.SetFaderLevel(address, cFaderLevelOff); });
            if (switching)
                TrySend([&] { return packets.SetFaderOn(address, false); });
        };
        switch (iNewMode) {
        case oamOnAir:
            if (!fCartwallStartLogicState) {
                if (motor)
                    TrySend([&] { return packets.SetFaderLevel(address, cFaderLevelZero); });
                if (switching)
                    TrySend([&] { return packets.SetFaderOn(address, true); });
            }
            // On air and PFL exclude each other here, so a PFL still reported by the console is
            // taken back.
            if (fCartwallPFLLogicState)
                TrySend([&] { return packets.SetPFL(address, false, false); });
            break;
        case oamOffAir:
            if (fCartwallStartLogicState)
                faderOff();
            if (fCartwallPFLLogicState)
                TrySend([&] { return packets.SetPFL(address, false, false); });
            break;
        case oamPFL:
            // The fader closes before PFL is switched on, so the cartwall is off the programme
            // when pre-listening starts.
            if (fCartwallStartLogicState)
                faderOff();
            if (!fCartwallPFLLogicState)
                TrySend([&] { return packets.SetPFL(address, true, false); });
            break;
        default:
            break;
        }
    }
    // Outside the address check, because cart players can have state logics although the cartwall
    // itself has no fader. The mode matters to them: off air they all show Idle.
    UpdateCartPlayerLogics();
}

void TDHDRemote::DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState)
{
    TBaseRemote::DoCartwallPlayerStateChange(iPlayer, iOldState, iNewState);
    if (fRunning)
        UpdateCartPlayerLogics();
}

// Compares the active page's players with what was last sent and writes just the differences. It
// takes the whole picture each time, so it can be called after any event, be it a player's change,
// a new mode or a new connection.
void TDHDRemote::UpdateCartPlayerLogics()
{
    if (!fCartwall)
        return;
    TCartwallPlayerStateInfoArray states;
    fCartwall->GetActivePagePlayerStates(states);
    const bool offAir = fLastCartwallOnAirMode == oamOffAir;
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart) {
        // The array is indexed by cart number, with the first player at 1. Carts beyond its end
        // count as empty and show Idle.
        const TPlayerState playerState = cart < states.size() ? states[cart].State : psEmpty;
        const TDHDPlayerState state = offAir ? psIdle : CartPlayerLogicState(playerState);
        int& last = fCartPlayerStates[std::size_t(cart - 1)];
        if (last == int(state))
            continue;
        // Remembered before sending, so a packet that fails is not repeated until the state
        // changes again or a new connection resets the list to -1.
        last = int(state);
        // With iAll set the old state is ignored and psIdle is a mere placeholder; the stored one
        // may be -1, which is no valid state.
        SetStateLogics(fConfigData.CartPlayerConfig[std::size_t(cart - 1)].StateLogic, psIdle, state, true);
    }
}
