/*
 * Keeps the playout and a SAS console in step over one packet link. On LinkStart the configured
 * sources are selected on the console, whose answers fill fActiveSources (name to fader) and
 * fFaderInfo (state by fader); the two must change together, as sending looks up by name and
 * receiving by fader. ReceiveBytes passes chunks through fReader and hands each packet to
 * HandlePacket, which turns it into commands, player actions and observer messages. In the other
 * direction, setters and playout changes become packets. The VT players' fader levels are polled
 * by a delayed message that renews itself.
 */
#include "modules/SAS/BaseSASRemote.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/SAS/SASEnumerationTables.h"

#include <algorithm>

namespace {

constexpr quint8 cFaderOpen = 2;
constexpr quint8 cNoStatus = 0xFF;
constexpr char cDevStatus = 0x77;
// The bottom of the fader, in dB as a signed byte.
constexpr char cFaderClosedLevel = char(0xA6);
// Names travel in a fixed field, so LinkStart pads to this width and HandlePacket trims the
// padding off again.
constexpr int cSourceNameWidth = 8;

// Keeps the low eight bits, so a negative level goes out as two's complement: -90 becomes 0xA6.
QByteArray Bytes(std::initializer_list<int> iValues)
{
    QByteArray result;
    for (const int value : iValues)
        result.append(char(value & 0xFF));
    return result;
}

} // namespace

KV_DEFINE_CLASS(TBaseSASRemote, [](TClassInfoBuilder<TBaseSASRemote>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("SAS")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Implements<ISASRemote>();
})

TBaseSASRemote::TBaseSASRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
    RegisterSASEnumerationTables();
}

TBaseSASRemote::~TBaseSASRemote() = default;

// ---- settings ----

TSASRemoteConfigData TBaseSASRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TBaseSASRemote::SetConfigData(const TSASRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TBaseSASRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TBaseSASRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

TRef<IStrings> TBaseSASRemote::GetAllSources() const
{
    return RunInRead([&] {
        // Each source is to be selected once, so names shared by several players or roles are
        // collapsed: "CD1" on two players yields one entry. Names that are not set are left out.
        QStringList names;
        fConfigData.PlayerConfig.ForEach(fPlayoutConfig, [&](int, int, const TSASPlayerConfig& iConfig) {
            if (!iConfig.SourceName.isEmpty())
                names.append(iConfig.SourceName);
        });
        for (const QString& source : fConfigData.Sources)
            if (!source.isEmpty())
                names.append(source);
        names += fConfigData.OtherSources;
        names.removeAll(QString());
        names.sort();
        names.removeDuplicates();
        const TRef<TStringsAdapter> result = MakeRef<TStringsAdapter>();
        result->AddStringArray(names);
        return TRef<IStrings>(result);
    });
}

// ---- sending ----

void TBaseSASRemote::SendPacket(quint16 iCommand, const QByteArray& iData)
{
    // Encoding comes first, so if it throws, no message goes out. The observers are told before
    // SendData and therefore also hear of a packet whose sending fails.
    const QByteArray packet = EncodeSASPacket(iCommand, iData);
    NotifyObservers(MSG_SAS_SEND, {iCommand, iData}, {});
    SendData(packet);
}

void TBaseSASRemote::TrySendPacket(quint16 iCommand, const QByteArray& iData)
{
    // For sends in the middle of a sequence, where a failure is logged and the next step still
    // runs. SendCommand and the setters pass the exception to the caller instead.
    try {
        SendPacket(iCommand, iData);
    } catch (const Exception& error) {
        Instance()->GetSystemLog()->Log(lcError, QStringLiteral("SAS: %1").arg(error.Message()));
    }
}

void TBaseSASRemote::SendCommand(quint16 iCommand, const QByteArray& iData)
{
    RunInRead([&] { SendPacket(iCommand, iData); });
}

quint8 TBaseSASRemote::FaderOf(const QString& iSourceName) const
{
    // Fader 0 stands for not assigned; HandlePacket never stores it, so it cannot be mistaken for
    // a real one.
    const quint8 fader = fActiveSources.value(iSourceName, 0);
    if (fader == 0)
        throw EMessage(QStringLiteral("SAS: Unknown source: \"%1\"").arg(iSourceName));
    return fader;
}

void TBaseSASRemote::SendToSource(const QString& iSourceName, quint16 iCommand, const QByteArray& iTail)
{
    RunInRead([&] { SendPacket(iCommand, char(FaderOf(iSourceName)) + iTail); });
}

quint8 TBaseSASRemote::GetFader(const QString& iSourceName) const
{
    return RunInRead([&] { return fActiveSources.value(iSourceName, 0); });
}

void TBaseSASRemote::SetFaderInputGain(const QString& iSourceName, qint8 iLevel)
{
    RunInRead([&] {
        const char fader = char(FaderOf(iSourceName));
        // fFaderInfo is not touched here. The query sent next asks the console for the gain, and
        // HandlePacket stores the value when the report arrives.
        SendPacket(SAS_SET_FADER_INPUT_GAIN, Bytes({fader, iLevel}));
        SendPacket(SAS_GET_FADER_INPUT_GAIN, QByteArray(1, fader));
    });
}

void TBaseSASRemote::SetFaderLevel(const QString& iSourceName, qint8 iLevel, quint16 iFadeTime)
{
    // The step count travels in one byte: a longer fade is the longest one.
    const int steps = std::min<int>(iFadeTime, cMaxFadeSteps);
    RunInRead([&] {
        const char fader = char(FaderOf(iSourceName));
        SendPacket(SAS_SET_FADER_LEVEL, Bytes({fader, iLevel, 0, steps}));
        SendPacket(SAS_GET_FADER_LEVEL, QByteArray(1, fader));
    });
}

void TBaseSASRemote::SetPrelisten1On(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_SET_PRELISTEN1_ON);
}

void TBaseSASRemote::SetPrelisten1Off(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_SET_PRELISTEN1_OFF);
}

void TBaseSASRemote::SetGPI(quint8 iNumber, quint8 iValue)
{
    // 0 would wrap to GPI 0xFF on the wire.
    if (iNumber < 1 || iNumber > SAS_MAX_GPI)
        throw EMessage(QStringLiteral("SAS: GPI number out of range (%1), 1 to %2").arg(iNumber).arg(SAS_MAX_GPI));
    // GPI 1 is 0 on the wire; HandlePacket adds the 1 back for incoming events.
    RunInRead([&] { SendPacket(SAS_SET_GPI, Bytes({iNumber - 1, iValue})); });
}

void TBaseSASRemote::SetFaderStart(const QString& iSourceName, quint8 iStatus)
{
    SendToSource(iSourceName, SAS_SET_FADER_START, QByteArray(1, char(iStatus)));
}

void TBaseSASRemote::SetFaderReady(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_SET_FADER_READY);
}

void TBaseSASRemote::ResetFaderReady(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_RESET_FADER_READY);
}

void TBaseSASRemote::FetchFaderStatus(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_GET_FADERSTATUS);
}

quint8 TBaseSASRemote::GetFaderStatus(const QString& iSourceName) const
{
    // Gives the last reported status without asking the console; FetchFaderStatus requests a fresh
    // report, which arrives later through HandlePacket. A source without a fader throws.
    return RunInRead([&] { return fFaderInfo[FaderOf(iSourceName)].Status; });
}

void TBaseSASRemote::FetchFaderLevel(const QString& iSourceName)
{
    SendToSource(iSourceName, SAS_GET_FADER_LEVEL);
}

qint8 TBaseSASRemote::GetFaderLevel(const QString& iSourceName) const
{
    return RunInRead([&] { return fFaderInfo[FaderOf(iSourceName)].Level; });
}

// ---- the link ----

void TBaseSASRemote::ClearFader(quint8 iFader)
{
    TSASFaderInfo& info = fFaderInfo[iFader];
    // The sum stays: a later report announces a volume only when it differs.
    const qint32 sum = info.LevelSum;
    // The source name goes too, so later reports for this fader lead to no commands until a source
    // is assigned again.
    info = {};
    info.LevelSum = sum;
}

void TBaseSASRemote::ClearFaders()
{
    fActiveSources.clear();
    for (int fader = 0; fader < int(fFaderInfo.size()); ++fader)
        ClearFader(quint8(fader));
}

void TBaseSASRemote::LinkStart()
{
    // Bytes left from an earlier connection must not mix with the new stream.
    fReader.Clear();
    // The reset precedes the selections, and the old assignments are dropped, since fader numbers
    // become valid again only with the console's answers to the selections.
    TrySendPacket(SAS_RESET, {});
    ClearFaders();
    const TRef<IStrings> sources = GetAllSources();
    for (int index = 0; index < sources->GetCount(); ++index) {
        const QByteArray name = sources->GetItem(index).left(cSourceNameWidth).toLatin1();
        // "MIC1" is sent with four trailing spaces. A failed send is logged and the remaining
        // sources are still selected.
        TrySendPacket(SAS_SELECT_SOURCE, name + QByteArray(cSourceNameWidth - name.size(), ' '));
    }
}

void TBaseSASRemote::LinkReset()
{
    fReader.Clear();
    ClearFaders();
}

void TBaseSASRemote::ReceiveBytes(const QByteArray& iChunk)
{
    const TSASPacketReader::TResult result = fReader.Append(iChunk);
    if (!result.Answer.isEmpty()) {
        try {
            // These bytes come ready from the reader and bypass SendPacket, so no MSG_SAS_SEND is
            // given for them. A failure here does not keep the packets below from being handled.
            SendData(result.Answer);
        } catch (const Exception& error) {
            Instance()->GetSystemLog()->Log(lcError, QStringLiteral("SAS: %1").arg(error.Message()));
        }
    }
    for (const TSASPacket& packet : result.Packets) {
        // The try sits inside the loop so that one failing packet does not cost the ones after it.
        try {
            HandlePacket(packet);
        } catch (const Exception& error) {
            Instance()->GetSystemLog()->Log(lcError, QStringLiteral("SAS Receive: %1").arg(error.Message()));
            SaveBugReport(Instance(), false);
        }
    }
}

// ---- what the console says ----

void TBaseSASRemote::HandlePacket(const TSASPacket& iPacket)
{
    // Observers get every packet here, also those with an unknown command or a wrong length, which
    // the switch ignores.
    NotifyObservers(MSG_SAS_COMMAND, {iPacket.Command, iPacket.Data}, {});
    const QByteArray& data = iPacket.Data;
    // Has no bounds check; each case tests the data size before calling it. quint8 keeps values
    // above 127 positive.
    const auto byte = [&](int iIndex) { return quint8(data[iIndex]); };
    switch (iPacket.Command) {
    case SAS_GET_DEVSTATUS:
        TrySendPacket(SAS_DEVSTATUS, QByteArray(1, cDevStatus));
        break;
    case SAS_FADERSTATUS:
        if (data.size() == 2)
            HandleFaderStatus(byte(0), byte(1));
        break;
    case SAS_SOURCE_SELECTED: {
        if (data.size() != cSourceNameWidth + 1)
            break;
        // Trimming removes the padding, so that "MIC1" comes back as it was configured.
        const QString name = QString::fromLatin1(data.left(cSourceNameWidth)).trimmed();
        const quint8 fader = byte(cSourceNameWidth);
        if (fader == 0) {
            Instance()->GetSystemLog()->Log(lcError, QStringLiteral("SAS: Error selecting \"%1\"").arg(name));
            break;
        }
        fActiveSources.insert(name, fader);
        fFaderInfo[fader].SourceName = name;
        Instance()->GetSystemLog()->Log(
            lcStatus, QStringLiteral("SAS: Source \"%1\" assigned to fader %2").arg(name).arg(fader));
        TrySendPacket(SAS_GET_FADER_LEVEL, QByteArray(1, char(fader)));
        TrySendPacket(SAS_GET_FADER_INPUT_GAIN, QByteArray(1, char(fader)));
        // A VT source that gets its fader only now starts the poll chain, which rests while no VT
        // fader is known. The pending flag prevents a second chain beside a running one.
        if (!fVTPollPending && (name == fConfigData.Source(csVTPlayerA) || name == fConfigData.Source(csVTPlayerB)))
            PollVTLevels();
        break;
    }
    case SAS_SOURCE_DESELECTED:
        if (data.size() == 1 && byte(0) != 0) {
            // The name is read before ClearFader erases it; in the other order the entry in
            // fActiveSources would stay.
            fActiveSources.remove(fFaderInfo[byte(0)].SourceName);
            ClearFader(byte(0));
        }
        break;
    case SAS_GPI_EVENT:
        if (data.size() == 2 && byte(0) + 1 <= SAS_MAX_GPI)
            HandleGPI(byte(0) + 1, byte(1) == 1);
        break;
    case SAS_SET_PRELISTEN1_ON:
    case SAS_SET_PRELISTEN1_OFF:
        if (data.size() == 1)
            HandlePFL(byte(0), iPacket.Command == SAS_SET_PRELISTEN1_ON);
        break;
    case SAS_FADER_LEVEL:
        if (data.size() == 2) {
            // The byte is signed: 0xA6 is -90. Level and ManualLevel are reported separately, so
            // either report recomputes the sum.
            fFaderInfo[byte(0)].Level = qint8(byte(1));
            UpdateLevelSum(byte(0));
        }
        break;
    case SAS_FADER_LEVEL_MANUAL:
        if (data.size() == 2) {
            fFaderInfo[byte(0)].ManualLevel = qint8(byte(1));
            UpdateLevelSum(byte(0));
        }
        break;
    case SAS_FADER_INPUT_GAIN:
        if (data.size() == 2)
            fFaderInfo[byte(0)].InputGain = qint8(byte(1));
        break;
    default:
        break;
    }
}

void TBaseSASRemote::RouteCommand(const QString& iCommand)
{
    if (IRemoteController* controller = Instance()->GetRemoteController())
        controller->ExecuteCommand(iCommand);
}

void TBaseSASRemote::HandleFaderStatus(quint8 iFader, quint8 iStatus)
{
    // Tested before anything is stored, so such a report cannot cause a false edge.
    if (iFader == 0 || iStatus == cNoStatus)
        return;
    TSASFaderInfo& info = fFaderInfo[iFader];
    const quint8 previous = info.Status;
    info.Status = iStatus;
    // From 0 to 2 is rising, 2 to 2 is neither, and 2 to 1 is falling. A repeated report therefore
    // starts or stops nothing twice.
    const bool rising = previous != cFaderOpen && iStatus == cFaderOpen;
    const bool falling = previous == cFaderOpen && iStatus != cFaderOpen;
    const QString& name = info.SourceName;
    // The status is stored even for a fader without a source, but messages and commands need the
    // name. From here the name is not empty, so a role that is not set cannot match below.
    if (name.isEmpty())
        return;
    NotifyObservers(MSG_SAS_FADERSTATUS, {name, iStatus}, {});
    const auto edge = [&](const char* iStart, const char* iStop) {
        if (rising)
            RouteCommand(QString::fromLatin1(iStart));
        else if (falling)
            RouteCommand(QString::fromLatin1(iStop));
    };
    // The fixed roles come before the players: a source that is both VT player A and a playlist
    // player acts only as the former.
    if (name == fConfigData.Source(csVTPlayerA)) {
        edge("VT PLAYER A START", "VT PLAYER A STOP");
    } else if (name == fConfigData.Source(csVTPlayerB)) {
        edge("VT PLAYER B START", "VT PLAYER B STOP");
    } else if (name == fConfigData.Source(csVTMic)) {
        edge("VT RECORD START", "VT RECORD STOP");
    } else if (name == fConfigData.Source(csCartwall)) {
        // On every report, so the cartwall follows the fader even after a missed edge.
        RouteCommand(iStatus == cFaderOpen ? QStringLiteral("CARTWALL MODE ON AIR")
                                           : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
    } else if (rising || falling) {
        TSASPlayerOptions options;
        const TRef<IPlayerControl> player = FindPlayer(name, options);
        if (!player)
            return;
        if (rising)
            player->ExecutePlayerCommand(pcStart);
        else
            player->ExecutePlayerCommand(options.Contains(spoUsePause) ? pcPauseStop : pcStop);
    }
}

void TBaseSASRemote::HandlePFL(quint8 iFader, bool iOn)
{
    const QString name = fFaderInfo[iFader].SourceName;
    if (!name.isEmpty() && name == fConfigData.Source(csCartwall)) {
        RouteCommand(iOn ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
    } else if (!name.isEmpty()) {
        TSASPlayerOptions options;
        // A player follows only with spoPFL, the option that DoPlayerPFLChange checks for the
        // opposite direction.
        const TRef<IPlayerControl> player = FindPlayer(name, options);
        if (player && options.Contains(spoPFL))
            player->SetPFL(iOn);
    }
    NotifyObservers(iOn ? MSG_SAS_PRELISTEN1_ON : MSG_SAS_PRELISTEN1_OFF, {name}, {});
}

void TBaseSASRemote::HandleGPI(int iNumber, bool iOn)
{
    NotifyObservers(iOn ? MSG_SAS_GPI_ON : MSG_SAS_GPI_OFF, {iNumber}, {});
    ExecuteCommand(fConfigData.GPICommand(iNumber, iOn));
}

void TBaseSASRemote::UpdateLevelSum(quint8 iFader)
{
    TSASFaderInfo& info = fFaderInfo[iFader];
    // Added as 32-bit values, since the sum of two signed bytes can exceed a byte: -90 and -90
    // give -180.
    const qint32 sum = qint32(info.Level) + qint32(info.ManualLevel);
    // Polling asks for the same values again and again; this keeps unchanged ones from becoming
    // volume commands.
    if (sum == info.LevelSum)
        return;
    info.LevelSum = sum;
    if (info.SourceName.isEmpty())
        return;
    if (info.SourceName == fConfigData.Source(csVTPlayerA))
        RouteCommand(QStringLiteral("VT PLAYER A VOLUME %1").arg(sum));
    if (info.SourceName == fConfigData.Source(csVTPlayerB))
        RouteCommand(QStringLiteral("VT PLAYER B VOLUME %1").arg(sum));
}

TRef<IPlayerControl> TBaseSASRemote::FindPlayer(const QString& iSourceName, TSASPlayerOptions& oOptions) const
{
    // oOptions stays untouched when no player is found, so callers must check the result first.
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    if (!engine)
        return {};
    // The first player of each playlist that has the source; a later playlist's wins.
    int foundPlaylist = -1;
    int foundPlayer = -1;
    for (int playlist = 0; playlist < ConfiguredPlaylistCount(fPlayoutConfig); ++playlist)
        for (int player = 0; player < ConfiguredPlayerCount(fPlayoutConfig, playlist); ++player)
            if (fConfigData.PlayerConfig.At(playlist, player).SourceName == iSourceName) {
                foundPlaylist = playlist;
                foundPlayer = player;
                break;
            }
    // Guards against an engine with fewer playback controls than the configuration has playlists.
    if (foundPlaylist < 0 || foundPlaylist >= engine->GetPlaybackControlCount())
        return {};
    oOptions = fConfigData.PlayerConfig.At(foundPlaylist, foundPlayer).Options;
    return engine->GetPlaybackControl(foundPlaylist)->GetPlayer(foundPlayer);
}

// ---- what the playout says ----

void TBaseSASRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    // The sender check matters with several SAS remotes, since each posts the same message type.
    if (iMessage.MessageType == MSG_SAS_POLL_VT_LEVELS && iMessage.Sender == GetObjectID()) {
        // Cleared before the poll, which sets it again if the chain goes on; if it rests, a later
        // event can restart it.
        fVTPollPending = false;
        PollVTLevels();
    }
}

void TBaseSASRemote::SetGlobalState(TRemoteGlobalState iState, bool iValue)
{
    // Read before the base class is handed the new value, so that a switch from off to on can be
    // told from a repeated on.
    const bool wasOn = fGlobalStates[std::size_t(iState)];
    TBaseRemote::SetGlobalState(iState, iValue);
    // A chain of polls may still be on its way from an earlier session: it goes on.
    if (iState == gsVTActive && iValue && !wasOn && !fVTPollPending)
        PollVTLevels();
}

void TBaseSASRemote::PollVTLevels()
{
    // This ends the chain: with VT inactive, nothing is sent and no further message is posted.
    if (!fGlobalStates[gsVTActive])
        return;
    bool polled = false;
    for (const TSASConfigurableSource source : {csVTPlayerA, csVTPlayerB}) {
        const quint8 fader = fActiveSources.value(fConfigData.Source(source), 0);
        if (fConfigData.Source(source).isEmpty() || fader == 0)
            continue;
        TrySendPacket(SAS_GET_FADER_LEVEL, QByteArray(1, char(fader)));
        // Both parts are requested because the volume is their sum.
        TrySendPacket(SAS_GET_FADER_LEVEL_MANUAL, QByteArray(1, char(fader)));
        polled = true;
    }
    // Without a fader to ask (the link down, say) the chain rests until the
    // console reports one of the sources again.
    if (!polled)
        return;
    fVTPollPending = true;
    PostMessageDelayedIntf(GetMessageHandle(), cVTPollInterval, MSG_SAS_POLL_VT_LEVELS, {});
}

void TBaseSASRemote::DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue)
{
    TBaseRemote::DoPlayerPFLChange(iPlaylist, iPlayer, iValue);
    // At needs a valid player index, so changes of players that are not configured end here.
    if (iPlayer < 0 || iPlayer >= ConfiguredPlayerCount(fPlayoutConfig, iPlaylist))
        return;
    const TSASPlayerConfig& config = fConfigData.PlayerConfig.At(iPlaylist, iPlayer);
    const quint8 fader = fActiveSources.value(config.SourceName, 0);
    if (config.SourceName.isEmpty() || fader == 0 || !config.Options.Contains(spoPFL))
        return;
    TrySendPacket(iValue ? SAS_SET_PRELISTEN1_ON : SAS_SET_PRELISTEN1_OFF, QByteArray(1, char(fader)));
}

void TBaseSASRemote::DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode)
{
    TBaseRemote::DoCartwallOnAirModeChange(iOldMode, iNewMode);
    const QString source = fConfigData.Source(csCartwall);
    const quint8 fader = fActiveSources.value(source, 0);
    if (source.isEmpty() || fader == 0)
        return;
    const char f = char(fader);
    const TSASCartwallOptions options = fConfigData.CartwallOptions;
    // The old mode is undone before the new one is set up. From PFL to on air, prelisten goes off
    // first, then the fader and channel follow if their options say so.
    if (iOldMode == oamPFL) {
        TrySendPacket(SAS_SET_PRELISTEN1_OFF, QByteArray(1, f));
    } else if (iOldMode == oamOnAir) {
        if (options.Contains(scoFaderOff))
            TrySendPacket(SAS_SET_FADER_LEVEL, QByteArray(1, f) + cFaderClosedLevel + '\0');
        if (options.Contains(scoChannelOff))
            TrySendPacket(SAS_EXT_SET_CHANNEL_ON, Bytes({f, 0}));
    }
    if (iNewMode == oamPFL) {
        TrySendPacket(SAS_SET_PRELISTEN1_ON, QByteArray(1, f));
    } else if (iNewMode == oamOnAir) {
        // Opens the fader at level 0, which is 0 dB, not the bottom.
        if (options.Contains(scoFaderOn))
            TrySendPacket(SAS_SET_FADER_LEVEL, Bytes({f, 0, 0}));
        if (options.Contains(scoChannelOn))
            TrySendPacket(SAS_EXT_SET_CHANNEL_ON, Bytes({f, 1}));
    }
}
