#include "Playlist/Playlists/FixTimeRules.h"

#include <cmath>

namespace {

constexpr qint64 cMSecsPerDay = 86400000;
constexpr qint64 cMSecsPerHour = 3600000;

// A moment as whole days and the milliseconds into the day.
struct TDayAndMSecs
{
    double Day = 0.0;
    qint64 MSecs = 0;
};

TDayAndMSecs SplitMoment(TDateTime iValue)
{
    const double day = std::floor(iValue.Value());
    const qint64 msecs = std::llround((iValue.Value() - day) * double(cMSecsPerDay));
    if (msecs >= cMSecsPerDay)
        return {day + 1.0, 0};
    return {day, msecs};
}

TDateTime JoinMoment(double iDay, qint64 iMSecs)
{
    return TDateTime(iDay + double(iMSecs) / double(cMSecsPerDay));
}

// iTarget and iReference are ms into one period of iPeriod ms: what to add
// to the target (-iPeriod, 0 or iPeriod) so that it lies nearest to the
// reference, a tie going forward.
qint64 NearestPeriodOffset(qint64 iTarget, qint64 iReference, qint64 iPeriod)
{
    const qint64 forward = ((iTarget - iReference) % iPeriod + iPeriod) % iPeriod;
    if (forward <= iPeriod / 2)
        return iReference > iTarget ? iPeriod : 0;
    return iTarget > iReference ? -iPeriod : 0;
}

} // namespace

TDateTime NearestDailyOccurrence(TDateTime iTimeOfDay, TDateTime iReference)
{
    const qint64 target = SplitMoment(iTimeOfDay).MSecs;
    const TDayAndMSecs reference = SplitMoment(iReference);
    return JoinMoment(reference.Day, target + NearestPeriodOffset(target, reference.MSecs, cMSecsPerDay));
}

TDateTime NearestHourlyOccurrence(TDateTime iTime, TDateTime iReference)
{
    const qint64 target = SplitMoment(iTime).MSecs % cMSecsPerHour;
    const TDayAndMSecs reference = SplitMoment(iReference);
    const qint64 hourStart = reference.MSecs - reference.MSecs % cMSecsPerHour;
    const qint64 inHour = reference.MSecs - hourStart;
    return JoinMoment(reference.Day, hourStart + target + NearestPeriodOffset(target, inHour, cMSecsPerHour));
}
