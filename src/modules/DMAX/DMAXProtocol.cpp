/*
 * Cuts the console's byte stream into frames and turns each frame into the commands to run.
 * TDMAXFrameReader keeps incomplete data between calls; TDMAXConsoleState compares each frame with
 * the state it stored from earlier ones. Apart from the OPT keys, commands are looked up by the
 * input channel routed to a fader, so the 'M' frames decide which command a later frame picks.
 * Neither class locks anything: callers have to serialise access.
 */
#include "modules/DMAX/DMAXProtocol.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr char cSTX = 0x02;
constexpr char cETX = 0x03;

// The data length of a known command, -1 for an unknown one; "!" is
// counted from its first data byte by the caller.
int DataLength(quint8 iCommand)
{
    switch (iCommand) {
    case 0x01:
        return 6;
    case '3':
    case 'I':
    case 'K':
    case '_':
        return 5;
    case '?':
        return 1;
    case 'M':
        return 2;
    default:
        return -1;
    }
}

quint8 At(const QByteArray& iBytes, qsizetype iIndex)
{
    return static_cast<quint8>(iBytes.at(iIndex));
}

// The big-endian value at iPosition and the one after, counted from 1 at
// the command byte.
quint16 Word(const QByteArray& iFrame, int iPosition)
{
    // Position 3 reads indexes 2 and 3, so the frame needs at least 4 bytes. The bytes 0x08 0x01
    // give 0x0801, which as a mask means faders 12 and 1.
    return quint16(At(iFrame, iPosition - 1) << 8 | At(iFrame, iPosition));
}

bool IsFader(int iFader)
{
    return iFader >= 1 && iFader <= cDMAXFaderCount;
}

void AddCommand(QStringList& ioResult, const QString& iCommand)
{
    if (!iCommand.isEmpty())
        ioResult.append(iCommand);
}

} // namespace

// ---- TDMAXFrameReader ----

QList<QByteArray> TDMAXFrameReader::Feed(const QByteArray& iData)
{
    QList<QByteArray> frames;
    fBuffer.append(iData);
    while (fBuffer.contains(cETX)) {
        const qsizetype start = fBuffer.indexOf(cSTX);
        if (start < 0) {
            fBuffer.clear();
            break;
        }
        fBuffer.remove(0, start);
        if (fBuffer.size() < 2)
            break;
        int length = DataLength(At(fBuffer, 1));
        if (At(fBuffer, 1) == '!') {
            if (fBuffer.size() < 3)
                break;
            length = std::popcount(unsigned(At(fBuffer, 2)));
        }
        qsizetype end = -1;
        if (length >= 0) {
            // The ETX already seen may be data, so a known command waits for its full length. In
            // 02 'M' 01 03 03 the first 03 is input channel 3; length 2 puts the real ETX at index
            // 4.
            if (fBuffer.size() < length + 3)
                break;
            end = fBuffer.at(length + 2) == cETX ? length + 2 : -1;
        }
        if (end < 0)
            end = fBuffer.indexOf(cETX, 1);
        if (end < 0)
            break; // the ETX seen was the STX's own position: wait for more
        frames.append(fBuffer.mid(1, end - 1));
        fBuffer.remove(0, end + 1);
    }
    // Checked after all complete frames are taken out, so a large chunk of valid frames loses
    // nothing.
    if (fBuffer.size() > cMaxBuffered)
        fBuffer.clear();
    return frames;
}

// ---- TDMAXConsoleState ----

QString TDMAXConsoleState::ExpandVolume(const QString& iTemplate, int iVolume)
{
    // The logarithm of 0 is minus infinity, so a closed fader is given -200 dB. 12288 gives 0.00
    // and 6144 gives -6.02.
    const double db = iVolume == 0 ? -200.0 : 20.0 * std::log10(double(iVolume) / cDMAXUnityVolume);
    QString result = iTemplate;
    result.replace(QStringLiteral("$VALUE"), QString::number(iVolume));
    result.replace(QStringLiteral("$DB"), QString::number(db, 'f', 2));
    return result;
}

int TDMAXConsoleState::ChannelOfFader(int iFader) const
{
    return IsFader(iFader) ? fInputRouter[std::size_t(iFader - 1)] : 0;
}

int TDMAXConsoleState::FaderOfChannel(int iChannel) const
{
    // When several faders carry the channel, the lowest one is returned.
    for (int fader = 1; fader <= cDMAXFaderCount; ++fader)
        if (fInputRouter[std::size_t(fader - 1)] == iChannel)
            return fader;
    return 0;
}

quint16 TDMAXConsoleState::GoMask() const
{
    quint16 mask = 0;
    for (int fader = 1; fader <= cDMAXFaderCount; ++fader)
        if (fGoStatus[std::size_t(fader - 1)])
            mask |= quint16(1u << (fader - 1));
    return mask;
}

// Appends a command for each fader whose bit differs from ioStates and stores the new state there.
// Mask 0x0005 after 0x0001 gives one command, for fader 3 switched on; bits above fader 12 are
// ignored.
void TDMAXConsoleState::Masked(quint16 iMask, std::array<bool, cDMAXFaderCount>& ioStates, TDMAXKey iKey,
                               const TDMAXCommands& iCommands, QStringList& ioResult) const
{
    for (int fader = 1; fader <= cDMAXFaderCount; ++fader) {
        const bool on = iMask & (1u << (fader - 1));
        bool& state = ioStates[std::size_t(fader - 1)];
        if (state == on)
            continue;
        state = on;
        AddCommand(ioResult, iCommands.Command(iKey, ChannelOfFader(fader), on));
    }
}

QStringList TDMAXConsoleState::Handle(const QByteArray& iFrame, const TDMAXCommands& iCommands)
{
    QStringList result;
    if (iFrame.isEmpty())
        return result;
    const auto size = iFrame.size();
    switch (At(iFrame, 0)) {
    case 'M':
        // Routing runs no command itself. If fader 2 moves from channel 5 to 7 while it is on, its
        // next Off command is that of channel 7.
        if (size >= 3 && IsFader(At(iFrame, 1)))
            fInputRouter[std::size_t(At(iFrame, 1) - 1)] = At(iFrame, 2);
        break;
    case 'K':
        if (size >= 4) {
            const quint16 mask = Word(iFrame, 3);
            for (int fader = 1; fader <= cDMAXFaderCount; ++fader) {
                const bool on = mask & (1u << (fader - 1));
                bool& state = fGoStatus[std::size_t(fader - 1)];
                if (state == on)
                    continue;
                state = on;
                // A fader counts as started only with GO on and its volume above 0. GO at volume 0
                // is just stored; the On command follows when a volume frame opens the fader, and
                // the Off command when either of the two ends.
                if (fVolume[std::size_t(fader - 1)] != 0)
                    AddCommand(result, iCommands.Command(dkFader, ChannelOfFader(fader), on));
            }
        }
        break;
    case 0x01:
        if (size >= 7 && IsFader(At(iFrame, 2))) {
            const int fader = At(iFrame, 2);
            // The larger of the two volume words counts, so the fader is closed only when both are
            // 0.
            const quint16 volume = std::max(Word(iFrame, 4), Word(iFrame, 6));
            quint16& stored = fVolume[std::size_t(fader - 1)];
            if (volume != stored) {
                const bool go = fGoStatus[std::size_t(fader - 1)];
                if (volume > 0 && stored == 0 && go)
                    AddCommand(result, iCommands.Command(dkFader, ChannelOfFader(fader), true));
                else if (volume == 0 && stored > 0 && go)
                    AddCommand(result, iCommands.Command(dkFader, ChannelOfFader(fader), false));
                // Stored after the tests above, which need the old volume to see the fader open or
                // close.
                stored = volume;
            }
            // Runs for every valid volume frame, even with an unchanged volume, and after the On
            // or Off command.
            const QString& volumeTemplate = iCommands.VolumeCommands[std::size_t(ChannelOfFader(fader))];
            if (!volumeTemplate.isEmpty())
                result.append(ExpandVolume(volumeTemplate, volume));
        }
        break;
    case '3':
        if (size >= 4 && At(iFrame, 1) == 0x01)
            Masked(Word(iFrame, 3), fPFLStatus, dkPFL, iCommands, result);
        break;
    case 'I':
        if (size >= 4)
            Masked(Word(iFrame, 3), fNextStatus, dkNext, iCommands, result);
        break;
    case '_':
        if (size >= 4) {
            // Sixteen bits: OPT 17 .. 32 never change.
            const quint16 mask = Word(iFrame, 3);
            for (int opt = 1; opt <= cDMAXOPTCount; ++opt) {
                const bool on = opt <= 16 && (mask & (1u << (opt - 1)));
                bool& state = fOPTStatus[std::size_t(opt - 1)];
                if (state == on)
                    continue;
                state = on;
                // Here the number is that of the OPT key, not an input channel.
                AddCommand(result, iCommands.Command(dkOPT, opt, on));
            }
        }
        break;
    default:
        break;
    }
    return result;
}
