// Multipart upload bodies and the decoded parameter lines of requests: every
// part the parser finds lies inside the body, after the part before it,
// and the parts stay within their bound.

#include "Remotes/REST/MultipartFormData.h"
#include "Remotes/REST/RESTTransfer.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    QByteArray body(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    // The boundary of curl's forms and of the program's client alike.
    for (const QByteArray& boundary : {QByteArray("XyZ"), QByteArray("------------------------b0d5")}) {
        try {
            const QList<TMultipartPart> parts = ParseMultipartFormData(buffer, boundary);
            if (parts.size() > cMaxMultipartParts)
                std::abort();
            qint64 end = 0;
            for (const TMultipartPart& part : parts) {
                if (part.Offset < end || part.Length < 0 || part.Offset + part.Length > body.size())
                    std::abort();
                end = part.Offset + part.Length;
                (void)ReadMultipartText(buffer, part);
            }
        } catch (const EMultipartFormError&) {
        }
    }
    (void)MultipartBoundary(QString::fromUtf8(body));
    const QStringList lines = DecodeRESTParameterLines(body);
    if (lines.size() > body.count('&') + 1)
        std::abort();
    return 0;
}
