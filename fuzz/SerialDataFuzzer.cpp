// Reads any bytes as what a serial port receives, in blocks (each first
// byte gives the length of the block after it), and as the data of a serial
// action. Lines never hold a carriage return, the unended rest holds none
// and stays within its bound; action data either fails with a conversion
// error or gives at most one byte per input byte.

#include "Actions/ComPortData.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Serial/SerialLines.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    QByteArray pending;
    for (qsizetype position = 0; position < bytes.size();) {
        const qsizetype length = static_cast<std::uint8_t>(bytes.at(position));
        const QByteArray block = bytes.mid(position + 1, length);
        position += 1 + length;
        for (const QByteArray& line : TakeSerialLines(pending, block))
            Check(!line.contains('\r'));
        Check(!pending.contains('\r'));
        Check(pending.size() <= cMaxSerialLineLength);
    }

    const QString text = QString::fromLatin1(bytes);
    try {
        Check(ComPortActionBytes(text).size() <= bytes.size());
    } catch (const EConvertError&) {
    }
    return 0;
}
