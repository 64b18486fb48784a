#pragma once

// The forms of the decision log: times, "never" for an unused item, and
// padded columns counted in characters (so names in any script keep whole
// characters and the columns line up).

#include "Foundation/DateTimeTools.h"

#include <QCoreApplication>
#include <QString>

namespace GeneratorFormat {

inline QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A translated printf format with its arguments.
template <class... Args>
QString TrFmt(const char* iFormat, Args... iArgs)
{
    return QString::asprintf(Tr(iFormat).toUtf8().constData(), iArgs...);
}

// "yyyy-mm-dd hh:nn", with iSeconds ":ss"; "never" for 0 when iNever.
inline QString Time(TDateTime iValue, bool iSeconds = false, bool iNever = true)
{
    if (iNever && iValue.Value() == 0)
        return QStringLiteral("never");
    TDateTimeParts parts{};
    if (!iValue.IsValid())
        return QStringLiteral("?");
    parts = iValue.Decode();
    QString text = QString::asprintf("%.04d-%.02d-%.02d %.02d:%.02d", parts.Year, parts.Month, parts.Day, parts.Hour,
                                     parts.Minute);
    if (iSeconds)
        text += QString::asprintf(":%.02d", parts.Second);
    return text;
}

// printf's "%-N.Ns" over characters.
inline QString Column(const QString& iText, int iWidth)
{
    return iText.left(iWidth).leftJustified(iWidth, u' ');
}

inline const char* Bool(bool iValue)
{
    return iValue ? "True" : "False";
}

} // namespace GeneratorFormat
