/*
 * Records from a looping test file through the layers of the recorder: the encoder handler, the
 * encoder session, the cue sheet, the aircheck recorder and the file recorder task. The fixture
 * supplies a fake input device that counts its users, so tests can see that a recorder gives the
 * input back, and small subclasses make the recorders resolve to that device. Encoding goes on in
 * the background, so tests wait for a duration, a state or a byte count before they look. Files
 * are read after the handler, session or task has ended, because that is what completes them, and
 * SoX, ffprobe and cuebreakpoints serve as outside judges.
 */
#include "modules/Encoder/BassFileEncoderHandler.h"
#include "modules/Encoder/Recorders/AircheckRecorder.h"
#include "modules/Encoder/Recorders/FileRecorderTask.h"
#include "modules/Encoder/Recorders/RecordingFilenames.h"
#include "modules/Encoder/Recorders/RecordingCueSheet.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "Support/SmallTmpfs.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Checks the condition every 20 ms and returns false once the time is over. It sleeps without
// running Qt's event loop, so what it waits for has to happen on another thread or in the
// condition itself.
bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A record input that plays a looping file: each client gets its own decoder.
class TFileRecordDevice final : public TRefCounted, public virtual IBassRecordDevice
{
public:
    explicit TFileRecordDevice(QString iFile) : fFile(std::move(iFile)) {}
    // Counts users and opens nothing. Tests compare the count with 0 to see that an acquire was
    // matched by a release, on failure paths too.
    void AcquireDevice() override { ++fUsers; }
    void ReleaseDevice() override { --fUsers; }
    int GetSamplerate() const override { return int(AlGetSampleRate()); }
    TSampleFormat GetSampleFormat() const override { return sfFloat; }
    int GetChannelCount() const override { return 2; }
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    TRef<IFileDataRecorder> RecordToFileData(IWritableFileData*) override { return {}; }
    // A new decoder for a client, so several can read at their own positions. It loops, so the
    // input doesn't run dry however long a test records. The client hands the stream back through
    // FreeClientStream.
    quint32 CreateClientStream() override { return AlStreamCreateFile(fFile.toStdString(), kAlStreamLoop); }
    void FreeClientStream(quint32 iStream) override { AlStreamFree(iStream); }
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override { return {}; }
    int Users() const { return fUsers; }

private:
    // Private, so the object can go only through its reference count and not by a plain delete or
    // on the stack.
    ~TFileRecordDevice() override = default;
    QString fFile;
    // Atomic because recorders may take and release the device on a thread other than the test's.
    std::atomic<int> fUsers{0};
};

class RecordingTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        BuildEnumerationTables();
        // The 1000 Hz tone is what tests later look for in the recorded files, to see that the
        // input arrived at the right speed.
        fDevice = MakeRef<TFileRecordDevice>(MakeTone(QStringLiteral("input.wav"), 1.0, 1000, -6.0));
        fSettings = MakeInstanceObject<TBassFileEncoderSettings>(&fInstance);
    }
    void TearDown() override
    {
        // The settings and the device go before the base takes down what they were made with.
        fSettings = nullptr;
        fDevice = nullptr;
        SourceTestBase::TearDown();
    }

    QString LogText() const
    {
        // Joins the messages in order, one to a line, for searches and for the output of a failed
        // check.
        QString text;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            text += entry.Message + u'\n';
        return text;
    }

    TRef<TFileRecordDevice> fDevice;
    TRef<TBassFileEncoderSettings> fSettings;
};

} // namespace

TEST_F(RecordingTest, AHandlerRecordsTheInputUntilItGoesAndAddsTheExtension)
{
    fSettings->SetAudioFormat(effWAV16);
    const QString name = Path(QStringLiteral("shows/morning"));
    // Recording starts in the construction; there is no separate start call. 0.0 means no limit,
    // in contrast to the 1.0 of the next test.
    auto handler = MakeInstanceObject<TBassFileEncoderHandler>(&fInstance, false, 0.0, fSettings.Get(), name,
                                                              TRef<IBassRecordDevice>(fDevice));
    EXPECT_EQ(handler->GetFilename(), name + QStringLiteral(".wav"));
    EXPECT_GT(handler->GetStartTS(), 0);
    // At least one: how often the handler acquires the device is its own affair, as long as the
    // count returns to 0.
    EXPECT_GE(fDevice->Users(), 1);
    ASSERT_TRUE(WaitUntil([&] { return handler->GetDuration() >= 0.5; }));
    // Drops the last reference. The destructor ends the encoder and completes the file, so the
    // file is examined after this line.
    handler = nullptr;
    EXPECT_EQ(fDevice->Users(), 0) << "the input is given back";
    const QString file = name + QStringLiteral(".wav");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_GE(StatValue(SoxStat(file), QStringLiteral("Length (seconds)")), 0.5);
    EXPECT_NEAR(StatValue(SoxStat(file, true), QStringLiteral("Rough   frequency")), 1000.0, 50.0);
}

TEST_F(RecordingTest, ALimitEndsTheEncoderAndTellsTheObservers)
{
    fSettings->SetAudioFormat(effMP3);
    fSettings->SetBitrate(128);
    TPostRecorder recorder(fInstance.Dispatcher());
    auto handler = MakeInstanceObject<TBassFileEncoderHandler>(&fInstance, false, 1.0, fSettings.Get(),
                                                              Path(QStringLiteral("limited.mp3")),
                                                              TRef<IBassRecordDevice>(fDevice));
    handler->AddObserver(recorder.Handle());
    EXPECT_TRUE(WaitForMessage(recorder, MSG_ENCODER_DIED));
    // The handler's duration follows the audio it fed, so it can be held to a millisecond; the MP3
    // file below needs a wider range.
    EXPECT_NEAR(handler->GetDuration(), 1.0, 0.001);
    handler = nullptr;
    const QString file = Path(QStringLiteral("limited.mp3"));
    // One second of audio; the encoder's delay and padding add a frame or two.
    const QString duration = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                             QStringLiteral("format=duration"), QStringLiteral("-of"),
                                                             QStringLiteral("csv=p=0"), file});
    EXPECT_NEAR(duration.trimmed().toDouble(), 1.0, 0.1) << duration.toStdString();
}

TEST_F(RecordingTest, AFailingStepLeavesNoHandlerAndNoFile)
{
    fSettings->SetAudioFormat(effCustom);
    // A program that doesn't exist makes the encoder's start fail, after the settings themselves
    // were accepted.
    fSettings->SetEncoderOptions(QStringLiteral("kestrova-no-such-encoder -"));
    EXPECT_THROW(MakeInstanceObject<TBassFileEncoderHandler>(&fInstance, false, 0.0, fSettings.Get(),
                                                            Path(QStringLiteral("broken.mp3")),
                                                            TRef<IBassRecordDevice>(fDevice)),
                 Exception);
    // The constructor threw, so no handler is left to clean up later: the device must have been
    // released on the way out.
    EXPECT_EQ(fDevice->Users(), 0);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("broken.mp3"))));
}

TEST_F(RecordingTest, CueSheetsListTheItemsOfTheirTypesAtTheirTimes)
{
    // Minutes, seconds and frames of 1/75 s. 500 ms are 37.5 frames and are cut to 37, and hours
    // run on as minutes, so 1:02:03.5 gives 62:03:37.
    EXPECT_EQ(TRecordingCueSheet::IndexText((62 * 60 + 3) * 1000 + 500), QStringLiteral("62:03:37"));
    // Minutes may grow to three digits and don't wrap at 100.
    EXPECT_EQ(TRecordingCueSheet::IndexText(100 * 60 * 1000), QStringLiteral("100:00:00"));
    EXPECT_EQ(TRecordingCueSheet::IndexText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(TRecordingCueSheet::FileType(QStringLiteral("/rec/day.wav")), QStringLiteral("WAVE"));
    EXPECT_EQ(TRecordingCueSheet::FileType(QStringLiteral("/rec/day.mp3")), QStringLiteral("MP3"));

    TRecordingCueSheet sheet(&fInstance);
    const QString recording = Path(QStringLiteral("day.wav"));
    // The second argument is the start time in milliseconds. Item times are on the same clock, and
    // the sheet subtracts the start from them.
    sheet.Open(recording, 1000);
    EXPECT_EQ(sheet.Filename(), recording + QStringLiteral(".cue"));
    const auto item = [&](TPlaylistItemType iType, const QString& iArtist, const QString& iTitle) {
        auto made = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        made->SetItemType(iType);
        made->SetArtist(iArtist);
        made->SetTitle(iTitle);
        return made;
    };
    const TPlaylistItemTypes types{pitMusic, pitUnknown};
    // 3500 - 1000 = 2500 ms into the recording, written as 00:02:37.
    sheet.AddItem(*item(pitMusic, QStringLiteral("Band"), QStringLiteral("Song")), types, 1000 + 2500);
    // A jingle is not among the chosen types, so it is neither written nor numbered, and the next
    // item becomes track 02.
    sheet.AddItem(*item(pitJingle, QStringLiteral("Station"), QStringLiteral("ID")), types, 5000);
    EXPECT_EQ(sheet.TrackCount(), 1) << "a type not chosen leaves the counter";
    // Adds a minute to the items that follow: 60000 + (4000 - 1000) = 63000 ms, which is 01:03:00.
    sheet.SetAccumulated(60000);
    // Quotes and line breaks would end a field early, so the title and artist here contain both.
    // Each quote becomes an apostrophe, and CR and LF become a space each.
    sheet.AddItem(*item(pitUnknown, QStringLiteral("Say \"hi\""), QStringLiteral("Line\r\nBreak")), types, 1000 + 3000);
    sheet.Close();
    // An item that arrives after Close must leave the sheet as it is.
    sheet.AddItem(*item(pitMusic, QStringLiteral("Late"), QStringLiteral("After")), types, 9000);
    // The lines end in CR LF and the FILE line has the name without its folder. Track 02 has no
    // item type line, as its type is unknown.
    EXPECT_EQ(QString::fromLatin1(ReadFileBytes(recording + QStringLiteral(".cue"), 1 << 20)),
              QStringLiteral("FILE \"day.wav\" WAVE\r\n"
                             "  TRACK 01 AUDIO\r\n"
                             "    TITLE \"Song\"\r\n"
                             "    PERFORMER \"Band\"\r\n"
                             "    REM KESTROVA_ITEMTYPE \"Music\"\r\n"
                             "    INDEX 01 00:02:37\r\n"
                             "  TRACK 02 AUDIO\r\n"
                             "    TITLE \"Line  Break\"\r\n"
                             "    PERFORMER \"Say 'hi'\"\r\n"
                             "    INDEX 01 01:03:00\r\n"));
    // cuebreakpoints reads the sheet back: the split is the second track's start.
    const QString points = RunTool(QStringLiteral("cuebreakpoints"), {recording + QStringLiteral(".cue")});
    EXPECT_EQ(points.trimmed(), QStringLiteral("1:03.00"));
}

TEST_F(RecordingTest, ACueSheetThatCannotBeWrittenIsLoggedAndTheRecordingGoesOn)
{
    TRecordingCueSheet sheet(&fInstance);
    // The folder doesn't exist, so the sheet can't be created. Open must not throw, because a
    // missing sheet is no reason to stop a recording; an empty file name shows that none is being
    // written.
    sheet.Open(Path(QStringLiteral("missing/folder/day.mp3")), 0);
    EXPECT_TRUE(sheet.Filename().isEmpty());
    bool logged = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged = logged || (entry.Category == lcError && entry.Message.startsWith(QStringLiteral("Error writing cue sheet")));
    EXPECT_TRUE(logged);
}

namespace {

// The float samples of a WAV file's data chunk.
std::vector<float> WaveSamples(const QString& iFile)
{
    const QByteArray bytes = ReadFileBytes(iFile, 1 << 28);
    std::vector<float> samples;
    // The chunks start after the 12 bytes of "RIFF", the size and "WAVE".
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        // Copied bytewise because the size may lie at an odd address for its type. WAV sizes are
        // little-endian, as the host is taken to be.
        memcpy(&size, bytes.constData() + at + 4, 4);
        if (id == "data") {
            // The chunk's size is limited to the bytes really there, so a header that promises too
            // much can't lead the copy past the end.
            const qsizetype count = std::min<qsizetype>(qsizetype(size), bytes.size() - at - 8) / 4;
            samples.resize(size_t(count));
            memcpy(samples.data(), bytes.constData() + at + 8, size_t(count) * 4);
            return samples;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    // No data chunk was found; the caller sees no samples.
    return samples;
}

} // namespace

TEST_F(RecordingTest, SplitFilesJoinedAreTheStreamSampleForSample)
{
    // Noise into a decoding mixer that this test pulls by hand, faster than real time.
    const QString noise = Path(QStringLiteral("noise.wav"));
    RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(fRate), QStringLiteral("-c"),
                                    QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), noise,
                                    QStringLiteral("synth"), QStringLiteral("1.3"), QStringLiteral("whitenoise"),
                                    QStringLiteral("gain"), QStringLiteral("-6")});
    // Audio moves through this mixer only when the test asks for it, so the test has the very
    // samples the encoder was given.
    const TBassHandle mixer = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
    const TBassHandle source = AlStreamCreateFile(noise.toStdString(), kAlStreamLoop);
    ASSERT_TRUE(AlMixerAddChannel(mixer, source, 0));
    // 32-bit floats are stored as they come, so the files can be compared with the stream exactly
    // and not within a tolerance.
    fSettings->SetAudioFormat(effWAV32);
    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(&fInstance);
    QString first = Path(QStringLiteral("split/part-0"));
    QDir().mkpath(Path(QStringLiteral("split")));
    // The session listens to the mixer, so it has to be attached before the first block is pulled,
    // or the opening samples would be missing from the file.
    std::unique_ptr<TBassEncoderSession> session = encoder->SetupEncoder(fSettings.Get(), mixer, first, 0.0, false, {});
    // The counter is atomic and the list has a lock, because the callbacks below may run on the
    // encoder's thread while the test pulls audio.
    std::atomic<int> next{0};
    std::mutex lock;
    QStringList done;
    // Set before any audio flows, so the first file is cut at 0.25 s too. The first callback names
    // the next file, the second is told the name of a finished one.
    session->SetSplit(
        0.25, [&] { return Path(QStringLiteral("split/part-%1.wav").arg(++next)); },
        [&](const QString& iDone, const QString&) {
            const std::lock_guard guard(lock);
            done << iDone;
        });

    // Three seconds in blocks of an odd size, so splits fall inside blocks.
    std::vector<float> rendered;
    // 1031 frames, two floats each. The odd length makes a split cut through a block, where a
    // mistake in dividing it would show.
    std::vector<float> block(size_t(1031) * 2);
    // Counted in floats: three seconds of two channels.
    const size_t total = size_t(fRate) * 3 * 2;
    while (rendered.size() < total) {
        // Sizes are in bytes here and in floats in rendered, hence the factor 4. The return value
        // may be less than what was asked for, so that many floats are kept.
        const int64_t bytes = AlChannelGetData(mixer, block.data(), uint32_t(block.size() * 4));
        // Fatal, because a block without data would keep the loop from ever reaching total.
        ASSERT_GT(bytes, 0);
        rendered.insert(rendered.end(), block.begin(), block.begin() + bytes / 4);
        // The tap holds seconds: the encoder catches up before the next second.
        ASSERT_TRUE(WaitUntil([&] { return session->GetBytesFed() + quint64(fRate) * 8 >= rendered.size() * 4; }));
    }
    // Stop could otherwise cut off samples that were pulled but have not reached the encoder.
    ASSERT_TRUE(WaitUntil([&] { return session->GetBytesFed() >= rendered.size() * 4; }));
    // The split callback reports files closed at a split. The one still open at the end isn't
    // among them, so its name is taken here while the session exists.
    const QString last = session->GetFilename();
    session->Stop();
    // The session goes before the mixer it listens to, and its callbacks use locals of this test.
    session.reset();
    AlStreamFree(source);
    AlStreamFree(mixer);

    QStringList files;
    {
        const std::lock_guard guard(lock);
        files = done;
    }
    files << last;
    // A little over 3 s (the last block) in files of 0.25 s: twelve full ones and the rest.
    const size_t quarter = size_t(fRate) / 4 * 2;
    // Rounded up, so that a begun quarter counts as a file.
    EXPECT_EQ(size_t(files.size()), (rendered.size() + quarter - 1) / quarter);
    EXPECT_GE(files.size(), 12);
    EXPECT_EQ(files.front(), first);
    std::vector<float> joined;
    for (const QString& file : files) {
        const std::vector<float> samples = WaveSamples(file);
        // The last file holds the rest and may be shorter; the others must have exactly a quarter
        // second.
        if (file != last)
            EXPECT_EQ(samples.size(), size_t(fRate) / 4 * 2) << file.toStdString();
        joined.insert(joined.end(), samples.begin(), samples.end());
    }
    // The lengths are compared first: a lost or doubled sample shows there before the contents are
    // compared.
    ASSERT_EQ(joined.size(), rendered.size());
    EXPECT_TRUE(joined == rendered) << "no sample lost, doubled or changed at a split";
}

namespace {

// A recorder whose input is the test's device.
class TTestAircheckRecorder : public TAircheckRecorder
{
    KV_CLASS(TTestAircheckRecorder, TAircheckRecorder)

public:
    using TAircheckRecorder::TAircheckRecorder;
    // Set from outside after construction, so a test has to fill it in before it opens a
    // recording.
    TRef<IBassRecordDevice> fDevice;

protected:
    // Replaces the lookup of the real input, so the recorder runs without an audio module.
    TRef<IBassRecordDevice> ResolveRecordDevice() const override { return fDevice; }
};

KV_DEFINE_CLASS(TTestAircheckRecorder, [](TClassInfoBuilder<TTestAircheckRecorder>&) {})

} // namespace

TEST_F(RecordingTest, TheAircheckRecorderOpensRecordsPausesWithAGapAndCloses)
{
    auto recorder = MakeInstanceObject<TTestAircheckRecorder>(&fInstance);
    recorder->fDevice = TRef<IBassRecordDevice>(fDevice);
    // The recorder owns these settings; changing them here changes the format of the recordings it
    // opens next.
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(recorder->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effWAV16);
    recorder->SetDefaultFolder(Path(QStringLiteral("air")));
    // Length of the silence, in seconds, that is written when an active recording pauses.
    recorder->SetSeparation(2);
    recorder->SetCueSheetEnabled(true);
    // The default name: year, month and day, a hyphen, hour, minute and second, the format's extension.
    EXPECT_TRUE(QFileInfo(recorder->DefaultFilename()).fileName().contains(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}\\.wav$"))))
        << recorder->DefaultFilename().toStdString();

    // ON without a file does nothing; OPEN twice opens the first file only.
    EXPECT_TRUE(recorder->ExecuteCommand(QStringLiteral("ON")));
    // The command returned true although nothing happened: the result says that the command is
    // known, not that it had an effect. DANCE below returns false.
    EXPECT_EQ(recorder->GetState(), asNotInitialized);
    EXPECT_TRUE(recorder->ExecuteCommand(QStringLiteral("OPEN ") + Path(QStringLiteral("air/show-%Y.wav"))));
    const QString file = Path(QStringLiteral("air/show-%1.wav")).arg(QDate::currentDate().year());
    EXPECT_EQ(recorder->GetFilename(), file);
    // OPEN prepares the file but takes no audio; recording starts with ON.
    EXPECT_EQ(recorder->GetState(), asPaused);
    recorder->ExecuteCommand(QStringLiteral("OPEN"));
    // A second OPEN while a file is open is accepted and ignored, so the running file can't be
    // replaced by accident.
    EXPECT_EQ(recorder->GetFilename(), file);
    EXPECT_FALSE(recorder->ExecuteCommand(QStringLiteral("DANCE")));
    // Text commands reach it after its remote ID (another ID is not for it).
    for (const char* text : {"OTHER ON", "AIRCHECKON", "AIRCHECK ON"})
        ASSERT_TRUE(fInstance.GetMessageDispatcher()->PostMessage(
            recorder->GetMessageHandle(), TMessageRec::Create(0, MSG_EXECUTE, TVariantArray{QString::fromLatin1(text)}, {})));
    // The texts were posted, not called, so the state changes when they are delivered.
    // "AIRCHECKON" has the ID but no space after it and is no command.
    ASSERT_TRUE(WaitUntil([&] { return recorder->GetState() == asActive; }));

    ASSERT_TRUE(WaitUntil([&] { return recorder->GetRecordedTime() >= 0.5; }));
    // Pausing with the gap: two seconds of digital silence go into the file,
    // and nothing else while paused.
    const double beforePause = recorder->GetRecordedTime();
    recorder->ExecuteCommand(QStringLiteral("OFF"));
    // The state changes at once, while the silence is still being written behind it.
    EXPECT_EQ(recorder->GetState(), asPaused);
    // The recorded time includes the gap, so it has to grow by two seconds although the recorder
    // is paused.
    ASSERT_TRUE(WaitUntil([&] { return recorder->GetRecordedTime() >= beforePause + 2.0; }));
    // Taken while paused, so it marks the place in the file where the silence ends and the second
    // part begins.
    const double gapEnd = recorder->GetRecordedTime();
    recorder->ExecuteCommand(QStringLiteral("ON"));
    ASSERT_TRUE(WaitUntil([&] { return recorder->GetRecordedTime() >= gapEnd + 0.5; }));
    // Read before CLOSE, so the file may be slightly longer than this.
    const double total = recorder->GetRecordedTime();
    // Closing an active recording pauses without a gap.
    recorder->ExecuteCommand(QStringLiteral("CLOSE"));
    EXPECT_EQ(recorder->GetState(), asNotInitialized);
    EXPECT_TRUE(recorder->GetFilename().isEmpty());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".cue")));
    const double length = StatValue(SoxStat(file), QStringLiteral("Length (seconds)"));
    // The bounds tell a plain close from one with a gap: another gap would add two seconds, and
    // less than one is allowed.
    EXPECT_GE(length, total - 0.01);
    EXPECT_LT(length, total + 1.0) << "no second gap at the close";
    // The gap is digital silence: the two seconds before the recording resumed.
    const QString gap = Path(QStringLiteral("gap.wav"));
    // Cuts from 1.9 s to 0.1 s before the resume, so 0.1 s of the gap is left out at either end
    // and no tone slips in through small timing differences.
    RunTool(QStringLiteral("sox"), {file, gap, QStringLiteral("trim"), QString::number(gapEnd - 1.9), QStringLiteral("1.8")});
    // Exactly zero and no tolerance: silence written as zeros stays zero in 16-bit samples.
    EXPECT_EQ(StatValue(SoxStat(gap), QStringLiteral("Maximum amplitude")), 0.0);
    recorder = nullptr;
    // Even paused or closed, the recorder may hold the input; destroying it has to give it back.
    EXPECT_EQ(fDevice->Users(), 0);
}

TEST_F(RecordingTest, AFullDiskEndsTheFileCleanlyAndKeepsWhatWasWritten)
{
    // A file system of 512 KB in memory. Mounting one may not be permitted where the test runs,
    // and then the test is skipped with the reason.
    TSmallTmpfs disk(512);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason();
    const TBassHandle mixer = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
    const TBassHandle source = AlStreamCreateFile(MakeTone(QStringLiteral("long.wav"), 1.0, 1000, -6.0).toStdString(), kAlStreamLoop);
    ASSERT_TRUE(AlMixerAddChannel(mixer, source, 0));
    fSettings->SetAudioFormat(effWAV16);
    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(&fInstance);
    QString file = disk.FilePath(QStringLiteral("day.wav"));
    std::unique_ptr<TBassEncoderSession> session = encoder->SetupEncoder(fSettings.Get(), mixer, file, 0.0, false, {});
    std::atomic<bool> ended{false};
    // Sets the flag when the encoder ends by itself. It is atomic because the call may come from
    // the encoder's thread.
    session->SetNotify([&](int iStatus) { ended = iStatus == TBassEncoderSession::cEnded; });
    // Ten seconds of 16-bit stereo do not fit in 512 KB.
    std::vector<float> block(size_t(4800) * 2);
    // At most 100 blocks of 4800 frames: 480000 frames at 4 bytes are 1920000 bytes, well over the
    // 524288 the disk has. The loop stops as soon as the encoder has ended.
    for (int i = 0; i < 100 && !ended; ++i) {
        ASSERT_GT(AlChannelGetData(mixer, block.data(), uint32_t(block.size() * 4)), 0);
        // Bytes fed are counted in the file's format, here 16-bit stereo, so a block adds 4800 * 4
        // = 19200. The result is ignored on purpose: the disk may fill at any block, and the check
        // after the loop decides.
        WaitUntil([&] { return ended || session->GetBytesFed() >= quint64(i + 1) * 4800 * 4; }, 5000);
    }
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); })) << "the full disk ends the encoder";
    // Read before the session is destroyed, as the upper bound for the file's length.
    const quint64 fed = session->GetBytesFed();
    // The encoder has ended already, but Stop is where the caller learns that it ended in failure.
    EXPECT_THROW(session->Stop(), Exception) << "the failure is reported";
    session.reset();
    AlStreamFree(source);
    AlStreamFree(mixer);
    // The file is there, readable, and its header counts the samples on disk.
    ASSERT_TRUE(QFile::exists(file));
    const QString stat = SoxStat(file);
    const double seconds = StatValue(stat, QStringLiteral("Length (seconds)"));
    EXPECT_GT(seconds, 0.5) << stat.toStdString();
    // The file can't hold more than was fed: bytes divided by rate times 4 gives seconds.
    EXPECT_LE(seconds, double(fed) / (fRate * 4) + 0.01);
    // (A block the disk took only in part stays after the counted samples.)
    EXPECT_LE(qint64(std::llround(seconds * fRate)) * 4, QFileInfo(file).size() - 44);
    EXPECT_NEAR(StatValue(SoxStat(file, true), QStringLiteral("Rough   frequency")), 1000.0, 50.0);
}

namespace {

// A task whose input is the test's device (null: no device).
class TTestFileRecorderTask : public TFileRecorderTask
{
    KV_CLASS(TTestFileRecorderTask, TFileRecorderTask)

public:
    // The base constructor runs before fDevice is set, and a virtual call made there wouldn't
    // reach the override below. The device can therefore be resolved only once construction is
    // over.
    TTestFileRecorderTask(IInstanceData* iInstance, IFileRecorderTaskConfig* iConfig, TRef<IBassRecordDevice> iDevice)
        : TFileRecorderTask(iInstance, iConfig), fDevice(std::move(iDevice))
    {
    }

protected:
    // An empty reference stands for an input that isn't there and leads the task into its error
    // state.
    TRef<IBassRecordDevice> ResolveRecordDevice() const override { return fDevice; }

private:
    TRef<IBassRecordDevice> fDevice;
};

KV_DEFINE_CLASS(TTestFileRecorderTask, [](TClassInfoBuilder<TTestFileRecorderTask>&) {})

} // namespace

TEST_F(RecordingTest, ATaskWithADurationStopsItselfCopiesAndDeletesItsFile)
{
    auto config = MakeInstanceObject<TFileRecorderTaskConfig>(&fInstance);
    config->SetFilename(Path(QStringLiteral("tasks/show-%Y")));
    // One second of audio, after which the task has to end without a call to Stop.
    config->SetDuration(1);
    config->SetEncoderSettingsOverride(true);
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(config->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effMP3);
    // The copy's name is a pattern too and gets the same year.
    config->SetCopyFilename(Path(QStringLiteral("copy-%Y.mp3")));
    config->SetDeleteOriginalFile(true);
    config->SetCueSheetEnabled(true);
    TPostRecorder recorder(fInstance.Dispatcher());
    auto task = MakeInstanceObject<TTestFileRecorderTask>(&fInstance, config.Get(), TRef<IBassRecordDevice>(fDevice));
    task->AddObserver(recorder.Handle());
    const QString year = QString::number(QDate::currentDate().year());
    const QString file = Path(QStringLiteral("tasks/show-%1.mp3")).arg(year);
    // The task started by itself while it was made. If it failed, its reason is in the log, so the
    // log is printed.
    EXPECT_EQ(task->GetState(), tsRecording) << LogText().toStdString();
    EXPECT_EQ(task->GetFilename(), file) << "the name has the format's extension";
    // The sheet exists from the start of the recording, not from its end, and keeps the .mp3 in
    // its name.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".cue")));
    // The duration ends it.
    ASSERT_TRUE(WaitUntil([&] { return task->GetState() == tsFinished; })) << LogText().toStdString();
    EXPECT_TRUE(WaitForMessage(recorder, MSG_FILERECORDERTASK_CHANGE));
    // Counted on the audio and not on the clock, so the limit can be held to a millisecond.
    EXPECT_NEAR(task->GetActualDuration(), 1.0, 0.001);
    EXPECT_TRUE(LogText().contains(QStringLiteral("File Recorder: Stopped recording into ") + file));
    // The copy has to be complete before the original is deleted; in the other order the recording
    // would be lost.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("copy-%1.mp3")).arg(year)));
    EXPECT_FALSE(QFile::exists(file)) << "the original goes after the copy";
    task->Stop();
    // A stop that comes after the duration has ended the task changes nothing.
    EXPECT_EQ(task->GetState(), tsFinished);
    EXPECT_TRUE(task->GetLevelInfo()->GetLevels().ChannelLevels.isEmpty()) << "no levels once stopped";
}

TEST_F(RecordingTest, ATaskThatCannotStartOrCopyReportsItAndKeepsTheRecording)
{
    auto config = MakeInstanceObject<TFileRecorderTaskConfig>(&fInstance);
    config->SetFilename(Path(QStringLiteral("lost.wav")));
    // The null device makes the start fail. The failure is kept as a state and a log entry and is
    // not thrown, so the task can be listed like any other.
    auto failed = MakeInstanceObject<TTestFileRecorderTask>(&fInstance, config.Get(), TRef<IBassRecordDevice>());
    EXPECT_EQ(failed->GetState(), tsError);
    EXPECT_TRUE(LogText().contains(QStringLiteral("File Recorder: Error recording to ") + Path(QStringLiteral("lost.wav"))));
    failed->Stop();
    // Stopping a task that never recorded must not turn its error into a normal finish.
    EXPECT_EQ(failed->GetState(), tsError);
    EXPECT_EQ(failed->GetActualDuration(), 0.0);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("lost.wav"))));

    config->SetEncoderSettingsOverride(true);
    dynamic_cast<TBassFileEncoderSettings*>(config->GetEncoderSettings().Get())->SetAudioFormat(effWAV16);
    config->SetFilename(Path(QStringLiteral("kept.wav")));
    config->SetCopyFilename(Path(QStringLiteral("no/such/folder")) + QStringLiteral("/\\0"));
    // Asks for the deletion, so that the file checked at the end survives just because the copy
    // failed.
    config->SetDeleteOriginalFile(true);
    auto task = MakeInstanceObject<TTestFileRecorderTask>(&fInstance, config.Get(), TRef<IBassRecordDevice>(fDevice));
    ASSERT_EQ(task->GetState(), tsRecording);
    // Some audio has to be in the file first, so that there is a recording to keep.
    ASSERT_TRUE(WaitUntil([&] { return task->GetActualDuration() > 0.2; }));
    task->Stop();
    // The recording itself went well, so the state is finished and not error; the failed copy
    // appears in the log.
    EXPECT_EQ(task->GetState(), tsFinished);
    EXPECT_TRUE(LogText().contains(QStringLiteral("File Recorder: Error copying ")));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("kept.wav")))) << "a failed copy keeps the recording";
}

TEST_F(RecordingTest, TaskSettingsCopyTheirOwnFileFormat)
{
    auto config = MakeInstanceObject<TFileRecorderTaskConfig>(&fInstance);
    EXPECT_EQ(config->GetInputNumber(), 1);
    // All 32 bits are set, so by default no item type is left out of the cue sheet.
    EXPECT_EQ(config->GetCueSheetItemTypes(), TPlaylistItemTypes::FromMask(0xFFFFFFFFu));
    dynamic_cast<TBassFileEncoderSettings*>(config->GetEncoderSettings().Get())->SetAudioFormat(effFLAC);
    config->SetRecordingID(QStringLiteral("news"));
    // Clone returns a general object, and the query gets the settings' interface back from it.
    const TRef<IFileRecorderTaskConfig> copy = Query<IFileRecorderTaskConfig>(config->Clone().Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRecordingID(), QStringLiteral("news"));
    EXPECT_EQ(copy->GetEncoderSettings()->GetAudioFormat(), effFLAC);
    // Changes the copy alone. If both shared one settings object, the original would turn to WAV16
    // as well.
    dynamic_cast<TBassFileEncoderSettings*>(copy->GetEncoderSettings().Get())->SetAudioFormat(effWAV16);
    EXPECT_EQ(config->GetEncoderSettings()->GetAudioFormat(), effFLAC) << "the copy has a format of its own";
}

TEST_F(RecordingTest, ExpansionsInFilenamePatternsCannotAddPathParts)
{
    TExpandVariablesContext context;
    // Titles come from outside the pattern. The slashes and the line break become underscores, so
    // the two characters before "name" give two of them and the whole stays one file name.
    context.CurrentTitle = QStringLiteral("../evil/\nname");
    EXPECT_EQ(ExpandRecordingFilename(&fInstance, context, QStringLiteral("/rec/%B.wav")),
              QStringLiteral("/rec/.._evil__name.wav"));
    // An expansion that is just ".." has no character to replace, so the path part is dropped: the
    // result is /rec/x.wav and doesn't climb to /x.wav.
    context.CurrentTitle = QStringLiteral("..");
    EXPECT_EQ(ExpandRecordingFilename(&fInstance, context, QStringLiteral("/rec/%B/x.wav")), QStringLiteral("/rec/x.wav"));
    // The pattern's own parts stay as they are.
    EXPECT_EQ(ExpandRecordingFilename(&fInstance, context, QStringLiteral("/rec/../day.wav")), QStringLiteral("/rec/../day.wav"));
}
