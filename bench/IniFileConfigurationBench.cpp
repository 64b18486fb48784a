/*
 * Measures how fast an INI-backed configuration reads and writes one category of 5,000 numbered
 * sections. Both benchmarks take their data from MakeSections and put a first file on disk with
 * WriteCategory, whose size then serves for the bytes-per-second figure. The read case makes a new
 * store for each pass, while the write case keeps one store and replaces the sections in it again
 * and again. Each benchmark has its own temporary folder, so neither sees the other's file.
 */
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/IniFileConfiguration.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int cSectionCount = 5000;
// Must equal the number of Write calls per element in MakeSections, since the read benchmark
// compares the last section's count with it.
constexpr int cKeysPerSection = 8;
const QString cCategory = QStringLiteral("remote");
const QString cPrefix = QStringLiteral("Remote");

// Numbered sections as configuration object lists store them: a few typed
// keys per element, one of them quoted and one multi-line.
TRef<IConfigValuesList> MakeSections()
{
    TRef<TConfigStringListList> list = MakeRef<TConfigStringListList>();
    for (int i = 0; i < cSectionCount; ++i) {
        TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
        values->WriteString(QStringLiteral("Class"), QStringLiteral("TTCPCommandRemote"));
        // The blanks at both ends are part of the value and have to survive the round trip, which
        // is what makes this the quoted key.
        values->WriteString(QStringLiteral("Caption"), QStringLiteral(" Studio %1 ").arg(i));
        values->WriteOnOff(QStringLiteral("Enabled"), i % 2 == 0);
        values->WriteInteger(QStringLiteral("Port"), 10000 + i);
        values->WriteFloat(QStringLiteral("Gain"), i * 0.25);
        values->WriteColor(QStringLiteral("Color"), i * 977);
        // The embedded line breaks make this the multi-line key, with two command lines and a
        // closing break.
        values->WriteString(QStringLiteral("Commands"), QStringLiteral("PLAYLIST 1 NEXT\r\nPLAYER 1-%1 STOP\r\n").arg(i));
        values->WriteString(QStringLiteral("Host"), QStringLiteral("studio-%1.example").arg(i));
        list->Add(values);
    }
    return list;
}

void WriteCategory(const QString& iFolder, const IConfigValuesList* iSections)
{
    // The store is local to this call, so callers get a file on disk and no store that still holds
    // the values. Flush comes last because it saves what the line before has put into the store.
    TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(iFolder);
    store->WriteMultiSectionValues(cCategory, cPrefix, iSections);
    store->Flush();
}

void BM_IniFileConfiguration_ReadCategory(benchmark::State& ioState)
{
    QTemporaryDir dir;
    WriteCategory(dir.path(), MakeSections().Get());
    const qint64 fileSize = QFileInfo(dir.filePath(cCategory + QStringLiteral(".ini"))).size();
    for (auto _ : ioState) {
        // A new store per iteration has nothing in memory from the pass before, so opening and
        // parsing the file is part of the measured time.
        TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(dir.path());
        TRef<IConfigValuesList> sections = store->ReadMultiSectionValues(cCategory, cPrefix);
        // Guards against a fast but incomplete read: all 5,000 sections must be there, and the
        // last must have its 8 keys.
        if (sections->GetCount() != cSectionCount || sections->Last()->GetCount() != cKeysPerSection)
            ioState.SkipWithError("the category did not read back");
        benchmark::DoNotOptimize(sections);
    }
    ioState.SetBytesProcessed(ioState.iterations() * fileSize);
    ioState.SetItemsProcessed(ioState.iterations() * cSectionCount);
}
BENCHMARK(BM_IniFileConfiguration_ReadCategory)->Unit(benchmark::kMillisecond);

void BM_IniFileConfiguration_WriteCategory(benchmark::State& ioState)
{
    QTemporaryDir dir;
    const TRef<IConfigValuesList> sections = MakeSections();
    WriteCategory(dir.path(), sections.Get());
    const qint64 fileSize = QFileInfo(dir.filePath(cCategory + QStringLiteral(".ini"))).size();
    TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(dir.path());
    // Touches the category once before the loop, so that the cost of this store's first access to
    // it stays out of the timing.
    store->SectionExists(cCategory, cPrefix + QStringLiteral("0"));
    for (auto _ : ioState) {
        // Replaces every numbered section, then saves the whole file.
        store->WriteMultiSectionValues(cCategory, cPrefix, sections.Get());
        store->Flush();
    }
    ioState.SetBytesProcessed(ioState.iterations() * fileSize);
    ioState.SetItemsProcessed(ioState.iterations() * cSectionCount);
}
BENCHMARK(BM_IniFileConfiguration_WriteCategory)->Unit(benchmark::kMillisecond);

} // namespace
