#pragma once

// Makes a locale the default for one scope and restores the previous one,
// so tests of locale-independent forms can write under one locale and read
// under another.

#include <QLocale>

class TScopedLocale
{
public:
    explicit TScopedLocale(const QLocale& iLocale) { QLocale::setDefault(iLocale); }
    ~TScopedLocale() { QLocale::setDefault(fPrevious); }
    TScopedLocale(const TScopedLocale&) = delete;
    TScopedLocale& operator=(const TScopedLocale&) = delete;

private:
    QLocale fPrevious;
};
