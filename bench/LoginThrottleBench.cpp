#include "DB/Auth/LoginThrottle.h"

#include <QDateTime>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// An attacker trying distinct names, each once, from one address: every
// failure must cost the same however many names the window holds.
void BM_LoginThrottle_DistinctNames(benchmark::State& ioState)
{
    const int count = static_cast<int>(ioState.range(0));
    std::vector<QString> names;
    std::vector<QDateTime> times;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        names.push_back(QStringLiteral("user%1").arg(i));
        times.push_back(start.addMSecs(i));
    }
    const QString peer = QStringLiteral("192.0.2.7");
    for (auto _ : ioState) {
        TLoginThrottle throttle(5, 60, 60);
        for (size_t i = 0; i < names.size(); ++i) {
            benchmark::DoNotOptimize(throttle.IsBlocked(names[i], peer, times[i]));
            throttle.RecordFailure(names[i], peer, times[i]);
        }
    }
    ioState.SetItemsProcessed(ioState.iterations() * count);
}
BENCHMARK(BM_LoginThrottle_DistinctNames)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
