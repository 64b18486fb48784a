// Appending to memory file data (a recording) and reading it back (the audio
// library's reads), beside a QByteArray that grows by reallocation.

#include "Classes/FileAccess/MemoryFileData.h"

#include "Classes/Fakes/FakeInstanceData.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 cBlock = 16384;
// 64 MiB in blocks of 16 KiB, which makes 4,096 appends per iteration.
constexpr qint64 cTotal = 64 * 1048576;

void BM_MemoryFileData_Append(benchmark::State& iState)
{
    TFakeInstanceData instance;
    const QByteArray block(cBlock, 'x');
    for (auto _ : iState) {
        // A new object in each iteration, so the growth from empty is measured every time; its
        // release at the end of the scope is timed too.
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&instance);
        for (qint64 written = 0; written < cTotal; written += cBlock)
            data->Append(block.constData(), cBlock);
        benchmark::DoNotOptimize(data->GetSize());
    }
    iState.SetBytesProcessed(iState.iterations() * cTotal);
}
BENCHMARK(BM_MemoryFileData_Append)->Unit(benchmark::kMillisecond);

void BM_QByteArray_Append(benchmark::State& iState)
{
    const QByteArray block(cBlock, 'x');
    for (auto _ : iState) {
        // Nothing is reserved, since the reallocations on the way up are what this case is
        // compared for.
        QByteArray data;
        for (qint64 written = 0; written < cTotal; written += cBlock)
            data.append(block);
        benchmark::DoNotOptimize(data.size());
    }
    iState.SetBytesProcessed(iState.iterations() * cTotal);
}
BENCHMARK(BM_QByteArray_Append)->Unit(benchmark::kMillisecond);

void BM_MemoryFileData_Read(benchmark::State& iState)
{
    TFakeInstanceData instance;
    const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&instance);
    const QByteArray block(cBlock, 'x');
    // Filled once, ahead of the timed loop, so only the reads are measured.
    for (qint64 written = 0; written < cTotal; written += cBlock)
        data->Append(block.constData(), cBlock);
    QByteArray buffer(cBlock, '\0');
    // The first read covers bytes 7 to 16390. The loop condition stops before a read that would
    // pass the end, which leaves 4,095 reads per iteration.
    for (auto _ : iState) {
        // Odd offsets, so reads cross the block boundaries.
        for (qint64 offset = 7; offset + cBlock <= cTotal; offset += cBlock)
            benchmark::DoNotOptimize(data->Read(offset, buffer.data(), cBlock));
    }
    iState.SetBytesProcessed(iState.iterations() * cTotal);
}
BENCHMARK(BM_MemoryFileData_Read)->Unit(benchmark::kMillisecond);

} // namespace
