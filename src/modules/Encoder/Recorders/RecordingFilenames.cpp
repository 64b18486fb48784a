/*
 * Expands a file name pattern folder by folder, so that expanded values cannot add path levels of
 * their own.
 */
#include "modules/Encoder/Recorders/RecordingFilenames.h"

#include <QStringList>

QString SafeFilenamePart(const QString& iText)
{
    QString text = iText;
    for (QChar& c : text) {
        // "AC/DC" becomes "AC_DC". Trimming follows the replacement, so a leading tab stays as an
        // underscore.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u'_';
    }
    text = text.trimmed();
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString();
    return text;
}

QString ExpandRecordingFilename(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                const QString& iPattern)
{
    QStringList parts;
    for (const QString& part : iPattern.split(u'/')) {
        // Keeps a leading slash, and with it an absolute path.
        if (part.isEmpty()) {
            parts << part;
            continue;
        }
        // A literal ".." of the pattern is the operator's; one made by an expansion is not.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            parts << part;
            continue;
        }
        const QString safe = SafeFilenamePart(ExpandVariablesInContext(iInstance, iContext, part));
        // A part that expands to blanks or ".." is left out: "rec", "..", "out" give "rec/out".
        if (!safe.isEmpty())
            parts << safe;
    }
    return parts.join(u'/');
}
