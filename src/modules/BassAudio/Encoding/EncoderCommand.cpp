/*
 * Turns encoder settings plus a stream's rate and channel count into a program's argument list or
 * a choice of WAV form, and converts float samples to the 16-bit form. Each argument list is built
 * word by word with the program first, so it can be started without a shell. The user's options
 * are split once and go in before the output name, or make up the whole list for the custom
 * formats. No state is kept between calls.
 */
#include "modules/BassAudio/Encoding/EncoderCommand.h"

#include "Foundation/Exceptions.h"

#include <QProcess>

#include <cmath>

namespace {

// The result may hold more than the value of -m: "s -a" becomes the two arguments "s" and "-a"
// when the caller splits it, so it must not be appended unsplit.
QString LameMode(TEncoderStereoMode iMode, quint32 iChannels, const char* iProgram)
{
    // One channel leaves nothing to choose, so iMode is ignored here.
    if (iChannels == 1)
        return QStringLiteral("m");
    if (iChannels != 2)
        throw Exception(QStringLiteral("Invalid channel count %1 for %2").arg(iChannels).arg(QLatin1String(iProgram)));
    const bool twoLame = QLatin1String(iProgram) == QLatin1String("TwoLAME");
    switch (iMode) {
    case esmMono:
        return QStringLiteral("s -a");
    case esmStereo:
        return QStringLiteral("j");
    case esmLRStereo:
        return QStringLiteral("s");
    case esmMSStereo:
        // The one mode where the programs differ: TwoLAME gets the same "s" as for esmLRStereo.
        return twoLame ? QStringLiteral("s") : QStringLiteral("f");
    case esmDualMono:
        return QStringLiteral("d");
    }
    return QStringLiteral("j");
}

QStringList Split(const QString& iText)
{
    return QProcess::splitCommand(iText);
}

} // namespace

QString KiloHertz(quint32 iRate)
{
    // Ten significant digits without trailing zeros: 11025 gives "11.025", 48000 gives "48".
    return QString::number(double(iRate) / 1000.0, 'g', 10);
}

TEncoderCommand BuildEncoderCommand(const TEncoderCommandSettings& iSettings, quint32 iRate, quint32 iChannels,
                                    const QString& iOutput)
{
    TEncoderCommand command;
    QStringList& a = command.Arguments;
    const QString rate = QString::number(iRate);
    const QString channels = QString::number(iChannels);
    const QString bitrate = QString::number(iSettings.Bitrate);
    const QStringList options = Split(iSettings.Options);
    switch (iSettings.Format) {
    case effMP3:
        // Raw input has no header, so width and rate are spelled out. The 16 must agree with
        // Raw16, the default Input that this and the other named program formats keep.
        a << QStringLiteral("lame") << QStringLiteral("-m") << Split(LameMode(iSettings.Mode, iChannels, "LAME"))
          << QStringLiteral("-r") << QStringLiteral("--bitwidth") << QStringLiteral("16") << QStringLiteral("-s")
          << KiloHertz(iRate) << QStringLiteral("-b") << bitrate << options << QStringLiteral("-") << iOutput;
        break;
    case effMP2:
        a << QStringLiteral("twolame") << QStringLiteral("-r") << QStringLiteral("--samplesize") << QStringLiteral("16")
          << QStringLiteral("-s") << rate << QStringLiteral("-N") << channels << QStringLiteral("-m")
          << Split(LameMode(iSettings.Mode, iChannels, "TwoLAME")) << QStringLiteral("-b") << bitrate << options
          << QStringLiteral("-") << iOutput;
        break;
    case effOgg:
        a << QStringLiteral("oggenc");
        if (iSettings.Mode == esmMono)
            a << QStringLiteral("--downmix");
        a << QStringLiteral("-r") << QStringLiteral("-C") << channels << QStringLiteral("-R") << rate
          << QStringLiteral("-b") << bitrate << options << QStringLiteral("-o") << iOutput << QStringLiteral("-");
        break;
    case effOpus:
        a << QStringLiteral("opusenc") << QStringLiteral("--raw") << QStringLiteral("--raw-bits") << QStringLiteral("16")
          << QStringLiteral("--raw-rate") << rate << QStringLiteral("--raw-chan") << channels
          << QStringLiteral("--bitrate") << bitrate;
        if (iSettings.Mode == esmMono)
            a << QStringLiteral("--downmix-mono");
        a << options << QStringLiteral("-") << iOutput;
        break;
    case effFLAC:
        a << QStringLiteral("flac") << QStringLiteral("--force-raw-format") << QStringLiteral("--endian=little")
          << QStringLiteral("--sign=signed") << (QStringLiteral("--channels=") + channels)
          << QStringLiteral("--bps=16") << (QStringLiteral("--sample-rate=") + rate) << options
          << QStringLiteral("--ogg") << QStringLiteral("-o") << iOutput << QStringLiteral("-");
        break;
    case effWAV16:
    case effWAV16RF64:
        // Arguments stays empty, and bitrate, mode and options have no effect on the WAV formats.
        command.Input = TEncoderFeed::Wav16;
        command.RF64 = iSettings.Format == effWAV16RF64;
        break;
    case effWAV32:
    case effWAV32RF64:
        command.Input = TEncoderFeed::Wav32;
        command.RF64 = iSettings.Format == effWAV32RF64;
        break;
    case effCustom:
    // The first word of the options is the program itself; empty options leave Arguments empty,
    // which TEncoderProcess refuses.
    case effCustom32:
        // Replaced after splitting, so a name with blanks or quotes stays one argument.
        for (QString argument : options) {
            // The name last, so its own text is never taken for a placeholder.
            argument.replace(QLatin1String("$SAMPLERATE"), rate);
            argument.replace(QLatin1String("$CHANNELS"), channels);
            argument.replace(QLatin1String("$FILENAME"), iOutput);
            a << argument;
        }
        command.Input = iSettings.Format == effCustom32 ? TEncoderFeed::Raw32 : TEncoderFeed::Raw16;
        break;
    default:
        throw Exception(QStringLiteral("Unhandled format"));
    }
    return command;
}

void FloatToPcm16(const float* iSamples, size_t iCount, std::vector<qint16>& oSamples)
{
    oSamples.resize(iCount);
    for (size_t i = 0; i < iCount; ++i) {
        // NaN would fail both limit tests below and reach the int cast, so it becomes silence.
        const float sample = std::isnan(iSamples[i]) ? 0.0f : iSamples[i];
        const float scaled = std::nearbyint(sample * 32768.0f);
        // 1.0 scales to 32768, one more than qint16 holds, and is clipped to 32767; -1.0 gives
        // exactly -32768 and 0.5 gives 16384. The limits come before the cast because converting
        // an out-of-range float to int is undefined.
        oSamples[i] = qint16(scaled >= 32767.0f ? 32767 : scaled <= -32768.0f ? -32768 : int(scaled));
    }
}
