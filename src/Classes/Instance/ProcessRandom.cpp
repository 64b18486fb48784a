/*
 * Draws evenly distributed numbers from one generator shared by all callers; each draw changes its
 * state and so happens under a mutex.
 */
#include "Classes/Instance/ProcessRandom.h"

#include <chrono>
#include <mutex>
#include <random>

qint32 ProcessRandom(qint32 iRange)
{
    Q_ASSERT(iRange > 0);
    static std::mutex lock;
    static std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Both bounds are inclusive, so a range of 6 yields 0 to 5.
    std::uniform_int_distribution<qint32> distribution(0, qMax(iRange, 1) - 1);
    std::lock_guard guard(lock);
    return distribution(generator);
}
