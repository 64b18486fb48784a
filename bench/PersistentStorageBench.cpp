// Our JSON text against QJsonDocument on the same ~10 MB document. The
// "vs_Qt" counter is QJsonDocument's time divided by ours (above 1: ours is
// faster), both in the thread's CPU time, so other work on the machine does
// not tilt it.

#include "Foundation/PersistentStorage.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QJsonDocument>

#include <algorithm>
#include <ctime>
#include <random>

namespace {

// Compared with QString lengths, that is UTF-16 units, so the UTF-8 form can come out somewhat
// larger: an "é" counts as one here but takes two bytes there.
constexpr qsizetype cTargetBytes = 10 * 1024 * 1024;

TRef<IPersistentObject> MakeRecord(std::mt19937& ioRandom, int iId)
{
    // The quotes, backslash, line break and tab need escaping in JSON, and the accents and the
    // emoji (a surrogate pair in UTF-16) leave ASCII, so the plain path is not the only one timed.
    static const QString words[] = {
        QStringLiteral("Morning"), QStringLiteral("Caf\u00e9"), QStringLiteral("\"Live\""), QStringLiteral("Jingle"),
        QStringLiteral("News\\Desk"), QStringLiteral("line\nbreak"), QStringLiteral("Tab\tbed"), QStringLiteral("\u00c5se"),
        QStringLiteral("Weather"), QStringLiteral("Traffic"), QStringLiteral("Smile \U0001F600"), QStringLiteral("Drive-time")};
    std::uniform_int_distribution<int> word(0, std::size(words) - 1);
    std::uniform_real_distribution<double> seconds(5, 600);
    std::uniform_int_distribution<int> tagCount(0, 5);

    const TRef<IPersistentObject> record = CreatePersistentObject();
    // The setters draw from the shared generator in turn, so reordering them changes the whole
    // document. Duration is rounded to three decimals (123.45678 becomes 123.457), while Gain
    // keeps its long fraction, from about -0.14 down to -16.2, so short and long numbers both
    // occur.
    record->SetNumber(QStringLiteral("ID"), iId)
        ->SetString(QStringLiteral("Title"), words[word(ioRandom)] + QLatin1Char(' ') + words[word(ioRandom)])
        ->SetString(QStringLiteral("Artist"), words[word(ioRandom)])
        ->SetNumber(QStringLiteral("Duration"), std::round(seconds(ioRandom) * 1000) / 1000)
        ->SetNumber(QStringLiteral("Gain"), seconds(ioRandom) / -37.0)
        ->SetBoolean(QStringLiteral("Active"), iId % 3 != 0)
        ->SetNull(QStringLiteral("Comment"));
    const TRef<IPersistentArray> tags = record->CreateArray(QStringLiteral("Tags"));
    // The count is drawn once, before the loop; a draw of 0 leaves the array empty.
    for (int i = tagCount(ioRandom); i > 0; --i)
        tags->AddString(words[word(ioRandom)]);
    record->CreateObject(QStringLiteral("Marks"))
        ->SetNumber(QStringLiteral("CueIn"), 0.25)
        ->SetNumber(QStringLiteral("FadeOut"), seconds(ioRandom))
        ->SetNumber(QStringLiteral("Year"), 1950 + iId % 70);
    return record;
}

// One content in four forms: Text and Utf8 feed the parsers, Tree and Qt feed the writers.
struct TDocument
{
    QString Text;
    QByteArray Utf8;
    TRef<IPersistentStorage> Tree;
    QJsonDocument Qt;
};

// Built on the first call and shared by the benchmarks after that. They fetch it before their
// loops, so the build does not fall into a measured iteration.
const TDocument& Document()
{
    static const TDocument document = [] {
        // The fixed seed repeats the same document from run to run with the same standard library.
        std::mt19937 random(1);
        const TRef<IPersistentObject> root = CreatePersistentObject();
        root->SetString(QStringLiteral("Name"), QStringLiteral("Benchmark library"));
        const TRef<IPersistentArray> items = root->CreateArray(QStringLiteral("Items"));
        qsizetype bytes = 0;
        // Each record is written once just to learn its length, plus 1 for the separating comma.
        // The record that crosses the target is still added, so the text ends slightly above it.
        for (int id = 1; bytes < cTargetBytes; ++id) {
            const TRef<IPersistentObject> record = MakeRecord(random, id);
            bytes += record->AsJSon(false, true).size() + 1;
            items->Add(record);
        }
        TDocument result;
        result.Text = root->AsJSon(false, true);
        result.Utf8 = result.Text.toUtf8();
        result.Tree = root;
        // Parsed from our own writer's output, so both libraries later write the same content.
        result.Qt = QJsonDocument::fromJson(result.Utf8);
        return result;
    }();
    return document;
}

// Counts the calling thread only: work handed to another thread, or time spent asleep, would not
// show up.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds one run of iWork takes.
template <class TWork>
double SecondsOf(TWork&& iWork)
{
    const double start = ThreadCpuSeconds();
    iWork();
    return ThreadCpuSeconds() - start;
}

void Finish(benchmark::State& ioState, double iQtSeconds, double iOurSeconds)
{
    // The compact UTF-8 size serves as the common measure, also where UTF-16 text is read or
    // indented text is written, so that the rates share one base.
    ioState.SetBytesProcessed(static_cast<int64_t>(ioState.iterations()) * Document().Utf8.size());
    if (iOurSeconds > 0)
        ioState.counters["vs_Qt"] = iQtSeconds / iOurSeconds;
}

// Runs ours and QJsonDocument's work by turns, so both see the same load;
// the benchmark's time is ours (manual time, CPU seconds). Each is timed on
// its second run in a row: the first one tidies the heap the other left, a
// cost that is not its own.
template <class TOurs, class TQt>
void Compare(benchmark::State& ioState, TOurs&& iOurs, TQt&& iQt)
{
    double ours = 0;
    double qt = 0;
    for (auto _ : ioState) {
        iOurs();
        const double seconds = SecondsOf(iOurs);
        // Takes effect only with UseManualTime() at the registration, so each benchmark that goes
        // through Compare needs it.
        ioState.SetIterationTime(seconds);
        ours += seconds;
        iQt();
        qt += SecondsOf(iQt);
    }
    Finish(ioState, qt, ours);
}

void ParseWithQt(const TDocument& iDocument)
{
    // The result is a temporary that dies at the end of this statement, so freeing it is part of
    // the measured time, as in the lambdas for our side.
    benchmark::DoNotOptimize(QJsonDocument::fromJson(iDocument.Utf8));
}

void BM_PersistentStorage_ParseText(benchmark::State& ioState)
{
    const TDocument& document = Document();
    Compare(
        ioState, [&] { benchmark::DoNotOptimize(JSONToPersistentStorage(document.Text)); },
        [&] { ParseWithQt(document); });
}
BENCHMARK(BM_PersistentStorage_ParseText)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PersistentStorage_ParseUtf8Stream(benchmark::State& ioState)
{
    const TDocument& document = Document();
    Compare(
        ioState,
        [&] {
            // A new buffer for each run, since one already read would stand at its end. The data
            // is set before opening, as QBuffer requires, and shares the document's bytes instead
            // of copying them.
            QBuffer buffer;
            buffer.setData(document.Utf8);
            buffer.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(LoadPersistentStorageFromStream(buffer));
        },
        [&] { ParseWithQt(document); });
}
BENCHMARK(BM_PersistentStorage_ParseUtf8Stream)->UseManualTime()->Unit(benchmark::kMillisecond);

// Qt alone on the library's own clock, for an absolute figure; it has no untimed first run as in
// Compare.
void BM_QJsonDocument_Parse(benchmark::State& ioState)
{
    const TDocument& document = Document();
    for (auto _ : ioState)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(document.Utf8));
    Finish(ioState, 0, 0);
}
BENCHMARK(BM_QJsonDocument_Parse)->Unit(benchmark::kMillisecond);

void BM_PersistentStorage_WriteCompact(benchmark::State& ioState)
{
    const TDocument& document = Document();
    Compare(
        ioState, [&] { benchmark::DoNotOptimize(document.Tree->AsJSon(false, true)); },
        [&] { benchmark::DoNotOptimize(document.Qt.toJson(QJsonDocument::Compact)); });
}
BENCHMARK(BM_PersistentStorage_WriteCompact)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same text as UTF-8 bytes, the form QJsonDocument hands out.
void BM_PersistentStorage_WriteCompactUtf8(benchmark::State& ioState)
{
    const TDocument& document = Document();
    // Our side pays for building the UTF-16 text and for converting it, while Qt produces its
    // bytes directly.
    Compare(
        ioState, [&] { benchmark::DoNotOptimize(document.Tree->AsJSon(false, true).toUtf8()); },
        [&] { benchmark::DoNotOptimize(document.Qt.toJson(QJsonDocument::Compact)); });
}
BENCHMARK(BM_PersistentStorage_WriteCompactUtf8)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QJsonDocument_WriteCompact(benchmark::State& ioState)
{
    const TDocument& document = Document();
    for (auto _ : ioState)
        benchmark::DoNotOptimize(document.Qt.toJson(QJsonDocument::Compact));
    // The zeros leave out "vs_Qt"; only the byte rate is set.
    Finish(ioState, 0, 0);
}
BENCHMARK(BM_QJsonDocument_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_PersistentStorage_WriteIndented(benchmark::State& ioState)
{
    // Both sides indent, each in its own layout, so the lengths of the two outputs may differ.
    const TDocument& document = Document();
    Compare(
        ioState, [&] { benchmark::DoNotOptimize(document.Tree->AsJSon(true, true)); },
        [&] { benchmark::DoNotOptimize(document.Qt.toJson(QJsonDocument::Indented)); });
}
BENCHMARK(BM_PersistentStorage_WriteIndented)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
