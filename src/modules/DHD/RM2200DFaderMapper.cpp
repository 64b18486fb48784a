/*
 * Translates console messages into playout command strings, using a table that remembers the last
 * source and status of each fader. Handle stores a reported audio source without giving commands,
 * and passes fader statuses to FaderStatus and buttons to Button. FaderStatus compares the new
 * status with the stored one and uses Matches to find the players, cartwall and voice-tracking
 * channels concerned. Messages must arrive in console order, since a source affects only the
 * statuses after it.
 */
#include "modules/DHD/RM2200DFaderMapper.h"

namespace {

// The first index is the channel's position in VTConfig, the second 0 for fader off and 1 for on.
const char* const cVTCommands[3][2] = {
    {"VT PLAYER A STOP", "VT PLAYER A START"},
    {"VT PLAYER B STOP", "VT PLAYER B START"},
    {"VT RECORD STOP", "VT RECORD START"},
};

// "NOVT " for a player on the fader or the audio source of a voice-tracking channel.
QString VTPrefix(const TRM2200DPlayerConfig& iPlayer, const TRM2200DRemoteConfigData& iConfig)
{
    // Compares the two assignments with each other, not with the fader that moved. The tests for 0
    // and -1 keep a player and a channel that are both unassigned from matching.
    for (const TRM2200DVTConfig& vt : iConfig.VTConfig) {
        if ((iPlayer.Fader != 0 && iPlayer.Fader == vt.Fader) || (iPlayer.AudioID != -1 && iPlayer.AudioID == vt.AudioID))
            return QStringLiteral("NOVT ");
    }
    return {};
}

} // namespace

QStringList TRM2200DFaderMapper::Handle(const TRM2200DMessage& iMessage, const TRM2200DRemoteConfigData& iConfig,
                                        const TPlayoutConfig& iPlayout)
{
    switch (iMessage.Kind) {
    case rmkAudioSource: {
        // Takes effect with the fader's next status.
        TFaderState& fader = fFaders[std::size_t(iMessage.Fader - 1)];
        fader.AudioID = iMessage.AudioID;
        fader.Reported = true;
        return {};
    }
    case rmkFaderStatus:
        return FaderStatus(iMessage.Fader, iMessage.Status, iMessage.SecondWord, iConfig, iPlayout);
    case rmkButton:
        return Button(iMessage.Button, iMessage.Pressed, iConfig, iPlayout);
    default:
        return {};
    }
}

bool TRM2200DFaderMapper::Matches(int iFader, qint32 iElementFader, qint32 iElementAudioID) const
{
    // A fixed fader matches even before any source was reported. iFader is at least 1, so an
    // unassigned 0 never matches.
    if (iElementFader == iFader)
        return true;
    const TFaderState& fader = fFaders[std::size_t(iFader - 1)];
    return iElementAudioID != -1 && fader.Reported && iElementAudioID == fader.AudioID;
}

QStringList TRM2200DFaderMapper::FaderStatus(int iFader, quint16 iStatus, quint16 iSecondWord,
                                             const TRM2200DRemoteConfigData& iConfig, const TPlayoutConfig& iPlayout)
{
    TFaderState& fader = fFaders[std::size_t(iFader - 1)];
    // XOR leaves the bits that differ: from 0x4000 to 0x5000 it gives 0x1000, so only PFL changed.
    // Both tests must run before the stored status is overwritten.
    const bool onChanged = ((fader.Status ^ iStatus) & cRM2200DFaderOn) != 0;
    const bool pflChanged = ((fader.Status ^ iStatus) & cRM2200DPFLOn) != 0;
    fader.Status = iStatus;
    fader.SecondWord = iSecondWord;
    // Repeated statuses and changes in other bits are stored but give no commands.
    if (!onChanged && !pflChanged)
        return {};
    const bool on = (iStatus & cRM2200DFaderOn) != 0;
    const bool pfl = (iStatus & cRM2200DPFLOn) != 0;
    QStringList commands;
    iConfig.PlayerConfig.ForEach(iPlayout, [&](int iPlaylist, int iPlayer, const TRM2200DPlayerConfig& iElement) {
        if (!Matches(iFader, iElement.Fader, iElement.AudioID))
            return;
        // Indexes count from 0, commands from 1: playlist 0, player 1 becomes "PLAYER 1-2 ".
        const QString player = VTPrefix(iElement, iConfig) +
                               QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
        // The pause option matters only when the fader goes off. If both bits changed, the player
        // gets the on/off command before the PFL one.
        if (onChanged) {
            commands.append(player + (on                                         ? QStringLiteral("START")
                                      : iElement.Options.Contains(rmpoUsePause) ? QStringLiteral("PAUSE/STOP")
                                                                                 : QStringLiteral("STOP")));
        }
        // Whatever the player's PFL option says.
        if (pflChanged)
            commands.append(player + (pfl ? QStringLiteral("PFL ON") : QStringLiteral("PFL OFF")));
    });
    const TRM2200DCartwallConfig& cartwall = iConfig.CartwallConfig;
    if (Matches(iFader, cartwall.Fader, cartwall.AudioID)) {
        if (onChanged)
            commands.append(on ? QStringLiteral("CARTWALL MODE ON AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
        if (pflChanged)
            commands.append(pfl ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
    }
    // Voice-tracking channels follow the on bit alone; a PFL change gives them nothing.
    if (onChanged) {
        for (int channel = 0; channel < 3; ++channel) {
            const TRM2200DVTConfig& vt = iConfig.VTConfig[std::size_t(channel)];
            if (Matches(iFader, vt.Fader, vt.AudioID))
                commands.append(QString::fromLatin1(cVTCommands[channel][on ? 1 : 0]));
        }
    }
    return commands;
}

QStringList TRM2200DFaderMapper::Button(int iButton, bool iPressed, const TRM2200DRemoteConfigData& iConfig,
                                        const TPlayoutConfig& iPlayout)
{
    QStringList commands;
    // Indexed by the button number itself, without subtracting 1; the second index is 0 for
    // release and 1 for press.
    const QString& command = iConfig.ButtonCommands[std::size_t(iButton)][iPressed ? 1 : 0];
    if (!command.isEmpty())
        commands.append(command);
    // Several cart players may share a button, and they add to the button's own command rather
    // than replace it. A start button of 0 matches none.
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(iPlayout); ++cart) {
        const TRM2200DCartPlayerConfig& player = iConfig.CartPlayerConfig[std::size_t(cart - 1)];
        if (player.StartButton != iButton)
            continue;
        // A tally contact follows the button, with START on press and STOP on release; other types
        // give one CLICK on press and nothing on release.
        if (player.StartLogicType == ltTally)
            commands.append(QStringLiteral("CARTWALL %1 %2").arg(cart).arg(iPressed ? QStringLiteral("START") : QStringLiteral("STOP")));
        else if (iPressed)
            commands.append(QStringLiteral("CARTWALL %1 CLICK").arg(cart));
    }
    return commands;
}
