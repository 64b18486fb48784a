// Restores any bytes as a configuration backup archive into a scratch root:
// every file written lies below that root, and nothing but files is made.
// The first byte also runs through the entry-name check as text.

#include "GUI/Config/Pages/Options/ConfigBackup.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// The text is printed as hex of its UTF-8 bytes, so control characters in a fuzzed name cannot
// garble the log.
void Check(bool iCondition, const QString& iWhat = {})
{
    if (!iCondition) {
        std::fprintf(stderr, "failed on %s\n", iWhat.toUtf8().toHex().constData());
        std::abort();
    }
}

// The process ID keeps parallel fuzzing processes apart; within one process each input reuses the
// same paths.
QString Scratch(const char* iName)
{
    return QStringLiteral("/tmp/kestrova-backup-fuzz-%1-%2").arg(::getpid()).arg(QLatin1String(iName));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const QString path = SafeRestorePath(QString::fromUtf8(bytes.left(256)));
    if (!path.isEmpty()) {
        Check(!path.startsWith(u'/') && !path.contains(u'\\'), path);
        // Cleaning resolves "..": "a/../../x" becomes "/x" and fails, as does "a/..", which leaves
        // only "/r".
        Check(QDir::cleanPath(QStringLiteral("/r/") + path).startsWith(QStringLiteral("/r/")), path);
    }

    const QString root = Scratch("root");
    const QString archive = Scratch("archive.zip");
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    // The walk below also runs after an exception, so whatever a refused archive left behind is
    // checked too.
    try {
        WriteFileBytes(archive, bytes);
        const TConfigRestoreResult result = RestoreConfigBackup(root, archive);
        for (const QString& written : result.Written)
            Check(QFileInfo(QDir(root).filePath(written)).isFile(), written);
    } catch (const Exception&) {
    }
    // Both sides are compared with links resolved; the closing slash keeps a sibling such as
    // "root2" from passing as "root".
    const QString rootPath = QFileInfo(root).canonicalFilePath() + u'/';
    // System also lists broken links and special files, Hidden the dot files.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // This comes first because isDir and isFile answer for a link's target.
        Check(!info.isSymLink(), info.filePath());
        Check(info.isDir() || info.isFile(), info.filePath());
        Check(info.canonicalFilePath().startsWith(rootPath), info.filePath());
    }
    QDir(root).removeRecursively();
    return 0;
}
