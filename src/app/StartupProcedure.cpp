/*
 * Turns what the program is started with into usable values. A one-string command line is split by
 * moving a cursor from parameter to parameter, and ParseCommandLine reads such a list, less the
 * program name, into TStartupOptions. The other functions pick the root folder, the language and
 * its translator from candidates, where an empty string means that a source has nothing to offer.
 * They keep no state between calls.
 */
#include "StartupProcedure.h"

#include "Foundation/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

#include <limits>

bool GetNextCmdLineParam(const QString& iText, qsizetype& ioCursor, QString* oParam)
{
    const qsizetype length = iText.size();
    qsizetype at = ioCursor;
    while (at < length && iText[at].unicode() >= 1 && iText[at].unicode() <= 32)
        ++at;
    // The cursor moves past trailing separators even here, while oParam keeps its old content.
    if (at >= length) {
        ioCursor = at;
        return false;
    }
    QString param;
    bool quoted = false;
    while (at < length) {
        const QChar c = iText[at];
        if (c == u'\\') {
            qsizetype count = 0;
            while (at < length && iText[at] == u'\\') {
                ++count;
                ++at;
            }
            // Three backslashes and a quote give one backslash and a literal quote. Two give one
            // backslash and leave the quote unread, so the next pass takes it as a quoting mark.
            if (at < length && iText[at] == u'"') {
                param += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    param += u'"';
                    ++at;
                }
            } else {
                param += QString(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            quoted = !quoted;
            ++at;
            continue;
        }
        if (!quoted && c.unicode() <= 32)
            break;
        param += c;
        ++at;
    }
    ioCursor = at;
    if (oParam)
        *oParam = param;
    return true;
}

QStringList SplitCmdLineParams(const QString& iText)
{
    QStringList result;
    qsizetype cursor = 0;
    QString param;
    while (GetNextCmdLineParam(iText, cursor, &param))
        result.append(param);
    return result;
}

TStartupOptions ParseCommandLine(const QStringList& iParameters, const QString& iRunMode)
{
    TStartupOptions options;
    options.RunMode = iRunMode;
    for (qsizetype index = 0; index < iParameters.size(); ++index) {
        const QString& name = iParameters[index];
        // Moves the loop's own index, so a value is not read again as an option: "-mode -sleep"
        // sets RunMode to "-sleep" and no sleep.
        const auto value = [&] { return ++index < iParameters.size() ? iParameters[index] : QString(); };
        if (name == QLatin1String("-rootfolder")) {
            const QString folder = value();
            options.RootFolder = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
        } else if (name == QLatin1String("-mode"))
            options.RunMode = value();
        else if (name == QLatin1String("-instancename"))
            options.InstanceName = value();
        else if (name == QLatin1String("-icontext"))
            options.IconText = value();
        else if (name == QLatin1String("-sleep")) {
            bool ok = false;
            const int seconds = value().toInt(&ok);
            // A negative number is kept here; SleepMilliseconds refuses it.
            options.SleepSeconds = ok ? seconds : 0;
        } else
            options.Arguments.append(name);
    }
    return options;
}

int SleepMilliseconds(int iSeconds)
{
    // Tested before the product, since signed overflow is undefined: 2147483 seconds still fit as
    // 2147483000, one more does not.
    if (iSeconds < 0 || iSeconds > std::numeric_limits<int>::max() / 1000)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error"));
    return iSeconds * 1000;
}

QString StartupRootFolder(const QString& iCommandLine, const QString& iLocalSetting, const QString& iExecutableFolder,
                          const QString& iDataFolder, int iMajor)
{
    QString folder;
    if (!iCommandLine.isEmpty())
        folder = iCommandLine;
    else if (!iLocalSetting.isEmpty())
        folder = iLocalSetting;
    else if (!iExecutableFolder.isEmpty() && QFileInfo(QDir(iExecutableFolder).filePath(QStringLiteral("config"))).isDir())
        folder = iExecutableFolder;
    else
        folder = iDataFolder + QStringLiteral("/Kestrova/%1.x").arg(iMajor);
    // With iDataFolder "/data" and iMajor 4 the last rule gives "/data/Kestrova/4.x/"; a folder
    // already ending in "/" stays as it is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString StartupLocale(const QString& iGUIIniLocale, const QString& iLocalSetting)
{
    return iLocalSetting.isEmpty() ? iGUIIniLocale : iLocalSetting;
}

QString ReadGUIIniLocale(const QString& iRootFolder)
{
    const QString path = QDir(iRootFolder).filePath(QStringLiteral("config/GUI.ini"));
    if (!QFileInfo::exists(path))
        return {};
    // QSettings keeps the keys of section "General" at the top level.
    QSettings ini(path, QSettings::IniFormat);
    // A blank value is trimmed to empty, which LoadTranslation takes as no translation.
    return ini.value(QStringLiteral("Locale")).toString().trimmed();
}

bool LoadTranslation(QTranslator& ioTranslator, const QString& iFolder, const QString& iLocale)
{
    if (iFolder.isEmpty() || iLocale.isEmpty())
        return false;
    // QTranslator adds ".qm" itself and also tries names shortened at "_" or ".", so "de_AT" can
    // be served by Kestrova_de.qm.
    return ioTranslator.load(QStringLiteral("Kestrova_") + iLocale, iFolder);
}

bool DisplayAvailable()
{
    // A variable that is set but empty counts as no display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
