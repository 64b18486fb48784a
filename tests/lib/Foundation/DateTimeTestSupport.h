#pragma once

// Fixed local time zone and locale for tests whose results depend on them;
// both are restored when the scope ends.

#include "Support/ScopedLocale.h"

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

#include <ctime>

class TScopedTimeZone
{
public:
    explicit TScopedTimeZone(const char* iZone)
        : fHadZone(qEnvironmentVariableIsSet("TZ")), fOldZone(qgetenv("TZ"))
    {
        qputenv("TZ", iZone);
        tzset();
    }
    ~TScopedTimeZone()
    {
        if (fHadZone)
            qputenv("TZ", fOldZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    TScopedTimeZone(const TScopedTimeZone&) = delete;
    TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

private:
    bool fHadZone;
    QByteArray fOldZone;
};

