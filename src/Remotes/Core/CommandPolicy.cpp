#include "Remotes/Core/CommandPolicy.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// How the handler of a command finds the file it names.
enum class TFileKind
{
    // No file: the command reaches another host (RPC).
    None,
    // A file that must exist inside the allowed folders.
    Command,
    // A script file, named as RUNSCRIPT names it (RunScriptFilePath).
    Script,
    // A cartwall preset: a command file whose page files lie inside them too.
    Preset,
    // A mix point file that must exist in the matrix mixer's folder.
    MatrixLoad,
    // A mix point file written into the matrix mixer's folder.
    MatrixSave,
    // A file a command writes: inside the allowed folders, whether it
    // exists yet or not.
    WriteTarget,
};

struct TFileCommand
{
    QRegularExpression Pattern;
    TFileKind Kind;
};

const std::array<TFileCommand, 10>& FileCommands()
{
    using K = TFileKind;
    static const std::array<TFileCommand, 10> commands{{
        {QRegularExpression(QStringLiteral("^RUNSCRIPT\\s(.*)")), K::Script},
        {QRegularExpression(QStringLiteral("^RUNACTIONLIST\\s+(.*)")), K::Command},
        {QRegularExpression(QStringLiteral("^RPC\\s")), K::None},
        {QRegularExpression(QStringLiteral("^PLAYLIST \\d+ (?:LOAD|INSERT|APPEND|ADDFILE|INSERTFILE)\\s+(.*)")), K::Command},
        {QRegularExpression(QStringLiteral("^CARTWALL LOAD PRESET (.*)")), K::Preset},
        {QRegularExpression(QStringLiteral("^CARTWALL (?:\\d+ LOAD|LOAD PAGE) (.*)")), K::Command},
        {QRegularExpression(QStringLiteral("^MATRIXMIXER LOAD\\s+(.*)")), K::MatrixLoad},
        {QRegularExpression(QStringLiteral("^MATRIXMIXER SAVE\\s+(.*)")), K::MatrixSave},
        {QRegularExpression(QStringLiteral("^PLAYLIST \\d+ SAVEAS\\s+(.+)$")), K::WriteTarget},
        // A screen object's LOAD after its remote ID (the comment viewer's).
        {QRegularExpression(QStringLiteral("^\\S+ LOAD\\s+(.+)$")), K::Command},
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
    if (iName.trimmed().isEmpty() || iName.contains(QStringLiteral("://")))
        return {};
    return QFileInfo(CommandFilePath(iInstance, iName)).canonicalFilePath();
}

bool InsideRoots(const QString& iFile, const QStringList& iRoots)
{
    return !iFile.isEmpty()
           && std::any_of(iRoots.begin(), iRoots.end(), [&](const QString& iRoot) { return iFile.startsWith(iRoot); });
}

QString NotInsideRoots(const QString& iName)
{
    return QStringLiteral("%1 is not a file inside the allowed folders").arg(iName.trimmed());
}

// The page files a preset names, as its handler reads them; a preset that
// cannot be read names none (the handler refuses it as well).
QStringList PresetPageNames(const QString& iPreset)
{
    QStringList names;
    try {
        const QByteArray bytes = ReadFileBytes(iPreset);
        // Refused by the handler: and no entity is expanded here either.
        if (DeclaresDocumentType(bytes))
            return {};
        const TRef<ISXMLDocument> document = CreateXMLDoc();
        document->SetXMLUTF8(bytes);
        const TRef<ISXMLNode> root = document->GetDocumentElement();
        const TRef<ISXMLNodeList> children = root ? root->GetChildNodes() : TRef<ISXMLNodeList>();
        for (int index = 0; children && index < children->GetCount(); ++index) {
            const TRef<ISXMLNode> child = children->GetItem(index);
            if (child->GetNodeName() == QLatin1String("CartwallPage"))
                names.append(child->GetAttribute(QStringLiteral("Filename")));
        }
    } catch (const Exception&) {
    }
    return names;
}

// A page file that does not exist only gives an empty page; one that exists must lie inside the roots.
QString CheckPresetPages(const IInstanceData* iInstance, const QString& iPreset, const QStringList& iRoots)
{
    for (const QString& name : PresetPageNames(iPreset)) {
        const QFileInfo page(CommandFilePath(iInstance, name));
        if (!page.exists() && !page.isSymLink())
            continue;
        if (!InsideRoots(ResolveFile(iInstance, name), iRoots))
            return QStringLiteral("the preset's page %1 is not a file inside the allowed folders").arg(name.trimmed());
    }
    return {};
}

// The mix point file must be a bare name whose file (when it exists, for SAVE)
// lies in the matrix mixer's folder, links followed.
QString CheckMatrixFile(const IInstanceData* iInstance, const QString& iName, bool iMustExist)
{
    const QString refusal = QStringLiteral("%1 is not a mix point file of the matrix mixer's folder").arg(iName.trimmed());
    const QString path = MatrixMixerCommandFilePath(iInstance, iName);
    if (path.isEmpty())
        return refusal;
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return iMustExist ? refusal : QString();
    const QString folder = CanonicalFolder(MatrixMixerCommandFolder(iInstance));
    const QString canonical = file.canonicalFilePath();
    return !folder.isEmpty() && !canonical.isEmpty() && canonical.startsWith(folder) ? QString() : refusal;
}

// The file a command writes must lie inside the roots: an existing file (or
// link) by its canonical path, a new one by its folder's.
QString CheckWriteTarget(const IInstanceData* iInstance, const QString& iName, const QStringList& iRoots)
{
    if (iName.trimmed().isEmpty() || iName.contains(QStringLiteral("://")))
        return NotInsideRoots(iName);
    const QFileInfo file(CommandFilePath(iInstance, iName));
    if (file.exists() || file.isSymLink())
        return file.isFile() && InsideRoots(file.canonicalFilePath(), iRoots) ? QString() : NotInsideRoots(iName);
    const QString folder = CanonicalFolder(file.absolutePath());
    return !folder.isEmpty() && InsideRoots(folder, iRoots) ? QString() : NotInsideRoots(iName);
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
        const QString name = match.captured(1);
        switch (command.Kind) {
        case TFileKind::None:
            return {};
        case TFileKind::MatrixLoad:
            return CheckMatrixFile(iInstance, name, true);
        case TFileKind::MatrixSave:
            return CheckMatrixFile(iInstance, name, false);
        case TFileKind::WriteTarget:
            return CheckWriteTarget(iInstance, name, CommandFileRoots(iInstance));
        case TFileKind::Script:
            if (!InsideRoots(QFileInfo(RunScriptFilePath(iInstance, name)).canonicalFilePath(), CommandFileRoots(iInstance))
                || name.contains(QStringLiteral("://")))
                return NotInsideRoots(name);
            return {};
        case TFileKind::Command:
        case TFileKind::Preset:
            break;
        }
        if (const QString refusal = CheckCommandFile(iInstance, name); !refusal.isEmpty())
            return refusal;
        return command.Kind == TFileKind::Preset
                   ? CheckPresetPages(iInstance, ResolveFile(iInstance, name), CommandFileRoots(iInstance))
                   : QString();
    }
    return {};
}

QString CheckCommandFile(const IInstanceData* iInstance, const QString& iName)
{
    if (!InsideRoots(ResolveFile(iInstance, iName), CommandFileRoots(iInstance)))
        return NotInsideRoots(iName);
    return {};
}
