/*
 * Writes one expanded line per logging event to a file whose name is expanded from a template too.
 * DoLog works out name, folder and bytes afresh each time, so a name that contains a date moves on
 * to a new file by itself.
 */
#include "logging/FileLogInterface.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"

#include <QDir>
#include <QFileInfo>

KV_DEFINE_CLASS(TFileLogInterface, [](TClassInfoBuilder<TFileLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("File")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Log file")));
    b.Implements<IFileLogInterface>();
    b.Field("fFormat", &TFileLogInterface::fFormat, PersistentStringAttribute(QStringLiteral("Format"), QString()));
})

TFileLogInterface::~TFileLogInterface() = default;

void TFileLogInterface::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseFileLogInterface::DoSetConfig(iConfig);
    // The first non-empty setting wins, in the order Format, StartFormat, StopFormat. Only a
    // format taken from StopFormat changes the scope, to lsoOnStop; one from StartFormat leaves it
    // as configured.
    if (!fFormat.isEmpty())
        return;
    fFormat = iConfig->ReadString(QStringLiteral("StartFormat"), QString());
    if (!fFormat.isEmpty())
        return;
    fFormat = iConfig->ReadString(QStringLiteral("StopFormat"), QString());
    if (!fFormat.isEmpty())
        SetScopeUnlocked(TLoggingScopeOptions{lsoOnStop});
}

void TFileLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    const QString filename = ExpandVariables(fFilename, iEvent);
    if (filename.trimmed().isEmpty())
        throw EInOutError(QStringLiteral("Cannot open the log file: no file name"));
    // A bare name such as "log.txt" is resolved against the working directory, so the folder below
    // is a full path.
    const QString path = QFileInfo(filename).absoluteFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(folder)));

    const QString line = ExpandVariables(fFormat, iEvent) + QStringLiteral("\r\n");
    const QByteArray bytes = fUTF8Encoding ? line.toUtf8() : StringToAnsiBytes(line);
    // A missing file takes the same path as overwriting, so appending is left for files that
    // exist.
    if (fOverwrite || !QFileInfo::exists(path)) {
        WriteFileBytes(path, bytes);
        return;
    }
    AppendFileBytes(path, bytes);
}
