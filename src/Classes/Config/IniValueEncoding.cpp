#include "Classes/Config/IniValueEncoding.h"

#include "Foundation/StringList.h"

#include <QLatin1StringView>
#include <QStringView>

namespace {

const QLatin1StringView cMultilineMark("**multiline**");

bool IsBlank(QChar iChar)
{
    return iChar.unicode() <= 32;
}

bool IsEnclosedInQuotes(QStringView iText)
{
    return iText.size() >= 2 && iText.startsWith(u'"') && iText.endsWith(u'"');
}

} // namespace

QString EncodeIniValue(const QString& iValue)
{
    QString text = iValue;
    // A bare LF counts as a line break too: written as it stands it would
    // split the stored line, and its rest would read as a key or a section.
    if (text.contains(u'\r') || text.contains(u'\n')) {
        TStringList lines;
        lines.SetText(text);
        text = cMultilineMark + lines.GetCommaText();
    }
    const bool blankAtEdge = !text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back()));
    if (blankAtEdge || IsEnclosedInQuotes(text))
        return u'"' + text + u'"';
    return text;
}

QString DecodeIniValue(const QString& iText)
{
    QStringView text(iText);
    if (IsEnclosedInQuotes(text))
        text = text.sliced(1, text.size() - 2);
    if (!text.startsWith(cMultilineMark))
        return text.toString();
    // Each line followed by CR LF, the final one too.
    TStringList lines;
    lines.SetCommaText(text.sliced(cMultilineMark.size()).toString());
    return lines.GetText();
}
