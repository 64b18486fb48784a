/*
 * Answers a transfer with a regular file, whole or as one byte range. The file is opened and
 * measured first, then the range is resolved against that size, and only then do headers and body
 * go out. Refusals are therefore raised or replied before BeginReply, and the descriptor stays
 * open until the body has been written.
 */
#include "Remotes/REST/RESTFileReply.h"

#include "Remotes/REST/HTTPByteRange.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor however the reply ends.
class TOpenFile
{
public:
    explicit TOpenFile(const QString& iFilename)
        : fHandle(::open(QFile::encodeName(iFilename).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~TOpenFile()
    {
        if (fHandle >= 0)
            ::close(fHandle);
    }
    // A copy would close the same descriptor a second time.
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    int Handle() const { return fHandle; }

private:
    int fHandle;
};

} // namespace

QByteArray RESTAttachmentDisposition(const QString& iName)
{
    QByteArray name = iName.toUtf8();
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled too. The name a"b becomes a\"b.
    name.replace('\\', "\\\\").replace('"', "\\\"");
    return "attachment; filename=\"" + name + '"';
}

void ReplyRESTFile(TRESTTransfer& ioTransfer, const QString& iFilename, const TRESTFileReplyOptions& iOptions)
{
    const TOpenFile file(iFilename);
    struct stat status {};
    // The size comes from the open descriptor, not the path, so it belongs to the file being sent
    // even if the path is renamed meanwhile. A directory can also be opened read-only, hence the
    // S_ISREG test.
    if (file.Handle() < 0 || ::fstat(file.Handle(), &status) != 0 || !S_ISREG(status.st_mode))
        throw ERESTException(404, QStringLiteral("File not found"));
    const qint64 size = status.st_size;

    THTTPRangeHeader range;
    if (iOptions.Ranges)
        range = ParseHTTPRangeHeader(ioTransfer.Request().Range);
    if (range.Kind == rhkMultiple) {
        ioTransfer.Reply(416, QString(), QString(), QByteArray());
        return;
    }
    const QString type = iOptions.ContentType.isEmpty()
                             ? QMimeDatabase().mimeTypeForFile(iFilename, QMimeDatabase::MatchExtension).name()
                             : iOptions.ContentType;
    TRESTHeaderList headers{{"Content-Type", type.toUtf8()}};
    if (iOptions.Ranges)
        headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    qint64 start = 0;
    qint64 length = size;
    int reply = 200;
    if (range.Kind == rhkSingle) {
        const THTTPByteRangeSlice slice = ResolveHTTPByteRange(range.Range, size);
        if (!slice.Satisfiable) {
            ioTransfer.Reply(416, QString(), QString(), QByteArray(),
                             {{"Content-Range", "bytes */" + QByteArray::number(size)}});
            return;
        }
        start = slice.Start;
        length = slice.Length;
        reply = 206;
        // The last position is inclusive: start 100 and length 50 of 1000 bytes give "bytes
        // 100-149/1000".
        headers.append({QByteArray("Content-Range"), "bytes " + QByteArray::number(start) + '-' +
                                                         QByteArray::number(start + length - 1) + '/' +
                                                         QByteArray::number(size)});
    } else if (iOptions.Attachment) {
        headers.append({QByteArray("Content-Disposition"), RESTAttachmentDisposition(QFileInfo(iFilename).fileName())});
    }
    ioTransfer.BeginReply(reply, QString(), headers, length);
    // HEAD gets the same status and headers, length included, but no body.
    if (ioTransfer.Request().Method != QLatin1String("HEAD"))
        ioTransfer.WriteFileBody(file.Handle(), start, length);
}
