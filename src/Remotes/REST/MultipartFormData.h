#pragma once

// "multipart/form-data" bodies (RFC 7578) read from a random-access device,
// so a spooled upload of gigabytes is walked without holding it in memory:
// the parser notes where each part's data lies and reads only the part
// headers. Text fields are read on request, each under a cap.
//
// Bounded against a hostile body: at most cMaxMultipartParts parts, part
// headers of at most cMaxMultipartHeaderSize bytes each; a body without its
// closing delimiter, a header block that does not end, or a boundary that
// is missing or longer than RFC 2046 allows is refused with
// EMultipartFormError.

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class QIODevice;

KV_DECLARE_EXCEPTION(EMultipartFormError, Exception)

inline constexpr int cMaxMultipartParts = 64;
inline constexpr qsizetype cMaxMultipartHeaderSize = 16 * 1024;
inline constexpr qint64 cMaxMultipartTextSize = 1024 * 1024;

struct TMultipartPart
{
    // From "Content-Disposition: form-data; name=...; filename=...".
    QString Name;
    QString Filename;
    bool HasFilename = false;
    // The part's "Content-Type", empty when it names none.
    QString ContentType;
    // Where the part's data lies in the body.
    qint64 Offset = 0;
    qint64 Length = 0;
};

// The boundary parameter of a "multipart/form-data" content type, quotes
// removed; empty when the type is another or names no usable boundary.
QByteArray MultipartBoundary(const QString& iContentType);

// The parts of the body in iDevice (read from position 0 to its size), in order.
QList<TMultipartPart> ParseMultipartFormData(QIODevice& iDevice, const QByteArray& iBoundary);

// The data of a part as UTF-8 text; raises EMultipartFormError when it is
// longer than iMaxSize bytes or cannot be read.
QString ReadMultipartText(QIODevice& iDevice, const TMultipartPart& iPart, qint64 iMaxSize = cMaxMultipartTextSize);

// The first part named iName, or null.
const TMultipartPart* FindMultipartPart(const QList<TMultipartPart>& iParts, const QString& iName);
