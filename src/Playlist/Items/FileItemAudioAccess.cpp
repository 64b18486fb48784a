/*
 * Works on names and polling alone, without a playlist item: one part decides between a file and
 * its cached copy from what the disk shows, another blocks the calling thread until file data is
 * complete, and a third derives regional file names. The functions share no state, so they can be
 * called in any order.
 */
#include "Playlist/Items/FileItemAudioAccess.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

const QString cRegionMark = QStringLiteral("_REGION_");
constexpr int cPollIntervalMs = 10;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

bool IsNotAFile(TFileNameKind iKind)
{
    return iKind == fnkDBServer || iKind == fnkRAM || iKind == fnkEmpty;
}

// Where the file name part begins.
qsizetype NamePartStart(const QString& iPath)
{
    // Without a slash lastIndexOf answers -1, so the name starts at 0.
    return iPath.lastIndexOf(QLatin1Char('/')) + 1;
}

} // namespace

QString ChooseEffectiveFilename(const QString& iFilename, const QString& iCacheFilename)
{
    if (iCacheFilename.isEmpty() || !QFileInfo::exists(iCacheFilename))
        return iFilename;
    if (IsNotAFile(ClassifyFileName(iFilename)) || IsNotAFile(ClassifyFileName(iCacheFilename)))
        return iCacheFilename;
    const QFileInfo file(iFilename);
    const QFileInfo cache(iCacheFilename);
    const QDateTime fileTime = file.exists() ? file.lastModified() : QDateTime();
    const QDateTime cacheTime = cache.lastModified();
    // Times are compared only when both are known, so an unreachable file falls through to its
    // cache; with equal times, a differing size still picks the file.
    if (fileTime.isValid() && cacheTime.isValid() && fileTime != cacheTime)
        return iFilename;
    if (file.exists() && file.size() != cache.size())
        return iFilename;
    return iCacheFilename;
}

void WaitForCompleteFileData(IFileData* iData, const QString& iFilename, int iTimeoutMs,
                             const std::function<bool()>& iCancelled)
{
    QElapsedTimer timer;
    timer.start();
    while (iData->IsIncomplete()) {
        // Data that is already complete never gets here, even with a timeout of 0. In each round
        // cancelling is looked at before the time limit.
        if (iCancelled && iCancelled())
            throw EMessage(Tr("Opening %1 was cancelled").arg(iFilename));
        if (timer.elapsed() >= iTimeoutMs)
            throw EMessage(Tr("Timed out waiting for %1").arg(iFilename));
        QThread::msleep(cPollIntervalMs);
    }
}

bool IsRegionalFilename(const QString& iFilename)
{
    return iFilename.mid(NamePartStart(iFilename)).contains(cRegionMark, Qt::CaseInsensitive);
}

QStringList RegionalCandidates(const QString& iFilename, int iRegion, const QString& iRegionCode)
{
    const qsizetype nameStart = NamePartStart(iFilename);
    const qsizetype dot = iFilename.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name starts no extension: in "/a.b/Spot" the dot at 2 lies before the name
    // at 5, so the extension stays empty.
    const qsizetype extensionStart = dot >= nameStart ? dot : iFilename.size();
    QString base = iFilename.left(extensionStart);
    const QString extension = iFilename.mid(extensionStart);
    const qsizetype mark = base.indexOf(cRegionMark, nameStart, Qt::CaseInsensitive);
    if (mark >= 0)
        base.truncate(mark);
    QStringList designations;
    for (const QString& designation :
         {QString::number(iRegion), QString::asprintf("%.2d", iRegion), QString::asprintf("%.3d", iRegion),
          iRegionCode.trimmed()}) {
        // Region 12 gives 12, 12 and 012, so the second is dropped; a blank code is dropped too.
        if (!designation.isEmpty() && !designations.contains(designation))
            designations.append(designation);
    }
    QStringList result;
    for (const QString& designation : designations)
        result.append(base + cRegionMark + designation + extension);
    return result;
}
