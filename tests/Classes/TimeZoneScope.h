/*
 * Works as a guard around a scope: both ends change the process-wide TZ and call tzset, so the C
 * library's time functions follow.
 */
#pragma once

// Sets TZ for one test and puts the old value back.

#include <QByteArray>

#include <cstdlib>
#include <ctime>
#include <optional>

class TTimeZoneScope
{
public:
    explicit TTimeZoneScope(const char* iZone)
    {
        if (const char* old = std::getenv("TZ"))
            fOld = QByteArray(old);
        setenv("TZ", iZone, 1);
        tzset();
    }
    ~TTimeZoneScope()
    {
        if (fOld)
            setenv("TZ", fOld->constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TTimeZoneScope(const TTimeZoneScope&) = delete;
    TTimeZoneScope& operator=(const TTimeZoneScope&) = delete;

private:
    // Empty when TZ was not set at all, which differs from a TZ set to an empty string.
    std::optional<QByteArray> fOld;
};
