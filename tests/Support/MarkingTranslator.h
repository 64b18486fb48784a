#pragma once

// Translates every text to "xx:" followed by it, so a test sees which texts
// went through the translation lookup.

#include <QString>
#include <QTranslator>

class TMarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* iSourceText, const char*, int) const override
    {
        return QStringLiteral("xx:") + QString::fromUtf8(iSourceText);
    }
};
