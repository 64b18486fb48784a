/*
 * Checks the peak analyzers against reference values worked out apart from them. The tests build
 * audio files with sox and ffmpeg, wrap them in playlist items and ask an analyzer for an envelope
 * at some offset and resolution. GetData answers at once, with false while values are still
 * approximate, and a background worker fills in the exact ones, so the tests poll through
 * ExactData before they compare. An in-memory cache service, shared between the test thread and
 * that worker, shows which blocks were stored and lets a later analyzer start from them. A block
 * holds 4096 values: level 0 covers the whole file with one block, and each further level doubles
 * the number of values.
 */
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"

#include "Classes/ObjectTestSupport.h"
#include "Foundation/FileTools.h"
#include "GUI/PeakDataServiceIntf.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "modules/BassAudio/AnalysisTestSupport.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"

#include <QHash>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A cache in memory that counts what it is asked.
class TMemoryPeakDataService final : public TRefCounted, public IPeakDataService
{
public:
    // Stays at 5 s because the setter is ignored. The expected store counts in the tests rest on
    // this value.
    double GetCacheThreshold() override { return 5.0; }
    void SetCacheThreshold(double) override {}
    // The date is ignored, so an entry never counts as outdated. On a miss oData keeps what it
    // held before.
    bool GetPeakData(const QString& iURL, int iLevel, TPeakData& oData, TDateTime, int iIndex) override
    {
        std::lock_guard lock(fMutex);
        const auto it = fBlocks.constFind(Key(iURL, iLevel, iIndex));
        if (it == fBlocks.constEnd())
            return false;
        oData = *it;
        return true;
    }
    void SetPeakData(const QString& iURL, int iLevel, const TPeakData& iData, int iIndex) override
    {
        std::lock_guard lock(fMutex);
        // Counts calls, not distinct blocks: storing the same key twice gives 2, so an expected
        // count of 1 also rules out a repeated store.
        ++Stored;
        fBlocks.insert(Key(iURL, iLevel, iIndex), iData);
    }
    // Empties the whole cache whatever the URL, which is enough while a test keeps one file per
    // service. The URL is recorded so that a test can check what was passed.
    void DeletePeakData(const QString& iURL) override
    {
        std::lock_guard lock(fMutex);
        Deleted.append(iURL);
        fBlocks.clear();
    }
    // Takes each key apart again to find the blocks of this URL, which works as long as the URL
    // itself has no '|'. SetCacheData runs with the mutex held, and std::mutex is not recursive,
    // so the analyzer must not call back into this service from there.
    void FillCache(const QString& iURL, IPeakAnalyzer* iAnalyzer, TDateTime) override
    {
        std::lock_guard lock(fMutex);
        for (auto it = fBlocks.constBegin(); it != fBlocks.constEnd(); ++it) {
            const QStringList parts = it.key().split(u'|');
            if (parts[0] == iURL)
                iAnalyzer->SetCacheData(parts[1].toInt(), parts[2].toInt(), it.value());
        }
    }

    // Atomic because tests read it without taking the mutex while the worker may be adding to it.
    std::atomic<int> Stored = 0;
    QStringList Deleted;

private:
    // Private, so an instance can live only on the heap and end through its reference count; a
    // local variable of this type does not compile.
    ~TMemoryPeakDataService() override = default;
    // Block 4 of level 3 gets the key "<url>|3|4". FillCache relies on this order of the parts.
    static QString Key(const QString& iURL, int iLevel, int iIndex)
    {
        return QStringLiteral("%1|%2|%3").arg(iURL).arg(iLevel).arg(iIndex);
    }
    // The analyzer's worker stores while the test reads.
    std::mutex fMutex;
    QHash<QString, TPeakData> fBlocks;
};

class BassPeakAnalyzerTest : public AnalysisTestBase
{
protected:
    void TearDown() override
    {
        // Has to come before the base class tears down, so that no background work is still
        // running while the fixture goes away.
        StopPeakAnalysis();
        AnalysisTestBase::TearDown();
    }
    // Sets the service before Initialize, so the cache is in place by the time the analyzer takes
    // up its item. Without a second argument the service is null and the analyzer works without a
    // cache.
    TRef<TBassPeakAnalyzer> Analyzer(IPlaylistItem* iItem, TRef<IPeakDataService> iService = {})
    {
        const TRef<TBassPeakAnalyzer> analyzer = MakeInstanceObject<TBassPeakAnalyzer>(&fInstance);
        analyzer->SetPeakDataService(std::move(iService));
        analyzer->Initialize(iItem);
        return analyzer;
    }
    // Asks until every value is exact (at most 30 s).
    static std::vector<float> ExactData(IPeakAnalyzer* iAnalyzer, double iOffset, double iResolution, size_t iCount)
    {
        std::vector<float> data(iCount);
        // Each attempt overwrites the data and repeats the request. Running out of attempts is a
        // non-fatal failure: the last approximate values are returned, and the caller's own checks
        // then run on them.
        for (int attempt = 0; attempt < 3000; ++attempt) {
            if (iAnalyzer->GetData(iOffset, iResolution, data))
                return data;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "values never became exact";
        return data;
    }
    // The largest magnitude of each of 4096 slices of ffmpeg's float decode of the file.
    std::vector<float> ReferenceLevel0(const QString& iPath)
    {
        // A decoder other than the analyzer's own makes this an independent check. The output is
        // raw 32-bit floats with the channels interleaved, so the maximum of a slice is taken over
        // both channels.
        const TToolResult decoded =
            RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), iPath,
                                               QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
        EXPECT_EQ(decoded.ExitCode, 0);
        std::vector<float> samples(size_t(decoded.Output.size()) / 4);
        std::memcpy(samples.data(), decoded.Output.constData(), samples.size() * 4);
        // Kept fractional so that slices don't drift: 20 s of 44.1 kHz stereo are 1764000 floats,
        // or about 430.66 per slice. Float 430 still falls into slot 0 and float 431 into slot 1.
        const double perValue = double(qint64(samples.size() * 4) / 4) / 4096.0;
        std::vector<float> reference(4096, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) {
            // The clamp keeps the last samples in slot 4095 should the division round up to 4096.
            const size_t slot = std::min<size_t>(4095, size_t(double(i) / perValue));
            reference[slot] = std::max(reference[slot], std::fabs(samples[i]));
        }
        return reference;
    }
};

TEST_F(BassPeakAnalyzerTest, LevelZeroHoldsTheSliceMaximaOfTheDecodedSamples)
{
    // A rising tone, so every slice has its own maximum.
    const QString path = Sox(QStringLiteral("rise.wav"),
                             {QStringLiteral("synth"), QStringLiteral("20"), QStringLiteral("sine"),
                              QStringLiteral("300"), QStringLiteral("fade"), QStringLiteral("t"), QStringLiteral("20")},
                             44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
    const TRef<IFilePlaylistItem> item = NewItem(path);
    item->SetDuration(20.0);
    const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get());
    std::vector<float> first(4096);
    // The first request can't be exact, as nothing has been decoded yet.
    EXPECT_FALSE(analyzer->GetData(0.0, 4096.0 / 20.0, first));
    // 4096 values over 20 s are 204.8 a second, so each value asked for is exactly one level-0
    // value and no averaging blurs the comparison.
    const std::vector<float> values = ExactData(analyzer.Get(), 0.0, 4096.0 / 20.0, 4096);
    const std::vector<float> reference = ReferenceLevel0(path);
    int differences = 0;
    for (size_t i = 0; i < 4096; ++i) {
        // Slices may meet a sample apart where the counts do not divide evenly.
        if (std::fabs(values[i] - reference[i]) > 0.002f)
            ++differences;
    }
    EXPECT_EQ(differences, 0);
    EXPECT_NEAR(item->GetDuration(), 20.0, 0.001);

    // 10 values a second: 200 values, each the mean of 21 level-0 values.
    const std::vector<float> coarse = ExactData(analyzer.Get(), 0.0, 10.0, 200);
    for (size_t i : {size_t(0), size_t(57), size_t(199)}) {
        // 4096 / 200 is 20.48, rounded up to 21, so neighbouring windows can share a value. Index
        // 57 starts at 1167 (from 1167.36), and index 199 starts at 4075 and ends on 4095, the
        // last value there is.
        const qint64 firstPosition = qint64(double(i) / 200.0 * 4096.0);
        double sum = 0.0;
        for (qint64 p = firstPosition; p < std::min<qint64>(firstPosition + 21, 4096); ++p)
            sum += values[size_t(p)];
        EXPECT_NEAR(coarse[i], sum / 21.0, 1e-5) << i;
    }
}

TEST_F(BassPeakAnalyzerTest, FinerLevelsAreComputedOnRequestAndCachedWhenNotTooFine)
{
    const QString path = Sox(QStringLiteral("tone.wav"),
                             {QStringLiteral("synth"), QStringLiteral("20"), QStringLiteral("sine"),
                              QStringLiteral("300"), QStringLiteral("vol"), QStringLiteral("0.25")},
                             44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
    const TRef<IFilePlaylistItem> item = NewItem(path);
    item->SetDuration(20.0);
    const TRef<TMemoryPeakDataService> service = MakeRef<TMemoryPeakDataService>();
    const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get(), service);
    // 1000 values a second: 20000 values, level 3 (32768), two level values each.
    std::vector<float> approximate(100);
    // The request matters more than its result: the answer is only approximate, but it makes the
    // worker compute the block around 10 s.
    EXPECT_FALSE(analyzer->GetData(10.0, 1000.0, approximate));
    const std::vector<float> exact = ExactData(analyzer.Get(), 10.0, 1000.0, 100);
    // Each value spans a millisecond of a 300 Hz tone: at most its crest.
    float largest = 0.0f;
    for (float value : exact) {
        EXPECT_LE(value, 0.2501f);
        largest = std::max(largest, value);
    }
    // Half a wave of 300 Hz lasts 1.67 ms, longer than the span of one value, so many values miss
    // the crest. Only the largest of the hundred has to reach it.
    EXPECT_GT(largest, 0.249f);
    // A level-3 block spans 2.5 s, below the service's 5 s: nothing was stored.
    EXPECT_EQ(service->Stored.load(), 0);
    // 10 values a second are answered from level 0, whose single block spans the full 20 s and is
    // therefore stored.
    ExactData(analyzer.Get(), 0.0, 10.0, 200);
    // Read without any wait, so a block must already be stored by the time its values are reported
    // as exact.
    EXPECT_EQ(service->Stored.load(), 1);

    // A new analyzer of the same file starts from the cache without decoding.
    const TRef<TBassPeakAnalyzer> second = Analyzer(item.Get(), service);
    std::vector<float> cached(200);
    // True on the very first request, and the state below is still uninitialized: the cached block
    // alone answers it, with no stream opened.
    EXPECT_TRUE(second->GetData(0.0, 10.0, cached));
    EXPECT_EQ(second->State(), pasUninitialized);
    second->ClearCache();
    EXPECT_EQ(service->Deleted, QStringList{QStringLiteral("file://") + path});
}

// The first analysis counts a compressed file's length from its packets
// instead of decoding it twice. Whatever the file, the length, the item's
// duration and the peaks come out as a full decode gives them: a count the
// decode refutes falls back to decoding the length.
TEST_F(BassPeakAnalyzerTest, CountedLengthsGiveTheDecodedLengthAndPeaks)
{
    enum TDamage { dNone, dTruncated, dJunkInside };
    const struct {
        const char* Name;
        const char* File;
        double Seconds;
        QStringList Encoder;
        TDamage Damage;
        bool CountHolds; // the count must be confirmed (no second decode)
        // Two decodes of AAC in MP4 from the start may place the audio
        // apart (the seek to the start races the decoder's first reads), so
        // that row's peaks are not compared value for value.
        bool SamePeaks = true;
    } rows[] = {
        {"MP3 with a LAME header", "cbr.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"}, dNone, true},
        {"MP3 without a header", "plain.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"}, dNone, true},
        {"VBR MP3", "vbr.mp3", 3.0, {"-c:a", "libmp3lame", "-q:a", "4"}, dNone, true},
        {"MP3 of a tenth of a second", "short.mp3", 0.1, {"-c:a", "libmp3lame"}, dNone, true},
        {"AAC in M4A", "aac.m4a", 3.0, {"-c:a", "aac", "-b:a", "128k"}, dNone, false, false},
        {"WAV", "pcm.wav", 3.0, {"-c:a", "pcm_s16le"}, dNone, true},
        {"FLAC", "lossless.flac", 3.0, {"-c:a", "flac"}, dNone, true},
        {"Vorbis in Ogg", "vorbis.ogg", 3.0, {"-c:a", "libvorbis"}, dNone, false},
        {"MP3 cut off inside a frame", "cut.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"}, dTruncated, false},
        {"MP3 with junk inside", "junk.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"}, dJunkInside, false},
    };
    // Each pass compares three things for one file: a prescanned decode as the reference, a stream
    // with a counted length read to its end, and the analyzer with its stored block.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A rising tone, so every slice of the whole-file block has its own peak.
        const QString source = Sox(QStringLiteral("source.wav"),
                                   {QStringLiteral("synth"), QString::number(row.Seconds), QStringLiteral("sine"),
                                    QStringLiteral("300"), QStringLiteral("fade"), QStringLiteral("t"),
                                    QString::number(row.Seconds)},
                                   44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
        const QString path = Path(QString::fromLatin1(row.File));
        ASSERT_TOOL(QStringLiteral("ffmpeg"),
                    QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), source}
                        + row.Encoder + QStringList{path});
        if (row.Damage != dNone) {
            QByteArray bytes = ReadFileBytes(path);
            if (row.Damage == dTruncated) {
                // 3 s at 128 kbit/s are about 48000 bytes, of which some 28900 remain.
                bytes.truncate(bytes.size() * 3 / 5 + 101);
            } else {
                QByteArray junk(7000, '\0');
                // The fixed seed gives the same junk on every run, so a failure can be repeated.
                QRandomGenerator random(91);
                for (char& byte : junk)
                    byte = char(random.bounded(256));
                bytes.insert(bytes.size() / 2 + 37, junk);
            }
            WriteFileBytes(path, bytes);
        }
        const TRef<IFilePlaylistItem> item = NewItem(path);

        // What a full decode says: today's length and whole-file block.
        TBassDecodeStream decoded(item->CreateFileData(apAnalyze).Get(), TBassDecodeStream::lmPrescanned, QStringLiteral("open"));
        const qint64 decodedBytes = decoded.Length();
        ASSERT_GT(decodedBytes, 0);
        // Nothing sets this flag, so the reference block is computed to its end.
        std::atomic<bool> never{false};
        TPeakData reference;
        // Runs directly on the test's thread, past the worker, the polling and the cache service.
        ASSERT_TRUE(TBassPeakAnalyzer::ComputeBlock(decoded, decodedBytes, 0, 0, never, reference));

        // The count against the decode of the same stream.
        TBassDecodeStream counted(item->CreateFileData(apAnalyze).Get(), TBassDecodeStream::lmCounted, QStringLiteral("open"));
        std::vector<float> buffer(16384);
        qint64 read = 0;
        // Read takes and returns bytes, hence the factor 4; zero or a negative result ends the
        // loop. The stream has to be read to its end before the verdict is asked, since only the
        // full decode can confirm or refute the count.
        for (qint64 got = 0; (got = counted.Read(buffer.data(), quint32(buffer.size() * 4))) > 0;)
            read += got;
        // Holds whatever the verdict: the stream delivers exactly as many bytes as its Length()
        // says.
        EXPECT_EQ(read, counted.Length());
        const TAlCountedLength verdict = counted.CountedLength();
        // A row without CountHolds accepts either verdict, but the verdict must be true: confirmed
        // only if the length equals the prescanned one, differing only if it does not.
        if (row.CountHolds)
            EXPECT_EQ(verdict, alclConfirmed);
        if (verdict == alclConfirmed)
            EXPECT_EQ(counted.Length(), decodedBytes);
        else
            EXPECT_TRUE(verdict == alclDiffers && counted.Length() != decodedBytes) << verdict;

        // The analyzer: duration and stored block as the full decode gives them.
        item->SetDuration(1.0);
        const TRef<TMemoryPeakDataService> service = MakeRef<TMemoryPeakDataService>();
        const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get(), service);
        // These ten values cover one second, which lies mostly past the end of the 0.1 s file and
        // still has to become exact.
        ExactData(analyzer.Get(), 0.0, 10.0, 10);
        // Durations are kept to the millisecond.
        EXPECT_NEAR(item->GetDuration(), decoded.Seconds(decodedBytes), 0.0005);
        TPeakData stored;
        ASSERT_TRUE(service->GetPeakData(QStringLiteral("file://") + path, 0, stored, TDateTime(), 0));
        if (row.SamePeaks)
            EXPECT_TRUE(stored == reference);
        // One store even where the count was refuted, so a block placed by a wrong length must not
        // reach the service. The files last about 3 s at most, below the 5 s threshold, so the
        // whole-file block is stored however short its span.
        EXPECT_EQ(service->Stored.load(), 1);
    }
}

// Blocks of a finer level asked first wait for the whole-file read that
// confirms the counted length, so none is ever placed by a wrong one.
TEST_F(BassPeakAnalyzerTest, FinerBlocksOfACountedFileFollowTheConfirmingRead)
{
    const QString source = Sox(QStringLiteral("source.wav"),
                               {QStringLiteral("synth"), QStringLiteral("40"), QStringLiteral("sine"), QStringLiteral("300"),
                                QStringLiteral("fade"), QStringLiteral("t"), QStringLiteral("40")},
                               44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
    const QString path = Path(QStringLiteral("finer.mp3"));
    ASSERT_TOOL(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), source,
                                           QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), path});
    const TRef<IFilePlaylistItem> item = NewItem(path);
    TBassDecodeStream decoded(item->CreateFileData(apAnalyze).Get(), TBassDecodeStream::lmPrescanned, QStringLiteral("open"));
    // With the decoded length set from the start, the level and the block chosen for the request
    // don't shift when the analysis settles the duration.
    item->SetDuration(decoded.Seconds(decoded.Length()));
    const TRef<TMemoryPeakDataService> service = MakeRef<TMemoryPeakDataService>();
    const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get(), service);
    // 200 values a second from 20 s on: level 1 (8192 values), its second block.
    ExactData(analyzer.Get(), 20.0, 200.0, 100);
    std::atomic<bool> never{false};
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        // Picks block 0 of level 0 and block 1 of level 1. The test never asks for level 0, so
        // finding it in the service shows that the whole-file read took place.
        const int index = level;
        TPeakData reference;
        // The same stream serves both blocks in turn, so ComputeBlock has to move it to the
        // block's start itself and can't rely on where the last call left it.
        ASSERT_TRUE(TBassPeakAnalyzer::ComputeBlock(decoded, decoded.Length(), level, index, never, reference));
        TPeakData stored;
        // Both are 20 s or more, above the service's 5 s: both were stored.
        ASSERT_TRUE(service->GetPeakData(QStringLiteral("file://") + path, level, stored, TDateTime(), index));
        EXPECT_TRUE(stored == reference);
    }
}

TEST_F(BassPeakAnalyzerTest, UndecodableFilesShowFullScale)
{
    const QString path = Path(QStringLiteral("junk.mp3"));
    WriteFileBytes(path, QByteArray(5000, 'z'));
    const TRef<IFilePlaylistItem> item = NewItem(path);
    item->SetDuration(10.0);
    const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get());
    // A failed decode still ends in an exact answer, full scale throughout, so a caller that polls
    // stops asking instead of waiting for good.
    for (float value : ExactData(analyzer.Get(), 0.0, 10.0, 100))
        EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(analyzer->State(), pasError);
}

// Has no expectations of its own: it passes if nothing crashes or hangs when an analyzer is
// released with a request under way.
TEST_F(BassPeakAnalyzerTest, AnalyzersGoingAwayMidWorkStopCleanly)
{
    const QString path = Sox(QStringLiteral("long.wav"),
                             {QStringLiteral("synth"), QStringLiteral("60"), QStringLiteral("pinknoise")}, 44100, 2,
                             {QStringLiteral("-b"), QStringLiteral("16")});
    for (int i = 0; i < 8; ++i) {
        const TRef<IFilePlaylistItem> item = NewItem(path);
        item->SetDuration(60.0);
        TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get());
        std::vector<float> data(1000);
        analyzer->GetData(0.0, 10000.0, data);
        // Waits 0, 5, and so on up to 35 ms, so that the release meets the worker at different
        // stages of its work.
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 5));
        analyzer = nullptr;
    }
    // TearDown stops the analysis once more, so a second stop with nothing running must be
    // harmless.
    StopPeakAnalysis();
}

TEST_F(BassPeakAnalyzerTest, WrongItemKindIsRefused)
{
    const TRef<TBassPeakAnalyzer> analyzer = MakeInstanceObject<TBassPeakAnalyzer>(&fInstance);
    const TRef<IPlaylistItem> silence = QueryForced<IPlaylistItem>(
        fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Break")));
    // A plain try block instead of EXPECT_THROW, because the message is checked as well. Only its
    // fixed beginning is compared, as the class of the item follows it.
    try {
        analyzer->Initialize(silence.Get());
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("BassPeakAnalyzer: Invalid item class: ")));
    }
}

// A square wave holds its peak in every slice, so averaging leaves the level as it is. The loud
// entry plays from 1 s to 3 s and covers values 10 to 29.
TEST_F(BassPeakAnalyzerTest, MultiPlaylistShowsTheLargerScaledEnvelope)
{
    const QString quiet = Sox(QStringLiteral("quiet.wav"), {QStringLiteral("synth"), QStringLiteral("4"),
                                                            QStringLiteral("square"), QStringLiteral("100"),
                                                            QStringLiteral("vol"), QStringLiteral("0.2")},
                              44100, 1, {QStringLiteral("-b"), QStringLiteral("16")});
    const QString loud = Sox(QStringLiteral("loud.wav"), {QStringLiteral("synth"), QStringLiteral("2"),
                                                          QStringLiteral("square"), QStringLiteral("100"),
                                                          QStringLiteral("vol"), QStringLiteral("0.8")},
                             44100, 1, {QStringLiteral("-b"), QStringLiteral("16")});
    const TRef<TMultiPlaylist> playlist = MakeInstanceObject<TMultiPlaylist>(&fInstance, false);
    const TRef<IFilePlaylistItem> first = NewItem(quiet);
    first->SetDuration(4.0);
    const TRef<IFilePlaylistItem> second = NewItem(loud);
    second->SetDuration(2.0);
    // -6 dB halves the loud entry to 0.4.
    second->SetAmplification(-6.0206);
    playlist->AddItem(first.Get(), 0.0, false, 0, 0, nullptr);
    playlist->AddItem(second.Get(), 1.0, false, 0, 0, nullptr);
    const TRef<TMultiPeakAnalyzer> multi = MakeInstanceObject<TMultiPeakAnalyzer>(&fInstance, playlist.Get());
    const std::vector<float> data = ExactData(multi.Get(), 0.0, 10.0, 40);
    for (size_t i : {size_t(2), size_t(8)})
        EXPECT_NEAR(data[i], 0.2f, 0.01f) << i;
    // 0.4 and not 0.6: where entries overlap, the larger envelope wins and they are not added. The
    // indices keep clear of the borders at 10 and 30, where a value could mix both levels.
    for (size_t i : {size_t(12), size_t(25)})
        EXPECT_NEAR(data[i], 0.4f, 0.01f) << i;
    EXPECT_NEAR(data[35], 0.2f, 0.01f);
}

TEST_F(BassPeakAnalyzerTest, DummyAnalyzerIsFlatOverTheItem)
{
    // No file of this name is created. The dummy analyzer needs only the item's duration.
    const TRef<IFilePlaylistItem> item = NewItem(Path(QStringLiteral("any.wav")));
    item->SetDuration(5.0);
    const TRef<TDummyPeakAnalyzer> dummy = MakeInstanceObject<TDummyPeakAnalyzer>(&fInstance, 0.5);
    dummy->Initialize(item.Get());
    std::vector<float> data(80);
    // Starts 2 s before the item: values 0 to 19 lie ahead of it, 20 to 69 cover its 5 s, and 70
    // to 79 follow its end. The answer is exact at once, so no polling is needed.
    EXPECT_TRUE(dummy->GetData(-2.0, 10.0, data));
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i], i < 20 || i >= 70 ? 0.0f : 0.5f) << i;
    // The formula alone would give 1e-10, which a float can hold, so the exact zero means that
    // very low levels are cut off to silence.
    EXPECT_EQ(DbToLinearLevel(-200.0), 0.0f);
    EXPECT_NEAR(DbToLinearLevel(-6.0), 0.501f, 0.001f);
}

} // namespace
