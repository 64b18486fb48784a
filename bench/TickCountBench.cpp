/*
 * Measures what one call of TickCount64() costs beside std::chrono::steady_clock and
 * QDateTime::currentMSecsSinceEpoch(). Each loop makes one call per iteration and passes the
 * result to DoNotOptimize, without which the compiler could drop the call; items per second are
 * therefore calls per second.
 */
#include "Foundation/TickCount.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_TickCount_Read(benchmark::State& iState)
{
    for (auto _ : iState)
        benchmark::DoNotOptimize(TickCount64());
    iState.SetItemsProcessed(iState.iterations());
}
BENCHMARK(BM_TickCount_Read);

// Baselines: the standard monotonic clock and Qt's wall clock.
void BM_TickCount_SteadyClock(benchmark::State& iState)
{
    for (auto _ : iState)
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    iState.SetItemsProcessed(iState.iterations());
}
BENCHMARK(BM_TickCount_SteadyClock);

void BM_TickCount_QtCurrentMSecs(benchmark::State& iState)
{
    for (auto _ : iState)
        benchmark::DoNotOptimize(QDateTime::currentMSecsSinceEpoch());
    iState.SetItemsProcessed(iState.iterations());
}
BENCHMARK(BM_TickCount_QtCurrentMSecs);

} // namespace
