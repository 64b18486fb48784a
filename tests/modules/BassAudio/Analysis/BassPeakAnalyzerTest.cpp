#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"

#include "Classes/ObjectTestSupport.h"
#include "Foundation/FileTools.h"
#include "GUI/PeakDataServiceIntf.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "modules/BassAudio/AnalysisTestSupport.h"

#include <QHash>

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
    double GetCacheThreshold() override { return 5.0; }
    void SetCacheThreshold(double) override {}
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
        ++Stored;
        fBlocks.insert(Key(iURL, iLevel, iIndex), iData);
    }
    void DeletePeakData(const QString& iURL) override
    {
        std::lock_guard lock(fMutex);
        Deleted.append(iURL);
        fBlocks.clear();
    }
    void FillCache(const QString& iURL, IPeakAnalyzer* iAnalyzer, TDateTime) override
    {
        std::lock_guard lock(fMutex);
        for (auto it = fBlocks.constBegin(); it != fBlocks.constEnd(); ++it) {
            const QStringList parts = it.key().split(u'|');
            if (parts[0] == iURL)
                iAnalyzer->SetCacheData(parts[1].toInt(), parts[2].toInt(), it.value());
        }
    }

    std::atomic<int> Stored = 0;
    QStringList Deleted;

private:
    ~TMemoryPeakDataService() override = default;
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
        StopPeakAnalysis();
        AnalysisTestBase::TearDown();
    }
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
        const TToolResult decoded =
            RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), iPath,
                                               QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
        EXPECT_EQ(decoded.ExitCode, 0);
        std::vector<float> samples(size_t(decoded.Output.size()) / 4);
        std::memcpy(samples.data(), decoded.Output.constData(), samples.size() * 4);
        const double perValue = double(qint64(samples.size() * 4) / 4) / 4096.0;
        std::vector<float> reference(4096, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) {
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
    EXPECT_FALSE(analyzer->GetData(0.0, 4096.0 / 20.0, first));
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
    EXPECT_FALSE(analyzer->GetData(10.0, 1000.0, approximate));
    const std::vector<float> exact = ExactData(analyzer.Get(), 10.0, 1000.0, 100);
    // Each value spans a millisecond of a 300 Hz tone: at most its crest.
    float largest = 0.0f;
    for (float value : exact) {
        EXPECT_LE(value, 0.2501f);
        largest = std::max(largest, value);
    }
    EXPECT_GT(largest, 0.249f);
    // A level-3 block spans 2.5 s, below the service's 5 s: nothing was stored.
    EXPECT_EQ(service->Stored.load(), 0);
    ExactData(analyzer.Get(), 0.0, 10.0, 200);
    EXPECT_EQ(service->Stored.load(), 1);

    // A new analyzer of the same file starts from the cache without decoding.
    const TRef<TBassPeakAnalyzer> second = Analyzer(item.Get(), service);
    std::vector<float> cached(200);
    EXPECT_TRUE(second->GetData(0.0, 10.0, cached));
    EXPECT_EQ(second->State(), pasUninitialized);
    second->ClearCache();
    EXPECT_EQ(service->Deleted, QStringList{QStringLiteral("file://") + path});
}

TEST_F(BassPeakAnalyzerTest, UndecodableFilesShowFullScale)
{
    const QString path = Path(QStringLiteral("junk.mp3"));
    WriteFileBytes(path, QByteArray(5000, 'z'));
    const TRef<IFilePlaylistItem> item = NewItem(path);
    item->SetDuration(10.0);
    const TRef<TBassPeakAnalyzer> analyzer = Analyzer(item.Get());
    for (float value : ExactData(analyzer.Get(), 0.0, 10.0, 100))
        EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(analyzer->State(), pasError);
}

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
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 5));
        analyzer = nullptr;
    }
    StopPeakAnalysis();
}

TEST_F(BassPeakAnalyzerTest, WrongItemKindIsRefused)
{
    const TRef<TBassPeakAnalyzer> analyzer = MakeInstanceObject<TBassPeakAnalyzer>(&fInstance);
    const TRef<IPlaylistItem> silence = QueryForced<IPlaylistItem>(
        fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Break")));
    try {
        analyzer->Initialize(silence.Get());
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("BassPeakAnalyzer: Invalid item class: ")));
    }
}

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
    for (size_t i : {size_t(12), size_t(25)})
        EXPECT_NEAR(data[i], 0.4f, 0.01f) << i;
    EXPECT_NEAR(data[35], 0.2f, 0.01f);
}

TEST_F(BassPeakAnalyzerTest, DummyAnalyzerIsFlatOverTheItem)
{
    const TRef<IFilePlaylistItem> item = NewItem(Path(QStringLiteral("any.wav")));
    item->SetDuration(5.0);
    const TRef<TDummyPeakAnalyzer> dummy = MakeInstanceObject<TDummyPeakAnalyzer>(&fInstance, 0.5);
    dummy->Initialize(item.Get());
    std::vector<float> data(80);
    EXPECT_TRUE(dummy->GetData(-2.0, 10.0, data));
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i], i < 20 || i >= 70 ? 0.0f : 0.5f) << i;
    EXPECT_EQ(DbToLinearLevel(-200.0), 0.0f);
    EXPECT_NEAR(DbToLinearLevel(-6.0), 0.501f, 0.001f);
}

} // namespace
