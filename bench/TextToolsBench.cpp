/*
 * Compares the cost of sorting 100,000 file-name-like texts with three orders: CompareTextNatural,
 * a plain case-insensitive comparison and a numeric QCollator. Each benchmark hands its comparison
 * to SortNames, which builds the names, sorts a new copy per iteration and reports the throughput.
 * The generator starts from a fixed seed, so the three sort the same names and their times can be
 * set side by side.
 */
#include "Foundation/TextTools.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int cNameCount = 100000;

// File-name-like texts: mixed case, numbers of varied length (some with
// leading zeros), shared prefixes so comparisons run past the first chars.
std::vector<QString> MakeNames()
{
    std::mt19937 random(20240601);
    const QString prefixes[] = {"Track ", "track ", "Jingle_", "News ", "Ad-Spot "};
    std::uniform_int_distribution<int> prefix(0, 4);
    std::uniform_int_distribution<int> number(0, 99999);
    std::uniform_int_distribution<int> part(1, 12);
    std::vector<QString> names;
    names.reserve(cNameCount);
    for (int i = 0; i < cNameCount; ++i) {
        const int n = number(random);
        // Multiples of 7 are padded to six digits: 42 becomes "000042", while 43 stays "43".
        const QString digits = (n % 7 == 0) ? QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) : QString::number(n);
        names.push_back(prefixes[prefix(random)] + digits + QStringLiteral(" part ") + QString::number(part(random))
                        + QStringLiteral(".mp3"));
    }
    return names;
}

template <class TLess>
void SortNames(benchmark::State& ioState, TLess iLess)
{
    const std::vector<QString> names = MakeNames();
    for (auto _ : ioState) {
        // Sorting works in place, so without a new copy every iteration after the first would sort
        // sorted names. The copy is timed too, but it shares the string data and costs the same in
        // all three benchmarks.
        std::vector<QString> sorted = names;
        std::sort(sorted.begin(), sorted.end(), iLess);
        benchmark::DoNotOptimize(sorted.data());
    }
    ioState.SetItemsProcessed(ioState.iterations() * cNameCount);
}

void BM_TextTools_NaturalSort(benchmark::State& ioState)
{
    // std::sort needs a strict order, so equal names must give false: "< 0", not "<= 0".
    SortNames(ioState, [](const QString& a, const QString& b) { return CompareTextNatural(a, b) < 0; });
}
BENCHMARK(BM_TextTools_NaturalSort)->Unit(benchmark::kMillisecond);

// Baseline: plain case-insensitive order, no number runs.
void BM_TextTools_CaseInsensitiveSort(benchmark::State& ioState)
{
    SortNames(ioState, [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}
BENCHMARK(BM_TextTools_CaseInsensitiveSort)->Unit(benchmark::kMillisecond);

// Peer: ICU collation in numeric mode.
void BM_TextTools_CollatorNumericSort(benchmark::State& ioState)
{
    QCollator collator(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Captured by reference, because std::sort copies its comparison around and would otherwise
    // copy the collator with it.
    SortNames(ioState, [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}
BENCHMARK(BM_TextTools_CollatorNumericSort)->Unit(benchmark::kMillisecond);

} // namespace
