#include "Remotes/Network/ArtNetDMXRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"

#include <QRegularExpression>

#include <cmath>

namespace {

int Number(const QString& iDigits)
{
    bool ok = false;
    const int value = iDigits.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iDigits));
    return value;
}

int ByteValue(const QString& iDigits)
{
    const int value = Number(iDigits);
    if (value > 255)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: %1").arg(value));
    return value;
}

qint64 Now()
{
    return static_cast<qint64>(TickCount64());
}

} // namespace

// ---- TArtDMXUniverse ----

TArtDMXUniverse::TArtDMXUniverse(int iIndex)
    : Index(iIndex)
{
    Packet.UniverseLow = static_cast<std::uint8_t>(iIndex & 0xFF);
    Packet.UniverseHigh = static_cast<std::uint8_t>((iIndex >> 8) & 0x7F);
}

void TArtDMXUniverse::AddFade(int iChannel, int iFromValue, int iToValue, qint64 iPeriod, qint64 iNow)
{
    TDMXFadeInfo fade;
    fade.FromValue = static_cast<std::uint8_t>(std::clamp(iFromValue, 0, 255));
    fade.ToValue = static_cast<std::uint8_t>(std::clamp(iToValue, 0, 255));
    fade.FromTS = iNow;
    fade.ToTS = iNow + iPeriod;
    Fades[iChannel] = fade;
}

QByteArray TArtDMXUniverse::PacketBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(&Packet), sizeof(Packet));
}

void TArtDMXUniverse::AdvanceSequence()
{
    Packet.Sequence = Packet.Sequence >= 255 ? 1 : Packet.Sequence + 1;
}

std::uint8_t FadeValueAt(const TDMXFadeInfo& iFade, qint64 iNow)
{
    if (iNow >= iFade.ToTS)
        return iFade.ToValue;
    const qint64 total = iFade.ToTS - iFade.FromTS;
    const qint64 elapsed = iNow - iFade.FromTS;
    const qint64 span = static_cast<qint64>(iFade.ToValue) - iFade.FromValue;
    const double step = std::nearbyint(static_cast<double>(span * elapsed) / static_cast<double>(total));
    return static_cast<std::uint8_t>(std::clamp(iFade.FromValue + static_cast<qint64>(step), qint64(0), qint64(255)));
}

std::optional<TArtNetCommand> ParseArtNetCommand(const QString& iText)
{
    static const QRegularExpression set(QStringLiteral("^SET\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)$"));
    static const QRegularExpression fade(
        QStringLiteral("^FADE\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)$"));
    TArtNetCommand command;
    // \d would take other scripts' digits too; only ASCII digits are numbers here.
    static const QRegularExpression ascii(QStringLiteral("^[\\x00-\\x7F]*$"));
    if (!ascii.match(iText).hasMatch())
        return std::nullopt;
    if (const QRegularExpressionMatch match = set.match(iText); match.hasMatch()) {
        command.Kind = TArtNetCommand::ckSet;
        command.Universe = Number(match.captured(1));
        command.Channel = Number(match.captured(2));
        command.Value = ByteValue(match.captured(3));
        return command;
    }
    if (const QRegularExpressionMatch match = fade.match(iText); match.hasMatch()) {
        command.Kind = TArtNetCommand::ckFade;
        command.Universe = Number(match.captured(1));
        command.Channel = Number(match.captured(2));
        command.Value = ByteValue(match.captured(3));
        command.ToValue = ByteValue(match.captured(4));
        command.Period = Number(match.captured(5));
        return command;
    }
    return std::nullopt;
}

// ---- TArtNetDMXRemote ----

KV_DEFINE_CLASS(TArtNetDMXRemote, [](TClassInfoBuilder<TArtNetDMXRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ArtNetDMX")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Generic")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Art-Net DMX")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Field("fBindIP", &TArtNetDMXRemote::fBindIP, PersistentStringAttribute(QStringLiteral("BindIP"), QString()));
    b.Field("fRemoteID", &TArtNetDMXRemote::fRemoteID,
            PersistentStringAttribute(QStringLiteral("RemoteID"), QStringLiteral("ARTNET")));
    b.Implements<IArtNetDMXRemote>();
})

TArtNetDMXRemote::TArtNetDMXRemote(IInstanceData* iInstance)
    : TBaseNetworkClientRemote(iInstance)
{
}

TArtNetDMXRemote::~TArtNetDMXRemote() = default;

void TArtNetDMXRemote::AfterConstruction()
{
    TBaseNetworkClientRemote::AfterConstruction();
    // Command texts arrive as the controller's MSG_EXECUTE.
    if (TMessageQueue* queue = MessageQueue())
        queue->BeginObserve(Query<IObservable>(Instance()->GetRemoteController()).Get());
}

void TArtNetDMXRemote::SetDefaults()
{
    TBaseNetworkClientRemote::SetDefaults();
    // No destination until one is configured.
    fHost.clear();
    fPort = 6454;
}

int TArtNetDMXRemote::GetChannelValue(int iUniverse, int iChannel) const
{
    return RunInRead([&] {
        const auto universe = fUniverses.find(iUniverse);
        if (universe == fUniverses.end() || iChannel < 1 || iChannel > 512)
            return 0;
        return static_cast<int>(universe->second->Packet.DMXData[iChannel - 1]);
    });
}

void TArtNetDMXRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseNetworkClientRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE || fRemoteID.isEmpty())
        return;
    const QString text = iMessage.Data.value(0).toString();
    const QString prefix = fRemoteID + u' ';
    if (!text.startsWith(prefix))
        return;
    const std::optional<TArtNetCommand> command = ParseArtNetCommand(text.mid(prefix.size()).trimmed());
    if (!command)
        return;
    if (command->Kind == TArtNetCommand::ckSet)
        SetChannelValue(command->Universe, command->Channel, static_cast<std::uint8_t>(command->Value));
    else
        StartFade(command->Universe, command->Channel, static_cast<std::uint8_t>(command->Value),
                  static_cast<std::uint8_t>(command->ToValue), command->Period);
}

TArtDMXUniverse& TArtNetDMXRemote::Universe(int iUniverse)
{
    std::unique_ptr<TArtDMXUniverse>& universe = fUniverses[iUniverse];
    if (!universe)
        universe = std::make_unique<TArtDMXUniverse>(iUniverse);
    return *universe;
}

void TArtNetDMXRemote::SetChannelValue(int iUniverse, int iChannel, std::uint8_t iValue)
{
    if (iChannel < 1 || iChannel > 512)
        return;
    TArtDMXUniverse& universe = Universe(iUniverse);
    universe.Fades.erase(iChannel);
    universe.Packet.DMXData[iChannel - 1] = iValue;
    SendUniverse(iUniverse);
}

void TArtNetDMXRemote::StartFade(int iUniverse, int iChannel, std::uint8_t iFrom, std::uint8_t iTo, int iPeriod)
{
    if (iChannel < 1 || iChannel > 512 || !fFadeThread)
        return;
    Universe(iUniverse).AddFade(iChannel, iFrom, iTo, iPeriod, Now());
    fFadeThread->SignalEvent();
}

void TArtNetDMXRemote::SendUniverse(int iUniverse)
{
    // Only a running remote with a destination sends.
    if (!GetActive() || !GetEnabled() || fHost.isEmpty())
        return;
    const auto universe = fUniverses.find(iUniverse);
    if (universe == fUniverses.end())
        return;
    if (fPort < 0 || fPort > 65535)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: port %1").arg(fPort));
    fSender.Send(fHost, fPort, universe->second->PacketBytes());
    universe->second->AdvanceSequence();
}

void TArtNetDMXRemote::DoTicker(const QString& iName)
{
    TBaseNetworkClientRemote::DoTicker(iName);
    // The map keeps its keys in ascending order.
    for (const auto& [index, universe] : fUniverses)
        SendUniverse(index);
}

void TArtNetDMXRemote::DoTurnOn()
{
    TBaseNetworkClientRemote::DoTurnOn();
    fSender.SetBindAddress(fBindIP);
    fUniverses.clear();
    StartTicker(QStringLiteral("FLUSH"), 2000);
    fFadeThread = std::make_unique<TSimpleThread>(true, [this] { FadeThreadProc(); },
                                                  QStringLiteral("ArtDMX FadeThread"));
    fFadeThreadBody = fFadeThread.get();
    fFadeThread->Start();
}

void TArtNetDMXRemote::DoTurnOff()
{
    // The caller holds the object's lock: a pass waiting for it sees the
    // stop request within its next try and ends without it.
    if (fFadeThread) {
        fFadeThread->Terminate();
        fFadeThread.reset();
    }
    StopTicker(QStringLiteral("FLUSH"));
    TBaseNetworkClientRemote::DoTurnOff();
}

void TArtNetDMXRemote::FadeThreadProc()
{
    TSimpleThread& thread = *fFadeThreadBody;
    while (!thread.IsTerminated()) {
        const qint64 now = Now();
        bool pending = false;
        bool locked = false;
        while (!thread.IsTerminated() && !(locked = BeginUpdateWithTimeout(50))) {
        }
        if (!locked)
            break;
        {
            struct TEnd
            {
                TArtNetDMXRemote& Remote;
                ~TEnd() { Remote.EndUpdate(); }
            } end{*this};
            for (auto& [index, universe] : fUniverses) {
                bool changed = false;
                for (auto fade = universe->Fades.begin(); fade != universe->Fades.end();) {
                    std::uint8_t& channel = universe->Packet.DMXData[fade->first - 1];
                    const std::uint8_t value = FadeValueAt(fade->second, now);
                    if (value != channel) {
                        channel = value;
                        changed = true;
                    }
                    if (value == fade->second.ToValue) {
                        fade = universe->Fades.erase(fade);
                    } else {
                        pending = true;
                        ++fade;
                    }
                }
                if (changed) {
                    try {
                        SendUniverse(index);
                    } catch (const Exception&) {
                        // The next pass or flush tries again.
                    }
                }
            }
        }
        thread.WaitForEvent(pending ? 10 : 1000);
    }
}
