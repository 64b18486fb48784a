#include "Remotes/Core/CommandPolicy.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DataFolderPath.h"
#include "Classes/Instance/InstanceDataIntf.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace {

struct TFileCommand
{
    QRegularExpression Pattern;
    // The group holding the file name; 0 for commands that name none (RPC).
    int FileGroup;
};

const std::array<TFileCommand, 6>& FileCommands()
{
    static const std::array<TFileCommand, 6> commands{{
        {QRegularExpression(QStringLiteral("^RUNSCRIPT\\s(.*)")), 1},
        {QRegularExpression(QStringLiteral("^RUNACTIONLIST\\s+(.*)")), 1},
        {QRegularExpression(QStringLiteral("^RPC\\s")), 0},
        {QRegularExpression(QStringLiteral("^PLAYLIST \\d+ (?:LOAD|INSERT|APPEND|ADDFILE|INSERTFILE)\\s+(.*)")), 1},
        {QRegularExpression(QStringLiteral("^CARTWALL (?:\\d+ LOAD|LOAD PAGE|LOAD PRESET) (.*)")), 1},
        {QRegularExpression(QStringLiteral("^MATRIXMIXER LOAD\\s+(.*)")), 1},
    }};
    return commands;
}

QString CanonicalFolder(const QString& iFolder)
{
    const QString canonical = QFileInfo(iFolder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    return canonical.endsWith(u'/') ? canonical : canonical + u'/';
}

// The file the handler would open, canonical; empty when it does not exist
// or is no local file.
QString ResolveFile(const IInstanceData* iInstance, const QString& iName)
{
    const QString name = iName.trimmed();
    if (name.isEmpty() || name.contains(QStringLiteral("://")))
        return {};
    QString path = DecodeDataFolderPath(iInstance, name);
    if (QFileInfo(path).isRelative())
        path = iInstance->GetRootFolder() + path;
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QStringList CommandFileRoots(const IInstanceData* iInstance)
{
    QString configured;
    if (IConfiguration* config = iInstance->GetConfig())
        configured = config->ReadString(QStringLiteral("remote"), QStringLiteral("Commands"),
                                        QStringLiteral("FileRoots"), QString());
    QStringList folders = configured.split(u';', Qt::SkipEmptyParts);
    if (folders.isEmpty())
        folders.append(iInstance->GetRootFolder());
    QStringList roots;
    for (const QString& folder : folders) {
        const QString root = CanonicalFolder(folder.trimmed());
        if (!root.isEmpty())
            roots.append(root);
    }
    return roots;
}

QString CheckCommandPolicy(const IInstanceData* iInstance, const TCommandPolicy& iPolicy, const QString& iCommand)
{
    for (const TFileCommand& command : FileCommands()) {
        const QRegularExpressionMatch match = command.Pattern.match(iCommand);
        if (!match.hasMatch())
            continue;
        if (!iPolicy.AllowFileCommands)
            return QStringLiteral("file, script and RPC commands are not allowed");
        if (command.FileGroup == 0)
            return {};
        return CheckCommandFile(iInstance, match.captured(command.FileGroup));
    }
    return {};
}

QString CheckCommandFile(const IInstanceData* iInstance, const QString& iName)
{
    const QString file = ResolveFile(iInstance, iName);
    if (!file.isEmpty()) {
        for (const QString& root : CommandFileRoots(iInstance)) {
            if (file.startsWith(root))
                return {};
        }
    }
    return QStringLiteral("%1 is not a file inside the allowed folders").arg(iName.trimmed());
}
