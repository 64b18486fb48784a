/*
 * Renders playlists of real tone files with RenderMixdown and measures the results with command
 * line tools, so that the expectations do not rest on the code under test alone. WaveOptions
 * supplies the default options with WAV output, and a test changes what it is about before
 * rendering. PlaylistDuration works out the expected length without rendering, and Outputs lists
 * what is in the folder besides the source tones. The last two tests use that list to show that a
 * cancelled or failed mixdown leaves nothing new behind.
 */
#include "modules/Mixdown/Mixdown.h"

#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Mixdown/MixdownTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class MixdownTest : public MixdownTestBase
{
protected:
    TMixdownOptions WaveOptions()
    {
        TMixdownOptions options = DefaultMixdownOptions(&fInstance);
        options.EncoderSettings->SetAudioFormat(effWAV16);
        return options;
    }

    // Drops the unsuitable items with FilterMixdownItems first, then lets a multi playlist work
    // out the length of the rest. The titles of the dropped items are not needed here.
    double PlaylistDuration(IPlaylist* iItems)
    {
        QStringList ignored;
        const TRef<IMultiPlaylist> multi = fFactory->CreateMultiPlaylist();
        multi->AddPlaylist(FilterMixdownItems(&fInstance, iItems, ignored).Get(), 0, true, 0, 0, 0, nullptr);
        return multi->GetDuration();
    }

    // Files of the folder besides the tones the tests made.
    QStringList Outputs() const
    {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would show up.
        QStringList names = QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& iName) {
            return iName == QLatin1String("One.wav") || iName == QLatin1String("Two.wav");
        });
        return names;
    }
};

// Raises on the first report after the first block: the window's Cancel.
class TCancellingProgress final : public TDummyProgressIndicator
{
public:
    void SetPosition(qint64) override { throw EMessage(QStringLiteral("Cancelled by the user.")); }
};

TEST_F(MixdownTest, SongsRenderAndItemsThatCannotBeMixedDownAreLoggedAndSkipped)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    const TRef<TFakePlaylistItem> note = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    note->SetTitle(QStringLiteral("A note"));
    // Placed between the songs, so the expected 5 seconds (2 and 3) also show that the skipped
    // item leaves no gap.
    playlist->Insert(1, note.Get());
    const QString target = Path(QStringLiteral("mix.wav"));
    RenderMixdown(&fInstance, playlist.Get(), target, nullptr, WaveOptions());

    const double expected = PlaylistDuration(playlist.Get());
    EXPECT_NEAR(expected, 5.0, 1e-6);
    EXPECT_NEAR(Probe(target, QStringLiteral("format=duration")).toDouble(), expected, 0.05);
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    const QList<TFakeLogEntry> warnings{{lcWarning, QStringLiteral("The following items cannot be mixed down and will be ignored:")},
                                        {lcWarning, QStringLiteral("A note")}};
    // The two warnings must follow each other directly, the heading before the title, but other
    // entries may stand before and after them.
    EXPECT_TRUE(std::search(entries.begin(), entries.end(), warnings.begin(), warnings.end()) != entries.end());
    // Nothing else is left beside the target.
    EXPECT_EQ(Outputs(), QStringList{QStringLiteral("mix.wav")});
}

TEST_F(MixdownTest, TheStereoModeGivesTheChannelCount)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    // Mono alone gives one channel; dual mono still writes two.
    const std::pair<TEncoderStereoMode, int> rows[] = {
        {esmMono, 1}, {esmStereo, 2}, {esmLRStereo, 2}, {esmMSStereo, 2}, {esmDualMono, 2}};
    for (const auto& [mode, channels] : rows) {
        SCOPED_TRACE(int(mode));
        TMixdownOptions options = WaveOptions();
        options.EncoderSettings->SetMode(mode);
        // The mode's number in the name gives each rendering a target of its own.
        const QString target = Path(QStringLiteral("mode%1.wav").arg(int(mode)));
        RenderMixdown(&fInstance, playlist.Get(), target, nullptr, options);
        EXPECT_EQ(Probe(target, QStringLiteral("stream=channels")).toInt(), channels);
    }
}

TEST_F(MixdownTest, TheMixRunsThroughTheChain)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    TMixdownOptions options = WaveOptions();
    const TRef<TAmplificationDSPPlugin> amplification = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    amplification->SetActive(true);
    // Parameter 0 is the gain in dB. A gain of -6 is a factor of about 0.501, which takes the peak
    // from 0.5 to about 0.2506, well within the tolerance below.
    amplification->SetParameter(0, -6.0);
    options.DSPPlugins->Add(amplification.Get());
    const QString target = Path(QStringLiteral("quieter.wav"));
    RenderMixdown(&fInstance, playlist.Get(), target, nullptr, options);
    // The tones peak at 0.5 (-6.02 dBFS); -6 dB more halves that.
    EXPECT_NEAR(StatValue(SoxStat(target), QStringLiteral("Maximum amplitude")), 0.25, 0.01);
    // The chain is free again for the next use.
    EXPECT_FALSE(amplification->IsProcessing());
    EXPECT_EQ(amplification->GetAttachedChannel(), 0u);
}

TEST_F(MixdownTest, TheCueSheetListsTheItemsAndCutsTheMixdownIntoThem)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    TMixdownOptions options = WaveOptions();
    options.CreateCueSheet = true;
    // shntool cuts at CD frames: CD audio.
    options.SampleRate = 44100;
    const QString target = Path(QStringLiteral("show.wav"));
    RenderMixdown(&fInstance, playlist.Get(), target, nullptr, options);
    const QString cue = target + QStringLiteral(".cue");
    ASSERT_TRUE(QFileInfo::exists(cue));

    // Another program has to be able to read the sheet and find both titles in it.
    const QString printed = RunTool(QStringLiteral("cueprint"), {cue});
    EXPECT_TRUE(printed.contains(QStringLiteral("One"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Two"))) << qPrintable(printed);

    const QString split = Path(QStringLiteral("split"));
    ASSERT_TRUE(QDir().mkpath(split));
    // Cuts the mixdown at the positions in the cue sheet, so the lengths of the parts show whether
    // those positions are right.
    RunTool(QStringLiteral("shntool"), {QStringLiteral("split"), QStringLiteral("-q"), QStringLiteral("-f"), cue,
                                        QStringLiteral("-d"), split, QStringLiteral("-o"), QStringLiteral("wav"), target});
    // Sorted by name, which puts the first track first. The size is asserted before the parts are
    // indexed.
    const QStringList parts = QDir(split).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(parts.size(), 2) << qPrintable(parts.join(u' '));
    EXPECT_NEAR(Probe(QDir(split).filePath(parts[0]), QStringLiteral("format=duration")).toDouble(), 2.0, 0.05);
    EXPECT_NEAR(Probe(QDir(split).filePath(parts[1]), QStringLiteral("format=duration")).toDouble(), 3.0, 0.05);
}

// With the default options the encoder writes MP3: "show" becomes "show.mp3", and the cue sheet
// adds its own extension to that, giving "show.mp3.cue".
TEST_F(MixdownTest, ANameWithoutExtensionGetsTheEncodersAndSoDoesItsCueSheet)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    TMixdownOptions options = DefaultMixdownOptions(&fInstance);
    options.CreateCueSheet = true;
    RenderMixdown(&fInstance, playlist.Get(), Path(QStringLiteral("show")), nullptr, options);
    EXPECT_EQ(Probe(Path(QStringLiteral("show.mp3")), QStringLiteral("stream=codec_name")), QStringLiteral("mp3"));
    EXPECT_NEAR(Probe(Path(QStringLiteral("show.mp3")), QStringLiteral("format=duration")).toDouble(), 5.0, 0.05);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("show.mp3.cue"))));
}

TEST_F(MixdownTest, ACancelledMixdownLeavesTheTargetAsItWas)
{
    const TRef<IPlaylist> playlist = TwoSongs();
    const QString target = Path(QStringLiteral("kept.wav"));
    // The target exists beforehand with known content, so the test can tell an untouched file from
    // one that was replaced or cut short.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const TRef<TCancellingProgress> progress = MakeRef<TCancellingProgress>();
    // The exception thrown in SetPosition has to come out of RenderMixdown unchanged in type, not
    // be swallowed on the way.
    EXPECT_THROW(RenderMixdown(&fInstance, playlist.Get(), target, progress.Get(), WaveOptions()), EMessage);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // Just the old file is there: the part rendered before the cancel has been removed.
    EXPECT_EQ(Outputs(), QStringList{QStringLiteral("kept.wav")});
}

TEST_F(MixdownTest, APlaylistWithNothingToMixFailsAndWritesNothing)
{
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    // The playlist is not empty, but its one item is unsuitable, so nothing is left after
    // filtering. That must raise before any file is left in the folder.
    playlist->Add(MakeInstanceObject<TFakePlaylistItem>(&fInstance).Get());
    EXPECT_THROW(RenderMixdown(&fInstance, playlist.Get(), Path(QStringLiteral("empty.wav")), nullptr, WaveOptions()),
                 Exception);
    EXPECT_TRUE(Outputs().isEmpty());
}

} // namespace
