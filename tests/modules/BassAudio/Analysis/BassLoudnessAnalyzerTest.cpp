/*
 * Compares the loudness analyser's results with levels that follow from the generated signal or
 * that ffmpeg measures on the same file. Analyze opens a file through a playlist item, as the
 * analyser takes file data and not a path, and returns the filled result. The tests cover
 * loudness, sample peak and true peak, the tables of first and last positions by level, the values
 * left for silence, and a file that cannot be decoded.
 */
#include "modules/BassAudio/Analysis/BassLoudnessAnalyzer.h"

#include "Classes/ObjectTestSupport.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/AnalysisTestSupport.h"
#include "modules/BassAudio/BassErrors.h"

#include <QRegularExpression>

namespace {

// Float samples spare the signals the rounding to integers and keep silence at exact zeros.
const QStringList cFloatWav{QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                            QStringLiteral("32")};

// ffmpeg's ebur128 summary: integrated loudness, true peak and sample peak.
struct TReference
{
    // In LUFS; the two peaks are in dBFS.
    double Loudness = 0.0;
    double TruePeak = 0.0;
    double SamplePeak = 0.0;
};

// ffmpeg decodes the file, measures it in the filter and throws the output away through the null
// format. Its report goes to the error stream, which is why Errors is parsed and not the normal
// output.
TReference FfmpegReference(const QString& iPath)
{
    const TToolResult result = RunTool(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                                        iPath, QStringLiteral("-af"), QStringLiteral("ebur128=peak=true+sample"),
                                        QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    EXPECT_EQ(result.ExitCode, 0);
    const QString text = QString::fromUtf8(result.Errors);
    // The filter also logs running values while it measures, with labels like those of the
    // summary. Searching from the last heading on keeps these out.
    const QString summary = text.mid(text.lastIndexOf(QStringLiteral("Summary:")));
    TReference reference;
    // Returns the pattern's first group as a number. Without a match the expectation fails and the
    // value is 0; that would also happen for a silent file, whose peak ffmpeg prints as -inf.
    const auto number = [&](const QString& iPattern) {
        const QRegularExpressionMatch match =
            QRegularExpression(iPattern, QRegularExpression::DotMatchesEverythingOption).match(summary);
        EXPECT_TRUE(match.hasMatch()) << iPattern.toStdString() << summary.toStdString();
        return match.captured(1).toDouble();
    };
    reference.Loudness = number(QStringLiteral("I:\\s+(-?[\\d.]+) LUFS"));
    // Both peak sections have a line labelled Peak, so the pattern starts with the section's
    // heading to pick the right one.
    reference.TruePeak = number(QStringLiteral("True peak:\\s+Peak:\\s+(-?[\\d.]+) dBFS"));
    reference.SamplePeak = number(QStringLiteral("Sample peak:\\s+Peak:\\s+(-?[\\d.]+) dBFS"));
    return reference;
}

class BassLoudnessAnalyzerTest : public AnalysisTestBase
{
protected:
    TLoudnessInfo Analyze(const QString& iPath)
    {
        const TRef<TBassLoudnessAnalyzer> analyzer = MakeInstanceObject<TBassLoudnessAnalyzer>(&fInstance);
        const TRef<IFileData> data = NewItem(iPath)->CreateFileData(apAnalyze);
        TLoudnessInfo info;
        analyzer->AnalyzeFile(data.Get(), info, nullptr);
        return info;
    }
};

TEST_F(BassLoudnessAnalyzerTest, StereoSinesMeasureTheirLevelAsLoudness)
{
    // A 1 kHz sine alike in both channels has a loudness in LUFS equal to its peak in dBFS, so one
    // number serves both expectations.
    for (const int level : {-23, -33}) {
        const QString path = Sox(QStringLiteral("sine%1.wav").arg(-level),
                                 {QStringLiteral("synth"), QStringLiteral("20"), QStringLiteral("sine"),
                                  QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("%1dB").arg(level)},
                                 48000, 2, cFloatWav);
        const TLoudnessInfo info = Analyze(path);
        EXPECT_NEAR(info.Levels[ltLoudness], double(level), 0.1) << level;
        EXPECT_NEAR(info.Levels[ltPeak], double(level), 0.05) << level;
        EXPECT_NEAR(info.Duration, 20.0, 0.001);
    }
}

TEST_F(BassLoudnessAnalyzerTest, TruePeakAndSamplePeakMatchFfmpeg)
{
    // A quarter of the sample rate shifted by 45 degrees: every sample falls
    // 3 dB below the wave's crest.
    const QString path = Sox(QStringLiteral("isp.wav"),
                             {QStringLiteral("synth"), QStringLiteral("5"), QStringLiteral("sine"),
                              QStringLiteral("12000"), QStringLiteral("0"), QStringLiteral("12.5"),
                              QStringLiteral("vol"), QStringLiteral("0.5"), QStringLiteral("fade"),
                              QStringLiteral("h"), QStringLiteral("0.5"), QStringLiteral("5"), QStringLiteral("0.5")},
                             48000, 2, cFloatWav);
    const TLoudnessInfo info = Analyze(path);
    // The reference is measured on the very same file, so sox's own rounding and the fades affect
    // both sides alike.
    const TReference reference = FfmpegReference(path);
    EXPECT_NEAR(info.Levels[ltPeak], reference.SamplePeak, 0.1);
    EXPECT_NEAR(info.Levels[ltTruePeak], reference.TruePeak, 0.1);
    // The sine of 45 degrees is 0.707, so the samples lie 3.01 dB below the crest: about -9.03
    // against -6.02 dB at half volume. A true peak that was only the sample peak would fail here.
    EXPECT_GT(info.Levels[ltTruePeak], info.Levels[ltPeak] + 2.0);
    EXPECT_NEAR(info.Levels[ltLoudness], reference.Loudness, 0.1);
}

// Summed as a single channel, mono would measure 3 dB lower than the same signal on two channels.
// The analyser has to make up for that.
TEST_F(BassLoudnessAnalyzerTest, MonoMeasuresAsBothSidesAlike)
{
    const QStringList synth{QStringLiteral("synth"), QStringLiteral("10"), QStringLiteral("pinknoise"),
                            QStringLiteral("vol"), QStringLiteral("0.3")};
    const QString mono = Sox(QStringLiteral("mono.wav"), synth, 44100, 1, cFloatWav);
    const QString stereo = Path(QStringLiteral("stereo.wav"));
    // The stereo file is made from the mono one and not synthesised again, since a second run of
    // noise would have other samples.
    ASSERT_TOOL(QStringLiteral("sox"), {mono, QStringLiteral("-c"), QStringLiteral("2"), stereo});
    EXPECT_NEAR(Analyze(mono).Levels[ltLoudness], Analyze(stereo).Levels[ltLoudness], 0.01);
}

TEST_F(BassLoudnessAnalyzerTest, SquareWaveAndSilenceFillTheLevelTables)
{
    // 0.5 s of silence, then 2 s of a full-scale 100 Hz square.
    std::vector<float> samples(size_t(44100 * 5 / 2), 0.0f);
    // The sound starts at sample 22050, which is 0.5 s. The sign changes every 220 samples, so a
    // period has 440 samples, close to 100 Hz.
    for (size_t i = 22050; i < samples.size(); ++i)
        samples[i] = ((i - 22050) / 220) % 2 == 0 ? 1.0f : -1.0f;
    const QString square = Path(QStringLiteral("square.wav"));
    WriteFloatWav(square, 44100, 1, samples);
    const TLoudnessInfo info = Analyze(square);
    EXPECT_NEAR(info.Levels[ltPeak], 0.0, 0.01);
    // The index is the level in dB plus 100, so 100 stands for full scale. The last position is
    // the end of the last sample, hence 2.5 and not one sample less.
    EXPECT_NEAR(info.FirstSampleValuePosition[100], 0.5, 0.001);
    EXPECT_NEAR(info.LastSampleValuePosition[100], 2.5, 0.001);
    // -80 dB: only the square reaches it; -100 dB is level 0, which every sample reaches.
    EXPECT_NEAR(info.FirstSampleValuePosition[20], 0.5, 0.001);
    EXPECT_EQ(info.FirstSampleValuePosition[0], 0.0);

    const QString silence = Sox(QStringLiteral("silence.wav"),
                                {QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("3")}, 44100, 2,
                                cFloatWav);
    const TLoudnessInfo quiet = Analyze(silence);
    // Loudness is averaged over blocks above a gate, and silence has none, so it stays unknown,
    // whereas the peaks get a floor of -200.
    EXPECT_EQ(quiet.Levels[ltLoudness], cUnknownLevel);
    EXPECT_EQ(quiet.Levels[ltPeak], -200.0);
    EXPECT_EQ(quiet.Levels[ltTruePeak], -200.0);
    // A level that no sample reaches has the position -1, which cannot be taken for a hit at the
    // very start, as with level 0 below.
    EXPECT_EQ(quiet.FirstSampleValuePosition[50], -1.0);
    EXPECT_EQ(quiet.FirstSampleValuePosition[0], 0.0);
}

TEST_F(BassLoudnessAnalyzerTest, UndecodableFileRaisesAndLeavesTheResult)
{
    const QString path = Path(QStringLiteral("text.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain letters hold no MPEG frame, so opening the stream fails in spite of the file's
    // extension.
    file.write(QByteArray(4000, 'x'));
    file.close();
    const TRef<TBassLoudnessAnalyzer> analyzer = MakeInstanceObject<TBassLoudnessAnalyzer>(&fInstance);
    const TRef<IFileData> data = NewItem(path)->CreateFileData(apAnalyze);
    TLoudnessInfo info;
    // A value that the analysis would overwrite; it is still there at the end only if the failure
    // left the result alone.
    info.Duration = 7.0;
    try {
        analyzer->AnalyzeFile(data.Get(), info, nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Only the start is compared: the message names the BASS call that failed, and what
        // follows the prefix is left open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("BASS_StreamCreateFile: Error "))) << e.Message().toStdString();
    }
    EXPECT_EQ(info.Duration, 7.0);
}

} // namespace
