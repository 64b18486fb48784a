/*
 * Turns the file names given in commands into paths, without checking that the files exist.
 * General and script names are decoded first and, when relative, placed below a folder; mix point
 * files accept a bare name only.
 */
#include "Classes/Instance/CommandFilePath.h"

#include "Classes/Instance/DataFolderPath.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"

#include <QDir>
#include <QFileInfo>

QString CommandFilePath(const IInstanceData* iInstance, const QString& iName)
{
    const QString path = DecodeDataFolderPath(iInstance, iName.trimmed());
    // An empty name counts as relative and gives the root folder itself, whereas RunScriptFilePath
    // returns it empty.
    return QFileInfo(path).isRelative() ? iInstance->GetRootFolder() + path : path;
}

QString RunScriptFilePath(const IInstanceData* iInstance, const QString& iName)
{
    const QString path = DecodeDataFolderPath(iInstance, iName.trimmed());
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    const QString folder = GetDefaultDirectory(iInstance->GetConfig(), ddRunScript);
    if (folder.isEmpty())
        return iInstance->GetRootFolder() + path;
    return QDir(folder).filePath(path);
}

QString MatrixMixerCommandFolder(const IInstanceData* iInstance)
{
    QString folder = iInstance->GetConfigFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("MatrixMixer/");
}

QString MatrixMixerCommandFilePath(const IInstanceData* iInstance, const QString& iName)
{
    // Trimmed before the checks, so a name with a blank before its leading dot is refused too. The
    // dot rule also covers "..".
    const QString name = iName.trimmed();
    // A bare name only: no folders, no way up, nothing hidden.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)))
        return {};
    return MatrixMixerCommandFolder(iInstance) + name;
}
