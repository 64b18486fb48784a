// The PFL player screen object: from the drop of a local MP3 to its first
// non-silent sample on the routing node's mix, on the tests' playout bed
// (the no-audio layer, rendered offline).
//
// Goal: under 100 ms (BM_DropToFirstSample). The time per iteration is the
// drop itself (building the item's copy, its source and the external PFL
// player, and starting it); the counter first_sample_ms adds the audio
// before the first non-silent sample of the rendered mix, which a device
// pulling in real time plays first, and drop_ms is the drop alone.
// Between iterations, untimed, the item is closed again.

#include "GUI/ScreenObjects/Forms/PFLToolWindow.h"

#include "Classes/FileAccess/FileManager.h"
#include "GUI/GUIEnumerationTables.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutTestSupport.h"
#include "Support/ExternalProcess.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

class TPFLBenchBed : public PlayoutTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        RegisterGUIEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemClasses(*fFactory);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
        fObject = MakeInstanceObject<TPFLToolWindowConfigObject>(&fInstance);
        fForm.reset(dynamic_cast<TPFLToolWindowForm*>(fObject->CreateFormInstance(nullptr, nullptr)));
        fForm->UpdateTimer()->stop();
        fMP3 = Path(QStringLiteral("tone.mp3"));
        RunExternal(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("sine=frequency=440:duration=5"), fMP3});
    }
    void Down()
    {
        fForm.reset();
        fObject = nullptr;
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        TearDown();
    }
    bool Ready() const { return QFile::exists(fMP3) && fForm; }

    // The drop's seconds.
    double Drop()
    {
        const TRef<IPlaylist> items = fFactory->CreatePlaylist();
        items->Add(fFactory->CreatePlaylistItemFromFile(fMP3, {}, nullptr).Get());
        const auto start = std::chrono::steady_clock::now();
        fForm->Drop(items.Get(), false);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The seconds of mix before the first sample that is not silence; -1
    // when none in the first second.
    double FirstSampleSeconds()
    {
        QFile file(Render(1.0, QStringLiteral("pfl.wav")));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray data = file.readAll();
        const qsizetype start = data.indexOf("data");
        if (start < 0)
            return -1;
        for (qsizetype at = start + 8; at + 4 <= data.size(); at += 4) {
            float value = 0;
            std::memcpy(&value, data.constData() + at, 4);
            if (std::abs(value) > 1e-4f)
                return double((at - start - 8) / 8) / fRate;
        }
        return -1;
    }
    void Close() { fForm->CloseItem(); }

private:
    TRef<TFileManager> fFileManager;
    TRef<TPFLToolWindowConfigObject> fObject;
    std::unique_ptr<TPFLToolWindowForm> fForm;
    QString fMP3;
};

TPFLBenchBed* gBed = nullptr;

void BM_DropToFirstSample(benchmark::State& state)
{
    if (!gBed->Ready()) {
        state.SkipWithError("no MP3 (ffmpeg is needed)");
        return;
    }
    double drops = 0;
    double firsts = 0;
    int count = 0;
    for (auto _ : state) {
        const double drop = gBed->Drop();
        state.SetIterationTime(drop);
        state.PauseTiming();
        const double first = gBed->FirstSampleSeconds();
        gBed->Close();
        state.ResumeTiming();
        if (first < 0) {
            state.SkipWithError("no sound within a second");
            return;
        }
        drops += drop;
        firsts += drop + first;
        ++count;
    }
    state.counters["drop_ms"] = 1000 * drops / count;
    state.counters["first_sample_ms"] = 1000 * firsts / count;
}
BENCHMARK(BM_DropToFirstSample)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TPFLBenchBed bed;
    bed.Up();
    gBed = &bed;
    benchmark::RunSpecifiedBenchmarks();
    gBed = nullptr;
    bed.Down();
    benchmark::Shutdown();
    return 0;
}
