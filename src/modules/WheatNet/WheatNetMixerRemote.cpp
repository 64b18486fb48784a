/*
 * Turns a mixer's on and cue events into configured commands. CaptureRunSettings copies the edited
 * settings into fRunConfig, from which DoAfterConnect derives the subscriptions and DoReceive
 * looks up commands. SubscriptionLines and CommandForLine are static and work only on their
 * arguments, so they need no connection; the callers here hold fRunLock or pass a copy. Storage
 * uses one key per input and command.
 */
#include "modules/WheatNet/WheatNetMixerRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Network/LineNumbers.h"

#include <QRegularExpression>

KV_DEFINE_CLASS(TWheatNetMixerRemote, [](TClassInfoBuilder<TWheatNetMixerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("WheatNetMixer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Wheatstone")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("WheatNet-IP Mixer")));
    b.Implements<IWheatNetMixerRemote>();
})

namespace {

// Loading and storing both go through this list, so a command missing here would be neither saved
// nor read.
constexpr TWheatstoneInputCommand cCommands[] = {icChannelOn, icChannelOff, icCueOn, icCueOff};

// The key is "Input", the input's number and the command's key text, so the enumeration's key
// names are part of the stored format.
QString InputKey(int iInput, TWheatstoneInputCommand iCommand)
{
    return QStringLiteral("Input%1%2").arg(iInput).arg(TEnum<TWheatstoneInputCommand>::ToKey(iCommand));
}

} // namespace

TWheatNetMixerRemote::TWheatNetMixerRemote(IInstanceData* iInstance)
    : TBaseWheatNetRemote(iInstance)
{
}

TWheatNetMixerRemote::~TWheatNetMixerRemote() = default;

void TWheatNetMixerRemote::SetDefaults()
{
    TBaseWheatNetRemote::SetDefaults();
    fPort = 55777;
}

TWheatNetMixerRemoteConfigData TWheatNetMixerRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TWheatNetMixerRemote::SetConfigData(const TWheatNetMixerRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TWheatNetMixerRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseWheatNetRemote::DoGetConfig();
    for (int input = 1; input <= WHEATSTONE_MIXER_MAX_INPUT; ++input)
        for (const TWheatstoneInputCommand command : cCommands)
            if (!fConfigData.Command(input, command).isEmpty())
                config->WriteString(InputKey(input, command), fConfigData.Command(input, command));
    return config;
}

void TWheatNetMixerRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseWheatNetRemote::DoSetConfig(iConfig);
    // Each entry is assigned, so a key that is absent clears the old command.
    for (int input = 1; input <= WHEATSTONE_MIXER_MAX_INPUT; ++input)
        for (const TWheatstoneInputCommand command : cCommands)
            fConfigData.Command(input, command) = iConfig->ReadString(InputKey(input, command), QString());
}

void TWheatNetMixerRemote::CaptureRunSettings()
{
    TBaseWheatNetRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

// On and off share one subscription, as do the two cue commands. With only icCueOff set for input
// 3 the result is the single line "<INPUTSUBSCRIBE:3|CUE:1>"; an input without commands adds
// nothing.
QStringList TWheatNetMixerRemote::SubscriptionLines(const TWheatNetMixerRemoteConfigData& iConfig)
{
    QStringList lines;
    for (int input = 1; input <= WHEATSTONE_MIXER_MAX_INPUT; ++input) {
        if (!iConfig.Command(input, icChannelOn).isEmpty() || !iConfig.Command(input, icChannelOff).isEmpty())
            lines.append(QStringLiteral("<INPUTSUBSCRIBE:%1|ON:1>").arg(input));
        if (!iConfig.Command(input, icCueOn).isEmpty() || !iConfig.Command(input, icCueOff).isEmpty())
            lines.append(QStringLiteral("<INPUTSUBSCRIBE:%1|CUE:1>").arg(input));
    }
    return lines;
}

// "<INPUT_EVENT:5|CUE:0>" captures 5, CUE and 0 and returns the icCueOff command of input 5. An
// empty result can mean no match, an unknown function or simply no command set. oWarning is left
// untouched unless the number cannot be read, so the caller starts with an empty string.
QString TWheatNetMixerRemote::CommandForLine(const QString& iLine, const TWheatNetMixerRemoteConfigData& iConfig,
                                             QString* oWarning)
{
    static const QRegularExpression cEvent(QStringLiteral("^<INPUT_EVENT:(\\d+)\\|(\\S+):(\\d)>$"));
    const QRegularExpressionMatch match = cEvent.match(iLine);
    if (!match.hasMatch())
        return {};
    const std::optional<int> number = LineNumber(match.capturedView(1));
    if (!number) {
        if (oWarning)
            *oWarning = NumberOutOfRange(match.capturedView(1), iLine);
        return {};
    }
    const int input = *number;
    // Keeps input - 1 inside the array; numbers such as 0 or 65 are dropped without a warning.
    if (input < 1 || input > WHEATSTONE_MIXER_MAX_INPUT)
        return {};
    const QString function = match.captured(2);
    const QString value = match.captured(3);
    if (function == u"ON" && value == u"1")
        return iConfig.Command(input, icChannelOn);
    if (function == u"ON" && value == u"0")
        return iConfig.Command(input, icChannelOff);
    if (function == u"CUE" && value == u"1")
        return iConfig.Command(input, icCueOn);
    if (function == u"CUE" && value == u"0")
        return iConfig.Command(input, icCueOff);
    return {};
}

void TWheatNetMixerRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseWheatNetRemote::DoAfterConnect(iSender);
    TWheatNetMixerRemoteConfigData config;
    {
        // Copied so that the lock is not held while the lines are written.
        std::lock_guard lock(fRunLock);
        config = fRunConfig;
    }
    for (const QString& line : SubscriptionLines(config))
        WriteLine(line);
}

void TWheatNetMixerRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    for (const QByteArray& line : ReadLines(iSender)) {
        QString command;
        QString warning;
        {
            // Matching and lookup need fRunConfig and stay under the lock; the command itself runs
            // below, after its release.
            std::lock_guard lock(fRunLock);
            command = CommandForLine(QString::fromUtf8(line), fRunConfig, &warning);
        }
        if (!warning.isEmpty())
            DoClientLog(iSender, llWarning, warning);
        // The controller is asked for only when there is a command, and without a controller the
        // command is dropped.
        IRemoteController* controller = command.isEmpty() ? nullptr : Instance()->GetRemoteController();
        if (controller)
            controller->ExecuteCommand(command);
    }
}
