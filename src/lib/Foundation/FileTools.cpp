#include "Foundation/FileTools.h"

#include "Foundation/StringList.h"
#include "Foundation/StringsAdapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 cCopyChunkSize = 1024 * 1024;

// Below Qt's buffer size the bytes reach the disk only in commit's final
// flush, and commit reports success even when that flush fails (a full
// disk): the empty temporary file would replace the old one. So the flush
// is checked first; a save file left uncommitted is removed.
bool FlushAndCommit(QSaveFile& ioFile)
{
    return ioFile.flush() && ioFile.commit();
}

// A device, pipe or socket: what a whole-file write reaches in place.
// Renaming a temporary file over it would put a regular file where the
// device was (as root even in /dev).
bool IsSpecialFile(const QString& iPath)
{
    struct stat info;
    return ::stat(QFile::encodeName(iPath).constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Where a whole-file write goes: a temporary file beside the target that
// takes its name once everything is written and flushed, or, for a special
// file, the target itself, unbuffered so each failed write shows at once.
class TWholeFileTarget
{
public:
    explicit TWholeFileTarget(const QString& iPath)
    {
        if (IsSpecialFile(iPath))
            fInPlace.emplace(iPath);
        else
            fSave.emplace(iPath);
    }

    QFileDevice& Device() { return fSave ? static_cast<QFileDevice&>(*fSave) : *fInPlace; }
    bool IsInPlace() const { return fInPlace.has_value(); }
    bool Open()
    {
        return fSave ? fSave->open(QIODevice::WriteOnly) : fInPlace->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool Finish() { return fSave ? FlushAndCommit(*fSave) : fInPlace->flush(); }

private:
    std::optional<QSaveFile> fSave;
    std::optional<QFile> fInPlace;
};

[[noreturn]] void RaiseCopyError(const QString& iSource, const QString& iTarget, const QString& iReason)
{
    throw EInOutError(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(iSource, iTarget, iReason));
}

// QFile::copy never replaces a file, not even one that appears while it
// copies, but its own texts lose the system's reason; the caller opens the
// source first so that failure carries it.
void CopyNew(QFile& ioSource, const QString& iTarget)
{
    if (QFileInfo::exists(iTarget) || QFileInfo(iTarget).isSymLink())
        RaiseCopyError(ioSource.fileName(), iTarget, qt_error_string(EEXIST));
    if (!ioSource.copy(iTarget))
        RaiseCopyError(ioSource.fileName(), iTarget, ioSource.errorString());
}

void CopyReplacing(QFile& ioSource, const QString& iTarget)
{
    QSaveFile target(iTarget);
    if (!target.open(QIODevice::WriteOnly))
        RaiseCopyError(ioSource.fileName(), iTarget, target.errorString());
    QByteArray chunk;
    while (!(chunk = ioSource.read(cCopyChunkSize)).isEmpty()) {
        if (target.write(chunk) != chunk.size())
            RaiseCopyError(ioSource.fileName(), iTarget, target.errorString());
    }
    if (ioSource.error() != QFileDevice::NoError)
        RaiseCopyError(ioSource.fileName(), iTarget, ioSource.errorString());
    if (!FlushAndCommit(target))
        RaiseCopyError(ioSource.fileName(), iTarget, target.errorString());
    QFile::setPermissions(iTarget, ioSource.permissions());
}

// The mask's name part as a QDir name filter: "*.*" means every name, as on
// the systems the masks come from, and "[" is literal in file names
// ("Song [Live].mp3"), not the start of a character set.
QString NameFilterOf(const QString& iNamePart)
{
    if (iNamePart == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString filter = iNamePart;
    filter.replace(QLatin1String("["), QLatin1String("[[]"));
    return filter;
}

bool IsSkippedFolder(const QString& iName)
{
    const QString name = iName.toLower();
    return name == QLatin1String(".appledouble") || name == QLatin1String("$recycle.bin");
}

} // namespace

void CopyFileOrRaise(const QString& iSource, const QString& iTarget, bool iOverwrite)
{
    QFile source(iSource);
    if (!source.open(QIODevice::ReadOnly))
        RaiseCopyError(iSource, iTarget, source.errorString());
    if (iOverwrite)
        CopyReplacing(source, iTarget);
    else
        CopyNew(source, iTarget);
}

bool TryGetFileSize(const QString& iPath, qint64& oSize)
{
    const QFileInfo info(iPath);
    if (!info.exists())
        return false;
    oSize = info.size();
    return true;
}

QByteArray ReadFileBytes(const QString& iPath, qint64 iMaxSize)
{
    // Opened without blocking and examined through the descriptor, so a FIFO
    // put in the file's place between a look and the open cannot hang us.
    const auto cannotOpen = [&iPath](const QString& iReason) {
        return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(iPath, iReason));
    };
    const int descriptor = ::open(QFile::encodeName(iPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        throw cannotOpen(qt_error_string(error));
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw cannotOpen(file.errorString());
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        throw cannotOpen(qt_error_string(error));
    }
    if (!S_ISREG(status.st_mode))
        throw cannotOpen(QStringLiteral("It is not a regular file"));
    const auto tooLarge = [&] {
        return EInOutError(QStringLiteral("Cannot read file \"%1\". It is larger than %2 bytes")
                               .arg(iPath, QString::number(iMaxSize)));
    };
    if (status.st_size > iMaxSize)
        throw tooLarge();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(iPath, file.errorString()));
    // It may have grown while being read.
    if (bytes.size() > iMaxSize)
        throw tooLarge();
    return bytes;
}

void WriteFileBytes(const QString& iPath, const QByteArray& iBytes, std::optional<QFileDevice::Permissions> iPermissions)
{
    TWholeFileTarget target(iPath);
    QFileDevice& file = target.Device();
    if (!target.Open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iPath, file.errorString()));
    // A device keeps its own permissions.
    if (iPermissions && !target.IsInPlace() && !file.setPermissions(*iPermissions))
        throw EFCreateError(
            QStringLiteral("Cannot restrict the permissions of file \"%1\". %2").arg(iPath, file.errorString()));
    if (file.write(iBytes) != iBytes.size() || !target.Finish())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iPath, file.errorString()));
}

void WriteFileFromStream(const QString& iPath, QIODevice& iSource, qint64 iLength, qint64 iChunkSize)
{
    if (iLength < 0 || iChunkSize <= 0)
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". Invalid length").arg(iPath));
    TWholeFileTarget target(iPath);
    QFileDevice& file = target.Device();
    if (!target.Open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iPath, file.errorString()));
    QByteArray buffer;
    qint64 remaining = iLength;
    while (iLength == 0 || remaining > 0) {
        const qint64 wanted = iLength == 0 ? iChunkSize : std::min(iChunkSize, remaining);
        buffer.resize(static_cast<qsizetype>(wanted));
        const qint64 read = iSource.read(buffer.data(), wanted);
        if (read < 0)
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iPath, iSource.errorString()));
        if (read == 0) {
            // A sequential source may have more once it waits.
            if (!iSource.isSequential() || !iSource.waitForReadyRead(30000)) {
                if (iLength == 0)
                    break;
                throw EInOutError(QStringLiteral("Cannot write file \"%1\". The source ended early").arg(iPath));
            }
            continue;
        }
        if (file.write(buffer.constData(), read) != read)
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iPath, file.errorString()));
        remaining -= read;
    }
    if (!target.Finish())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iPath, file.errorString()));
}

void AppendFileBytes(const QString& iPath, const QByteArray& iBytes)
{
    QFile file(iPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFCreateError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(iPath), file.errorString()));
    if (file.write(iBytes) != iBytes.size() || !file.flush())
        throw EInOutError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(iPath), file.errorString()));
}

QStringList ReadTextFileLines(const QString& iPath)
{
    TStringList lines;
    lines.LoadFromFile(iPath);
    QStringList result;
    result.reserve(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i)
        result.append(lines.Get(i));
    return result;
}

TRef<IStrings> FindFiles(const QString& iMask, bool iRecursive)
{
    const qsizetype nameStart = iMask.lastIndexOf(u'/') + 1;
    const QString startFolder = iMask.left(nameStart);
    const QStringList nameFilters{NameFilterOf(iMask.mid(nameStart))};
    constexpr QDir::SortFlags cOrder = QDir::Name | QDir::IgnoreCase;

    QStringList found;
    std::deque<QString> folders{startFolder};
    QSet<QString> searched{QFileInfo(startFolder.isEmpty() ? QStringLiteral(".") : startFolder).canonicalFilePath()};
    while (!folders.empty()) {
        const QString folder = folders.front();
        folders.pop_front();
        QDir dir(folder);
        dir.setNameFilters(nameFilters);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, cOrder))
            found.append(folder + name);
        if (!iRecursive)
            continue;
        // AllDirs: subfolders are entered whatever the name filter says.
        for (const QString& name : dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, cOrder)) {
            if (IsSkippedFolder(name))
                continue;
            const QString subfolder = folder + name + u'/';
            const QString canonical = QFileInfo(subfolder).canonicalFilePath();
            if (canonical.isEmpty() || searched.contains(canonical))
                continue;
            searched.insert(canonical);
            folders.push_back(subfolder);
        }
    }
    return MakeRef<TStringsAdapter>(found);
}

QByteArray LoadResourceBytes(const QString& iName, const QString& iType)
{
    QFile resource(QStringLiteral(":/%1/%2").arg(iType, iName));
    if (!resource.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(iName));
    return resource.readAll();
}

QString LoadResourceString(const QString& iName, QStringConverter::Encoding iEncoding, const QString& iType)
{
    QStringDecoder decoder(iEncoding);
    return decoder.decode(LoadResourceBytes(iName, iType));
}

QString LoadResourceStringUTF8(const QString& iName, const QString& iType)
{
    return LoadResourceString(iName, QStringConverter::Utf8, iType);
}
