/*
 * Builds each dialog filter from translated descriptions and fixed patterns, closing every one
 * with the shared all-files pair.
 */
#include "Foundation/FileDialogFilters.h"

#include <QCoreApplication>

namespace {

QString Translate(const char* iText)
{
    // Without a matching translation in this context, the English text itself comes back.
    return QCoreApplication::translate("Kestrova", iText);
}

QString AllFilesFilter()
{
    return Translate("All files") + QStringLiteral("|*.*");
}

} // namespace

QString GetScriptFileFilter()
{
    return QStringLiteral("Kestrova ") + Translate("Script files") + QStringLiteral(" (*.kvs, *.kvsx)|*.kvs;*.kvsx|")
        + AllFilesFilter();
}

QString GetActionListFileFilter()
{
    return QStringLiteral("Kestrova ") + Translate("Action List") + QStringLiteral(" (*.kva)|*.kva|")
        + AllFilesFilter();
}

QString GetAudioFileFilter(const QStringList& iAudioFileExtensions)
{
    QStringList patterns;
    patterns.reserve(iAudioFileExtensions.size());
    for (const QString& extension : iAudioFileExtensions)
        patterns.append(QStringLiteral("*.") + extension);
    // For mp3 and wav this is "*.mp3;*.wav", shown in the description and used again as the
    // pattern; extensions must come without their dot.
    const QString list = patterns.join(QLatin1Char(';'));
    return Translate("Audio files") + QStringLiteral(" (") + list + QStringLiteral(")|") + list + QLatin1Char('|')
        + AllFilesFilter();
}
