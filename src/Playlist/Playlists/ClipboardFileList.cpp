/*
 * Translates between file names and the two clipboard forms for file lists, and moves such lists
 * to and from the system clipboard. Outgoing names become encoded URLs, written in both forms;
 * incoming data is split into lines, and each usable URL becomes a name again. The reading side
 * takes the URI list first and looks at the copied-files form only when no URI list is offered.
 */
#include "Playlist/Playlists/ClipboardFileList.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/StringsAdapter.h"

#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <new>
#include <utility>

namespace {

const QByteArray cCopyCommand = QByteArrayLiteral("copy");

QByteArray EncodedURL(const QString& iFilename)
{
    const QUrl url = ClassifyFileName(iFilename) == fnkRemoteURL ? QUrl(iFilename) : QUrl::fromLocalFile(iFilename);
    return url.toEncoded();
}

// File URLs as their local paths, other URLs as they are; empty for a line
// that is no URL.
QString FilenameOfURL(const QByteArray& iLine)
{
    const QUrl url = QUrl::fromEncoded(iLine);
    if (!url.isValid() || url.isEmpty())
        return {};
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// The URI list format allows comment lines starting with "#".
QStringList FilenamesOfURIList(const QByteArray& iData)
{
    QStringList result;
    for (QByteArray line : iData.split('\n')) {
        // Lines end in CR LF but are split at LF, so trimming also removes the CR that would
        // otherwise end up in the URL.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString filename = FilenameOfURL(line);
        if (!filename.isEmpty())
            result.append(filename);
    }
    return result;
}

// The first line says "copy" or "cut"; the URLs follow.
QStringList FilenamesOfCopiedFiles(const QByteArray& iData)
{
    const qsizetype firstBreak = iData.indexOf('\n');
    // Data without a line break holds a command and no URLs. The command itself is dropped, so cut
    // files are listed just like copied ones.
    return firstBreak < 0 ? QStringList() : FilenamesOfURIList(iData.mid(firstBreak + 1));
}

} // namespace

TClipboardFormat URIListFormat()
{
    return QStringLiteral("text/uri-list");
}

TClipboardFormat CopiedFilesFormat()
{
    return QStringLiteral("x-special/gnome-copied-files");
}

TClipboardFormat FileNameMapFormat()
{
    return RegisterClipboardFormatName(QStringLiteral("FileNameMapW"));
}

// ---- TClipboardFileList ----

TClipboardFileList::TClipboardFileList(QStringList iFilenames)
    : fFilenames(std::move(iFilenames))
{
}

TClipboardFileList TClipboardFileList::FromArray(const QStringList& iNames, int iLastIndex)
{
    if (iLastIndex < -1 || iLastIndex >= iNames.size()) {
        throw EArgumentOutOfRangeException(
            QStringLiteral("Last file index %1 is outside the %2 names").arg(iLastIndex).arg(iNames.size()));
    }
    // The index is inclusive: with names a, b, c an index of 1 takes a and b, and -1 takes none.
    return TClipboardFileList(iNames.mid(0, iLastIndex + 1));
}

TClipboardFileList TClipboardFileList::FromStrings(const IStrings* iNames)
{
    return TClipboardFileList(iNames->ToStringArray());
}

std::optional<TClipboardFileList> TClipboardFileList::FromMimeData(const QMimeData* iData)
{
    if (!iData)
        return std::nullopt;
    // An offered URI list decides the result even when none of its lines yields a name; the list
    // is then empty, not absent.
    if (iData->hasFormat(URIListFormat()))
        return TClipboardFileList(FilenamesOfURIList(iData->data(URIListFormat())));
    if (iData->hasFormat(CopiedFilesFormat()))
        return TClipboardFileList(FilenamesOfCopiedFiles(iData->data(CopiedFilesFormat())));
    return std::nullopt;
}

QByteArray TClipboardFileList::ToURIList() const
{
    QByteArray result;
    for (const QString& filename : fFilenames)
        result += EncodedURL(filename) + "\r\n";
    return result;
}

QByteArray TClipboardFileList::ToCopiedFiles() const
{
    // The line break goes before each URL, so the data ends without one, unlike the URI list.
    QByteArray result = cCopyCommand;
    for (const QString& filename : fFilenames)
        result += '\n' + EncodedURL(filename);
    return result;
}

void TClipboardFileList::AddTo(QMimeData& ioData) const
{
    ioData.setData(URIListFormat(), ToURIList());
    ioData.setData(CopiedFilesFormat(), ToCopiedFiles());
}

// ---- clipboard ----

QByteArray BuildFileNameMap(const IStrings* iNames)
{
    // Names "a" and "b" give a, 0, b, 0 here and one more 0 below; no names give just that last
    // zero.
    QString text;
    for (const QString& name : iNames->ToStringArray())
        text += name + QChar(0);
    // Adds the closing zero character.
    return StringToGlobalMemory(text);
}

bool ClipboardHasFiles()
{
    return ClipboardHasFormat(URIListFormat()) || ClipboardHasFormat(CopiedFilesFormat());
}

void SetClipboardFiles(const IStrings* iNames)
{
    const TClipboardFileList files = TClipboardFileList::FromStrings(iNames);
    ClipboardSetData(URIListFormat(), files.ToURIList());
    ClipboardSetData(CopiedFilesFormat(), files.ToCopiedFiles());
}

void SetClipboardFileNameMap(const IStrings* iNames)
{
    ClipboardSetData(FileNameMapFormat(), BuildFileNameMap(iNames));
}

void GetClipboardFiles(TRef<IStrings>& oNames)
{
    oNames = MakeRef<TStringsAdapter>();
    // No system call failed: there is no error code to give.
    if (!ClipboardHasFiles())
        throw EClipboardError(QStringLiteral("Cannot read clipboard data: %1").arg(0));
    // Nothing can have put raw formats into an open clipboard, so the
    // system's content is what the caller sees.
    const std::optional<TClipboardFileList> files = TClipboardFileList::FromMimeData(GuiClipboard()->mimeData());
    // The content is fetched separately from the check above, so it may still hold no list; oNames
    // then stays empty and nothing is raised.
    if (files)
        oNames->AddStringArray(files->Filenames());
}
