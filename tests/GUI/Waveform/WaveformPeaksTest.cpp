/*
 * Checks the bars the display draws for a real audio file against peaks measured by other
 * programs. SetUp() has sox join one loud, one silent and one quiet second; FfmpegBlockPeaks()
 * then measures one block for each column of the item at a zoom level. CompleteImage() waits until
 * the display has its data, and the top of each bar is compared with the row ExpectedTop() gives
 * for the block of the same column. The tests are skipped when sox or ffmpeg is not installed.
 */
#include "GUI/Waveform/WaveformDisplay.h"

#include "GUI/Waveform/WaveformTestBed.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// 3 s at 48 kHz over 375 columns: 384 frames a column at zoom level 1, 6 at 64.
constexpr int cRate = 48000;
constexpr int cFrames = 3 * cRate;
constexpr int cWidth = 375;
constexpr int cHeight = 101;

class WaveformPeaksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"sox", "ffmpeg"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // A tone at a quarter of the rate: every two samples hold its peak,
        // so any span of a column has the level of its second.
        const QStringList format{QStringLiteral("-r"), QString::number(cRate), QStringLiteral("-c"),
                                 QStringLiteral("2"),  QStringLiteral("-e"),   QStringLiteral("floating-point"),
                                 QStringLiteral("-b"), QStringLiteral("32")};
        // All three parts share rate, channels and sample format, as sox needs to join them end to
        // end. The null input is endless silence, so trimming it to a second gives the silent
        // part.
        const QStringList parts{Sox(QStringLiteral("loud.wav"), format, {QStringLiteral("synth"), QStringLiteral("1"),
                                                                         QStringLiteral("sine"), QStringLiteral("12000"),
                                                                         QStringLiteral("gain"), QStringLiteral("-6")}),
                                Sox(QStringLiteral("silent.wav"), format,
                                    {QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("1")}),
                                Sox(QStringLiteral("quiet.wav"), format,
                                    {QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                                     QStringLiteral("12000"), QStringLiteral("gain"), QStringLiteral("-20")})};
        fFile = fDir.filePath(QStringLiteral("levels.wav"));
        const TProcessResult joined = RunExternal(QStringLiteral("sox"), parts + QStringList{fFile});
        ASSERT_EQ(joined.ExitCode, 0) << joined.Errors.constData();
    }

    QString Sox(const QString& iName, const QStringList& iFormat, const QStringList& iEffects)
    {
        const QString path = fDir.filePath(iName);
        const TProcessResult made = RunExternal(QStringLiteral("sox"),
                                                QStringList{QStringLiteral("-n")} + iFormat + QStringList{path} + iEffects);
        // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(made.ExitCode, 0) << made.Errors.constData();
        return path;
    }

    // sox's "Maximum amplitude" of a second of the file.
    double SoxMaximum(int iSecond) const
    {
        const TProcessResult stat =
            RunExternal(QStringLiteral("sox"), {fFile, QStringLiteral("-n"), QStringLiteral("trim"),
                                                QString::number(iSecond), QStringLiteral("1"), QStringLiteral("stat")});
        // sox writes the figures of its stat effect to the error stream. Without a match the
        // result is -1, which no expected level comes near.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Maximum amplitude:\\s*([-0-9.]+)")).match(QString::fromUtf8(stat.Errors));
        return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
    }

    // ffmpeg's peak of every block of iFrames frames (linear).
    std::vector<double> FfmpegBlockPeaks(int iFrames) const
    {
        // asetnsamples cuts the sound into blocks of iFrames without padding the last, astats
        // starts afresh for each block, and ametadata prints each block's peak to standard output,
        // so the list is in time order.
        const TProcessResult stats = RunExternal(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), fFile, QStringLiteral("-af"),
             QStringLiteral("asetnsamples=n=%1:p=0,astats=metadata=1:reset=1,"
                            "ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-")
                 .arg(iFrames),
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
            {}, 60000);
        std::vector<double> peaks;
        static const QRegularExpression cLevel(QStringLiteral("Peak_level=(\\S+)"));
        for (auto it = cLevel.globalMatch(QString::fromUtf8(stats.Output)); it.hasNext();) {
            const QString db = it.next().captured(1);
            // Digital silence is reported as minus infinity, which becomes 0; other levels go from
            // dB to linear, for example -20 dB to 0.1.
            peaks.push_back(db.contains(QLatin1String("inf")) ? 0.0 : std::pow(10.0, db.toDouble() / 20.0));
        }
        return peaks;
    }

    // The display's image once every peak of its window has arrived.
    static QImage CompleteImage(TWaveformDisplay& ioDisplay)
    {
        QDeadlineTimer deadline(60000);
        // The image is painted before the display is asked whether data was lacking, and painted
        // again after each wait. qWait() runs the event loop, so messages can arrive in between.
        QImage image = ioDisplay.grab().toImage();
        while (ioDisplay.HasIncompleteData() && !deadline.hasExpired()) {
            QTest::qWait(50);
            image = ioDisplay.grab().toImage();
        }
        EXPECT_FALSE(ioDisplay.HasIncompleteData()) << "the peaks never arrived";
        return image;
    }

    static int BarTop(const QImage& iImage, int iX, const QColor& iColor)
    {
        for (int y = 0; y < iImage.height(); ++y)
            if (iImage.pixelColor(iX, y) == iColor)
                return y;
        // A missing colour gives 101. ExpectedTop() is at most 50, so such a column fails the
        // comparison.
        return iImage.height();
    }

    static int ExpectedTop(double iPeak) { return int(std::trunc(cHeight / 2.0 * (1.0 - iPeak))); }

    TWaveformTestBed fBed{true};
    QTemporaryDir fDir;
    QString fFile;
};

TEST_F(WaveformPeaksTest, DrawnBarsMatchTheBlockPeaksThatSoxAndFfmpegMeasure)
{
    // 10^(-6/20) = 0.501187 and 10^(-20/20) = 0.1: the file itself is confirmed before anything
    // drawn from it is judged.
    EXPECT_NEAR(SoxMaximum(0), 0.501187, 1e-4);
    EXPECT_NEAR(SoxMaximum(1), 0.0, 1e-6);
    EXPECT_NEAR(SoxMaximum(2), 0.1, 1e-4);

    const TRef<IPlaylistItem> item = fBed.NewItem(3.0, fFile);
    TWaveformDisplay display(nullptr, &fBed.Instance);
    display.SetOptions({});
    display.resize(cWidth, cHeight);
    display.show();
    display.SetItem(item.Get());
    const TWaveformColors colors = TWaveformSkin().ResolveColors(nullptr);

    for (const int zoom : {1, 64}) {
        const int columns = cWidth * zoom;
        // 144000 frames divide evenly into 375 columns of 384 or 24000 columns of 6, so block n
        // covers just the frames of column n.
        const std::vector<double> reference = FfmpegBlockPeaks(cFrames / columns);
        ASSERT_EQ(int(reference.size()), columns);
        // The start, both level changes and the end of the item.
        const QList<int> offsets = zoom == 1 ? QList<int>{0}
                                             : QList<int>{0, columns / 3 - cWidth / 2, 2 * columns / 3 - cWidth / 2,
                                                          columns - cWidth};
        // At level 64 the offsets are 0, 7813, 15813 and 23625; the middle two put a change of
        // level at x = 187, the middle of the window.
        for (const int offset : offsets) {
            SCOPED_TRACE(QStringLiteral("zoom %1, offset %2").arg(zoom).arg(offset).toStdString());
            display.ZoomTo(3.0 * offset / columns, 3.0 / zoom);
            ASSERT_EQ(display.ZoomLevel(), zoom);
            ASSERT_EQ(display.Offset(), offset);
            const QImage image = CompleteImage(display);
            // A window of its own takes the focus on the offscreen platform.
            const QColor bar = colors[display.hasFocus() ? wcFocused : wcNormal];
            int compared = 0;
            for (int x = 0; x < cWidth; ++x) {
                const int column = offset + x;
                const int top = BarTop(image, x, bar);
                // The analyzer averages the peaks of a few slices of its level
                // for a column, and its slices do not meet the seconds: next to
                // a change of level a bar lies between the two levels.
                const int change = (column * 3 + columns / 2) / columns;
                // change is the second boundary nearest to the column, at column 8000 or 16000 for
                // level 64. Boundaries 0 and 3 are the item's ends, where no level changes, and
                // are compared strictly.
                const bool nearChange = std::abs(column - change * columns / 3) <= 1 && change > 0 && change < 3;
                if (nearChange) {
                    // The blocks are taken just outside the three excepted columns, so they hold
                    // the pure levels. From loud to silence the tops are 25 and 50, and rows 24 to
                    // 51 pass.
                    const int before = ExpectedTop(reference[std::size_t(change * columns / 3 - 2)]);
                    const int after = ExpectedTop(reference[std::size_t(change * columns / 3 + 1)]);
                    EXPECT_GE(top, std::min(before, after) - 1) << column;
                    EXPECT_LE(top, std::max(before, after) + 1) << column;
                    continue;
                }
                ++compared;
                EXPECT_NEAR(top, ExpectedTop(reference[std::size_t(column)]), 1) << "column " << column;
            }
            // At level 1 both changes are in view and each takes three columns out of the strict
            // comparison, which leaves 375 - 6 = 369.
            EXPECT_GE(compared, cWidth - 6);
        }
    }
}

} // namespace
