#pragma once

// What the mass edit's audio operations are checked against: sox makes the
// tones, ffprobe, sox's silence effect and ffmpeg's EBU R128 filter measure
// them independently of our own audio layer.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The program's output, or "failed: " and its output.
inline QString RunTool(const QString& iProgram, const QStringList& iArguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(iProgram, iArguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAll());
    return QString::fromUtf8(process.readAll());
}

// The first capture of iPattern as a number; -999 without a match.
inline double Number(const QString& iText, const QString& iPattern)
{
    const QRegularExpressionMatch match = QRegularExpression(iPattern).match(iText);
    return match.hasMatch() ? match.captured(1).toDouble() : -999.0;
}

// A 1 kHz stereo tone of iSeconds between iLead and iTrail seconds of silence; sox's output.
inline QString MakeSilencePaddedTone(const QString& iFile, double iLead, double iSeconds, double iTrail, double iGain)
{
    return RunTool(QStringLiteral("sox"),
                   {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", iFile, "synth", QString::number(iSeconds), "sine",
                    "1000", "gain", QString::number(iGain), "pad", QString::number(iLead), QString::number(iTrail)});
}

inline double ProbedDuration(const QString& iFile)
{
    return RunTool(QStringLiteral("ffprobe"),
                   {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", iFile})
        .toDouble();
}

// Where sox's silence effect finds the sound begin: the length it cuts from the front.
inline double SoxSoundStart(const QString& iFile, const QString& iScratch)
{
    RunTool(QStringLiteral("sox"), {iFile, iScratch, "silence", "1", "0.01", "1%"});
    return RunTool(QStringLiteral("soxi"), {"-D", iFile}).toDouble() -
           RunTool(QStringLiteral("soxi"), {"-D", iScratch}).toDouble();
}

// Where it finds the sound end: the length left when the front is kept and
// the trailing silence cut (sox cuts trailing silence on the reversed file).
inline double SoxSoundEnd(const QString& iFile, const QString& iScratch)
{
    RunTool(QStringLiteral("sox"), {iFile, iScratch, "reverse", "silence", "1", "0.01", "1%", "reverse"});
    return RunTool(QStringLiteral("soxi"), {"-D", iScratch}).toDouble();
}

struct TLoudnessReading
{
    double Integrated = -999.0;
    double TruePeak = -999.0;
};

// ffmpeg's EBU R128 summary: integrated loudness (LUFS) and true peak (dBFS).
inline TLoudnessReading FFmpegLoudness(const QString& iFile)
{
    const QString report = RunTool(QStringLiteral("ffmpeg"), {"-nostats", "-hide_banner", "-i", iFile, "-af",
                                                             "ebur128=peak=true", "-f", "null", "-"});
    const QString summary = report.mid(report.lastIndexOf(QStringLiteral("Summary:")));
    return {Number(summary, QStringLiteral(R"(I:\s+(-?[\d.]+) LUFS)")),
            Number(summary, QStringLiteral(R"(Peak:\s+(-?[\d.]+) dBFS)"))};
}
