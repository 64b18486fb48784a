/*
 * Finds, reads and writes the metadata sidecar of a local audio file, kept either in a central
 * folder or beside the file. Reading looks in the central folder first, parses the bytes through
 * ParseKMDContent, rejects a central sidecar whose length does not fit, and only then loads the
 * item. Problems while reading become log warnings and a false result, whereas writing raises its
 * errors to the caller.
 */
#include "Playlist/Items/KMDFile.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PathTools.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/KMDContent.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <exception>

namespace {

const QString cKMDExtension = QStringLiteral(".kmd");
// Sidecars and files disagree by rounding; more than this is another file.
constexpr double cDurationTolerance = 1.0;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

void LogWarning(IInstanceData* iInstance, const QString& iMessage)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcWarning, iMessage);
}

// A central sidecar that names another length belongs to another file of
// the same name.
bool BelongsToOtherFile(const TKMDContent& iContent, const TKMDReadSettings& iSettings)
{
    if (!iSettings.FileDuration || iContent.Duration <= 0.0)
        return false;
    // Asked for only when the sidecar names a length. An unknown file length (0 or less) rejects
    // nothing; a sidecar of 180.0 s is accepted for a file of 180.6 s but not for one of 185 s.
    const double actual = iSettings.FileDuration();
    return actual > 0.0 && std::abs(actual - iContent.Duration) > cDurationTolerance;
}

bool IsLocal(const QString& iFilename)
{
    return ClassifyFileName(iFilename) == fnkLocal;
}

} // namespace

TKMDReadSettings KMDReadSettings(IInstanceData* iInstance)
{
    TKMDReadSettings result;
    // Actions are ignored unless the configuration says otherwise. FileDuration is not set here,
    // and while it is empty no length is compared.
    if (IConfiguration* config = iInstance->GetConfig())
        result.IgnoreActions = config->ReadOnOff(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                                QStringLiteral("KMDIgnoreActions"), true);
    return result;
}

QString KMDFilePath(const QString& iKMDFolder, const QString& iFilename)
{
    if (iKMDFolder.isEmpty())
        return iFilename + cKMDExtension;
    // The file's own extension stays in the name: "a.mp3" becomes "a.mp3.kmd". Only the last part
    // of the path is used, so files of the same name from different folders share one central
    // sidecar.
    return IncludeTrailingPathDelimiterOrEmpty(iKMDFolder) + QFileInfo(iFilename).fileName() + cKMDExtension;
}

QString FindKMDFile(const QString& iKMDFolder, const QString& iFilename)
{
    if (!IsLocal(iFilename))
        return QString();
    const QString first = KMDFilePath(iKMDFolder, iFilename);
    if (QFileInfo(first).isFile())
        return first;
    // With an empty folder this is the path already tried above, hence the condition below.
    const QString beside = KMDFilePath(QString(), iFilename);
    if (!iKMDFolder.isEmpty() && QFileInfo(beside).isFile())
        return beside;
    return QString();
}

bool ReadKMDFile(IInstanceData* iInstance, IFilePlaylistItem* iItem, const QString& iKMDFolder,
                 const TKMDReadSettings& iSettings)
{
    const QString filename = iItem->GetFilename();
    const QString path = FindKMDFile(iKMDFolder, filename);
    if (path.isEmpty())
        return false;
    // Only a central sidecar can be mixed up with that of a namesake, so one lying beside its file
    // is taken whatever length it names.
    const bool central = !iKMDFolder.isEmpty() && path == KMDFilePath(iKMDFolder, filename);
    bool loaded = false;
    try {
        const TKMDContent content = ParseKMDContent(ReadFileBytes(path, cMaxKMDFileSize), iSettings.IgnoreActions);
        if (central && BelongsToOtherFile(content, iSettings)) {
            LogWarning(iInstance, Tr("KMD file %1 skipped: its duration does not match %2").arg(path, filename));
            // Leaves before LoadFromXML, so the item keeps all its data.
            return false;
        }
        iItem->LoadFromXML(content.Element.Get());
        loaded = true;
    } catch (const std::exception& e) {
        LogWarning(iInstance, Tr("Error reading KMD file %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    // The sidecar may carry another file name, and a load that failed midway may already have
    // changed the item, so the name read at the start is put back in both cases.
    iItem->SetFilename(filename);
    return loaded;
}

void WriteKMDFile(IInstanceData* iInstance, IFilePlaylistItem* iItem, const QString& iKMDFolder)
{
    const QString filename = iItem->GetFilename();
    // Checked before anything is built or written, since the sidecar's path is derived from a
    // local file name.
    if (!IsLocal(filename))
        throw EMessage(Tr("KMD file can only be created for local files."));
    const TRef<ISXMLDocument> document = iInstance->GetFactory()->CreateXMLDocument();
    document->SetDocumentElement(iItem->SaveAsXML(document.Get(), pidFilename | pidDatabaseLink).Get());
    WriteFileBytes(KMDFilePath(iKMDFolder, filename), document->GetXMLUTF8(true));
}
